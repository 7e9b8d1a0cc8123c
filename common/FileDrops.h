#pragma once
// The rule both windows open dropped files by. A drop of exactly one local file (a
// file manager's text/uri-list) opens it; two files, an address or a text are
// refused. Some drag sources no longer give their data once the drop comes: a drop
// that carries no bytes at all opens the file that the drag carried over the
// window, but only while its path still names the very file that the drag saw
// (device, inode, birth time), so that no other file is ever opened and then saved.

#include "store/FileIdentity.h"

#include <functional>
#include <optional>
#include <string>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QObject;

namespace common {

// A file to open for a drop (its path as the bytes the file layer opens), and the
// file its path must still name (for a drop whose data was gone).
struct DroppedFile {
    std::string path;
    std::optional<store::FileIdentity> expected;
};

class FileDrops {
public:
    explicit FileDrops(store::FileOps& files) : files_(files) {}

    // A drag entered the window or moved over it: whether to take it (it carries one
    // local file, which is remembered).
    bool dragMoved(const QMimeData* data);
    void dragLeft() { dragged_.reset(); }
    // The drop: the file it opens, or nothing when it is refused.
    std::optional<DroppedFile> dropped(const QMimeData* data);
    // Whether file is still the one to open: its path names the file expected.
    bool stillThere(const DroppedFile& file);

    // A window's drag events by this rule: a drag entered or moved is taken or
    // refused; a drop is taken or refused, and open runs on its file once the drop
    // is done (so that the drag source is not held while a message is up), if the
    // file is still there, and while context lives.
    void take(QDragMoveEvent* event);
    void drop(QDropEvent* event, QObject* context, std::function<void(const std::string&)> open);

private:
    std::optional<store::FileIdentity> identityOf(const std::string& path);

    store::FileOps& files_;
    std::optional<DroppedFile> dragged_;
};

} // namespace common
