// QuendleStoreEdit [FILE]: starts the editor window, and opens FILE in it as if the
// file dialog had returned it; the program ends when its last window is closed.
// --help and --version print and exit without a display. The options every Qt
// program takes (-style Fusion, -platform xcb, -reverse, ...) are left to Qt.
#include "common/CommandLine.h"
#include "common/FileNames.h"
#include "common/Modals.h"
#include "common/ProgramInfo.h"
#include "editor/EditorWindow.h"

#include <QApplication>
#include <QTimer>

using common::DesktopModals;
using editor::EditorWindow;

namespace {

constexpr char kDesktopFileName[] = "org.quendlestoreedit.QuendleStoreEdit";

constexpr char kUsage[] =
    "Usage: %s [OPTION] [FILE]\n"
    "Edit the stores of a SNES ROM image: each of its 65 stores, seven item slots each,\n"
    "shown by name; Save writes a store's seven bytes back into the image in place.\n"
    "\n"
    "With FILE, the editor opens that image at start-up, as File > OpenRom would.\n"
    "\n";

} // namespace

int main(int argc, char** argv) {
    const commandline::Arguments arguments = commandline::parse(argc, argv, "the editor");
    if (const auto status =
            commandline::answerWithoutWindow(arguments, program::kTitle, kUsage, "the editor"))
        return *status;
    commandline::holdBackStartupMessages(program::kTitle);
    QApplication app(argc, argv);
    commandline::releaseStartupMessages();

    QApplication::setApplicationName(QString::fromLatin1(program::kTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(program::kVersionText));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    DesktopModals modals;
    store::PosixFileOps files;
    EditorWindow form1(modals, files);
    QApplication::setWindowIcon(form1.windowIcon());
    form1.show();
    if (arguments.file) {
        // As the dialog reports a chosen file: by an absolute path, its bytes as given
        // and ".." left for the kernel to follow.
        const std::string path = filenames::absolute(*arguments.file);
        QTimer::singleShot(0, &form1, [&form1, path] { form1.openFile(path); });
    }
    return QApplication::exec();
}
