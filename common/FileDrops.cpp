#include "common/FileDrops.h"

#include "common/FileNames.h"

#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace common {

namespace {

// The one local file that a drop holds, or nothing for several files or anything
// that is not a local file.
std::optional<std::string> localFileOf(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1)
        return std::nullopt;
    return filenames::localFile(urls.front());
}

// A drop that carries no bytes in any of its formats: its source no longer gives
// them. Anything it does carry (two files, an address, a text) is what was dropped.
bool carriesNothing(const QMimeData* data) {
    if (!data)
        return true;
    const QStringList formats = data->formats();
    return std::all_of(formats.begin(), formats.end(),
                       [data](const QString& format) { return data->data(format).isEmpty(); });
}

} // namespace

std::optional<store::FileIdentity> FileDrops::identityOf(const std::string& path) {
    store::FileStatus status{};
    if (store::retryInterrupted([&] { return files_.stat(path.c_str(), &status); }) != 0)
        return std::nullopt;
    return store::FileIdentity::of(status);
}

bool FileDrops::dragMoved(const QMimeData* data) {
    const std::optional<std::string> path = localFileOf(data);
    dragged_.reset();
    if (path)
        if (const auto identity = identityOf(*path))
            dragged_ = DroppedFile{*path, identity};
    return path.has_value();
}

std::optional<DroppedFile> FileDrops::dropped(const QMimeData* data) {
    const std::optional<DroppedFile> dragged = std::exchange(dragged_, std::nullopt);
    std::optional<DroppedFile> file;
    if (const auto path = localFileOf(data))
        file = DroppedFile{*path, std::nullopt};
    else if (dragged && carriesNothing(data))
        file = dragged;
    if (file && !stillThere(*file))
        return std::nullopt;
    return file;
}

bool FileDrops::stillThere(const DroppedFile& file) {
    if (!file.expected)
        return true;
    const auto now = identityOf(file.path);
    return now && *now == *file.expected;
}

void FileDrops::take(QDragMoveEvent* event) {
    if (dragMoved(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileDrops::drop(QDropEvent* event, QObject* context,
                     std::function<void(const std::string&)> open) {
    const std::optional<DroppedFile> file = dropped(event->mimeData());
    if (!file) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QTimer::singleShot(0, context, [this, file = *file, open = std::move(open)] {
        if (stillThere(file))
            open(file.path);
    });
}

} // namespace common
