#pragma once
// The command line of both windows' programs: PROGRAM [OPTION] [FILE], with --help
// and --version answered without a display, and the options every Qt program takes
// (-style Fusion, -platform xcb, -reverse, ...) left to Qt. Until the window system
// is up, Qt's messages are held back: when it cannot start, one line says why
// instead of Qt's report and an abort.

#include <optional>
#include <string>

namespace commandline {

struct Arguments {
    bool help = false;
    bool version = false;
    std::optional<std::string> file;
    std::string error; // a usage error, when not empty
};

// The words of argv. shower names what shows the image ("the editor"), for the
// message that refuses a second file.
Arguments parse(int argc, char** argv, const char* shower);

// What to do before any window: print a usage error, the help (usage, with %s for
// the program's name, then the options that every window program takes) or the
// version, or say that there is no display; the exit status then, or nothing to go
// on.
std::optional<int> answerWithoutWindow(const Arguments& arguments, const char* program,
                                       const char* usage, const char* shower);

// Holds Qt's messages back while QApplication starts, and lets them out after.
void holdBackStartupMessages(const char* program);
void releaseStartupMessages();

} // namespace commandline
