// QuendleStoreTable [FILE]: the whole store table of one image in one window, and
// FILE opened in it at start-up. --help and --version print and exit without a
// display; the options every Qt program takes are left to Qt.
#include "common/CommandLine.h"
#include "common/FileNames.h"
#include "common/Modals.h"
#include "common/ProgramInfo.h"
#include "table/TableWindow.h"

#include <QApplication>
#include <QTimer>

using common::DesktopModals;
using tablewindow::TableWindow;

namespace {

constexpr char kProgram[] = "QuendleStoreTable";
constexpr char kDesktopFileName[] = "org.quendlestoreedit.QuendleStoreTable";

constexpr char kUsage[] =
    "Usage: %s [OPTION] [FILE]\n"
    "Edit the whole store table of a SNES ROM image in one window: its 65 stores of\n"
    "seven item slots, edited in place, found, undone, and saved together.\n"
    "\n"
    "With FILE, the window opens that image at start-up, as File > Open would.\n"
    "\n";

} // namespace

int main(int argc, char** argv) {
    const commandline::Arguments arguments = commandline::parse(argc, argv, "the window");
    if (const auto status =
            commandline::answerWithoutWindow(arguments, kProgram, kUsage, "the window"))
        return *status;
    commandline::holdBackStartupMessages(kProgram);
    QApplication app(argc, argv);
    commandline::releaseStartupMessages();

    QApplication::setOrganizationName(QStringLiteral("QuendleStoreEdit"));
    QApplication::setApplicationName(QString::fromLatin1(kProgram));
    QApplication::setApplicationVersion(QString::fromLatin1(program::kVersionText));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    DesktopModals modals(QStringLiteral("Quendle store table"));
    store::PosixFileOps files;
    TableWindow window(modals, files);
    window.show();
    if (arguments.file) {
        // The name's bytes as given, made absolute without folding "..".
        const std::string path = filenames::absolute(*arguments.file);
        QTimer::singleShot(0, &window, [&window, path] { window.openFile(path); });
    }
    return QApplication::exec();
}
