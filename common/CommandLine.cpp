/*
 * Turns a window program's argv into an Arguments and answers usage errors, help, version and a
 * missing display before any window exists. It also skips the options Qt takes for itself. parse
 * runs first and answerWithoutWindow runs on its result. holdBackStartupMessages and
 * releaseStartupMessages then bracket QApplication's start. Between those two calls a message
 * handler collects Qt's messages in a shared buffer; on a fatal message it prints one line from
 * them and exits at once.
 */
#include "common/CommandLine.h"

#include "common/ProgramInfo.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace commandline {

namespace {

constexpr int kUsageError = 2;

// The end of every window program's help: its options, and Qt's.
constexpr char kOptionsHelp[] =
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "The options of every Qt program are taken too: -style STYLE, -platform NAME,\n"
    "-reverse, -stylesheet FILE, -qwindowgeometry GEOMETRY and the others.\n";
// The exit status both when no display variable is set and when the window system fails to start.
constexpr int kNoDisplay = 1;

// The options every Qt program takes, which QApplication removes from the command
// line it is given; those in the first list take a value (-style Fusion, or
// -style=Fusion). Either may be written with one dash or two.
constexpr const char* kQtOptionsWithValue[] = {"style",
                                               "stylesheet",
                                               "platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "geometry",
                                               "qwindowicon",
                                               "icon",
                                               "qwindowtitle",
                                               "title",
                                               "session",
                                               "display",
                                               "name"};
constexpr const char* kQtOptionsAlone[] = {"reverse", "widgetcount", "nograb",
                                           "dograb",  "sync",        "testability"};

// How many command-line words the Qt option at argv[i] takes (itself and its
// value), or 0 when it is none of Qt's.
int qtOptionWords(int argc, char** argv, int i) {
    std::string_view word = argv[i];
    if (word.starts_with("--"))
        word.remove_prefix(2);
    else if (word.starts_with("-"))
        word.remove_prefix(1);
    else
        return 0;
    // For example, "-style=Fusion" strips to "style=Fusion" with name "style" and takes 1 word.
    // "-style Fusion" takes 2 words. A final "-style" takes 1, so no value is read past argv.
    const auto equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    for (const char* option : kQtOptionsWithValue)
        if (name == option)
            return equals != std::string_view::npos || i + 1 >= argc ? 1 : 2;
    // Options taken alone are matched against the whole word, so "-reverse=x" matches neither list
    // and gives 0.
    for (const char* option : kQtOptionsAlone)
        if (word == option)
            return 1;
    return 0;
}

// A variable set to the empty string counts as unset.
bool hasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// State shared by holdBackStartupMessages, startupMessages and releaseStartupMessages: the
// collected text, the name for the fatal line, and the handler to put back.
QByteArray g_heldBack;
const char* g_program = "";
QtMessageHandler g_usual = nullptr;

void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Non-fatal messages only accumulate, one per line; they reach stderr through
    // releaseStartupMessages alone.
    if (type != QtFatalMsg) {
        g_heldBack += message.toLocal8Bit() + '\n';
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    // The held-back text chooses between the two lines; otherwise only the first line of the fatal
    // message is shown.
    if (g_heldBack.contains("could not connect to display"))
        std::fprintf(stderr, "%s: cannot connect to the display \"%s\".\n", g_program,
                     display.constData());
    else
        std::fprintf(stderr, "%s: cannot start the window system: %s\n", g_program,
                     message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit().constData());
    std::fflush(stderr);
    // Leaves at once, without cleanup, before control goes back to Qt.
    std::_Exit(kNoDisplay);
}

} // namespace

Arguments parse(int argc, char** argv, const char* shower) {
    Arguments arguments;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // After "--", every word is a file name, even "-h" or a second "--".
        if (!optionsEnd && argument == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && (argument == "-h" || argument == "--help")) {
            arguments.help = true;
        } else if (!optionsEnd && (argument == "-v" || argument == "--version")) {
            arguments.version = true;
        } else if (const int words = optionsEnd ? 0 : qtOptionWords(argc, argv, i); words > 0) {
            i += words - 1; // Qt's own, which QApplication takes
        } else if (!optionsEnd && argument.size() > 1 && argument[0] == '-') {
            arguments.error = "unknown option '" + argument + "'";
            return arguments;
        } else if (arguments.file) {
            arguments.error = "more than one file: '" + *arguments.file + "' and '" + argument +
                              "'; " + shower + " opens one image at a time";
            return arguments;
        } else {
            arguments.file = argument;
        }
    }
    return arguments;
}

std::optional<int> answerWithoutWindow(const Arguments& arguments, const char* program,
                                       const char* usage, const char* shower) {
    // Precedence: a usage error beats help, help beats version, and the display is checked only
    // when a window would open.
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program,
                     arguments.error.c_str(), program);
        return kUsageError;
    }
    if (arguments.help) {
        std::printf(usage, program);
        std::fputs(kOptionsHelp, stdout);
        return EXIT_SUCCESS;
    }
    if (arguments.version) {
        std::printf("%s %s\n", program, program::kVersionText);
        return EXIT_SUCCESS;
    }
    // Any one of the three variables counts as a display; they are not checked further.
    if (!hasEnvironment("DISPLAY") && !hasEnvironment("WAYLAND_DISPLAY") &&
        !hasEnvironment("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "%s: no display to show %s on (DISPLAY is not set).\n", program,
                     shower);
        return kNoDisplay;
    }
    return std::nullopt;
}

void holdBackStartupMessages(const char* program) {
    g_program = program;
    // The handler that was in place is kept so that releaseStartupMessages can reinstall it.
    g_usual = qInstallMessageHandler(startupMessages);
}

void releaseStartupMessages() {
    // The old handler is restored first; the held text is then printed once and cleared, so a
    // second release prints nothing.
    qInstallMessageHandler(g_usual);
    if (!g_heldBack.isEmpty())
        std::fputs(g_heldBack.constData(), stderr);
    g_heldBack.clear();
}

} // namespace commandline
