// dragsource FILE [AT-DROP [OTHER]]: a window titled "drag source" that starts a
// drag of FILE, as a file manager does (text/uri-list), when the mouse is pressed in
// it; prints "dropped" or "refused" when the drag ends (over X, as the target
// answered the last move), and runs on, as a file manager does, until it is ended.
// For the end-to-end test.
//
// Once it gets SIGUSR1 (the test sends it just before the button goes up), it hands
// over AT-DROP's data instead of FILE's, as a source that changes or loses its data
// at the drop does:
//   same     FILE, as during the moves (the default)
//   nothing  no bytes in any format
//   two      FILE and OTHER
//   remote   a web address
//   text     FILE's path as plain text, and no URL
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t dropping = 0;

extern "C" void noteDrop(int) {
    dropping = 1;
}

QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

class ChangingData : public QMimeData {
public:
    ChangingData(QString path, QString atDrop, QString other)
        : path_(std::move(path)), atDrop_(std::move(atDrop)), other_(std::move(other)) {
        setUrls({QUrl::fromLocalFile(absolute(path_))});
        setText(absolute(path_));
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        if (!dropping || atDrop_ == QLatin1String("same"))
            return format == QLatin1String("text/plain") ? QVariant()
                                                         : QMimeData::retrieveData(format, type);
        const bool urls = format == QLatin1String("text/uri-list");
        if (atDrop_ == QLatin1String("two") && urls)
            return QVariant(QList<QVariant>{QUrl::fromLocalFile(absolute(path_)),
                                            QUrl::fromLocalFile(absolute(other_))});
        if (atDrop_ == QLatin1String("remote") && urls)
            return QVariant(QList<QVariant>{QUrl(QStringLiteral("https://example.invalid/a.sfc"))});
        if (atDrop_ == QLatin1String("text") && format == QLatin1String("text/plain"))
            return absolute(path_);
        return QVariant(); // "nothing", and every format the mode does not give
    }

private:
    QString path_, atDrop_, other_;
};

class DragSource : public QWidget {
public:
    DragSource(QString path, QString atDrop, QString other)
        : path_(std::move(path)), atDrop_(std::move(atDrop)), other_(std::move(other)) {
        setWindowTitle(QStringLiteral("drag source"));
        resize(200, 200);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        drag->setMimeData(new ChangingData(path_, atDrop_, other_));
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::puts(done == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
        // Still here to answer the target's requests for the data, which may come
        // after the drag has ended, until the test ends this program.
    }

private:
    QString path_, atDrop_, other_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fputs("usage: dragsource FILE [same|nothing|two|remote|text [OTHER]]\n", stderr);
        return 2;
    }
    std::signal(SIGUSR1, noteDrop);
    DragSource source(QString::fromLocal8Bit(argv[1]),
                      argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("same"),
                      argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    source.move(700, 100);
    source.show();
    return QApplication::exec();
}
