// grabwindow WINDOW-ID FILE.png: saves what the X window shows as a PNG, through
// Qt's own screen grab, for the README's screenshots and for looking at failures.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: grabwindow WINDOW-ID FILE.png\n", stderr);
        return 2;
    }
    bool number = false;
    const WId window = QByteArray(argv[1]).toULongLong(&number, 0);
    if (!number)
        return 2;
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "grabwindow: cannot save %s\n", argv[2]);
        return 1;
    }
    return 0;
}
