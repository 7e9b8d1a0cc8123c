#pragma once
// quendle-stores' commands, one entry each: its name, its usage line, its lines in
// the general help, its own help, the options it takes and the function that runs
// it. The option parsing, both helps and the test of the bash completion come from
// this table; each command's function lives in a file of its own
// (DumpCommand.cpp, LoadCommand.cpp, ...).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class Invocation;

inline constexpr char kProgram[] = "quendle-stores";

// The options that commands take; --help is every command's.
enum class Option {
    Output,  // -o, --output=FILE
    DryRun,  // --dry-run
    Format,  // --format=FORMAT (dump's or patch's)
    Against, // --against=CLEAN (dump's)
};

// An option as the command line spells it.
struct OptionSpelling {
    Option option;
    const char* name; // the long name, without its dashes
    char letter;      // the short one, or 0
    bool takesValue;
};
inline constexpr OptionSpelling kOptionSpellings[] = {
    {Option::Output, "output", 'o', true},
    {Option::DryRun, "dry-run", 0, false},
    {Option::Format, "format", 0, true},
    {Option::Against, "against", 0, true},
};
const OptionSpelling& spellingOf(Option option);

// One option of a command, as its help lists it: "  -o, --output=FILE   write to".
struct CommandOption {
    Option option;
    const char* value;       // what its value is called ("FILE", "ips|bps"), or null
    const char* description; // its lines in the help, without their indent
};

// A command line's words after the command, parsed.
struct Arguments {
    std::vector<std::string> operands;
    std::optional<std::string> output;
    bool dryRun = false;
    std::optional<std::string> format;
    std::optional<std::string> against;
    bool help = false;
    bool version = false;
};

struct Command {
    const char* name;
    const char* synopsis; // "dump IMAGE [-o FILE]": the usage line, after the program's name
    const char* summary;  // its lines in the general help, each ending in a newline
    const char* help;     // its own help, after its usage line and before its options
    std::span<const CommandOption> options; // the options it takes, as its help lists them
    int (*run)(Invocation& invocation, const Arguments& arguments);
    // The column in which its help's option descriptions start; 0: three past the
    // longest option.
    std::size_t descriptionColumn = 0;

    bool takes(Option option) const;
};

// The command of that name, or nothing.
const Command* findCommand(std::string_view name);

// The general help, and a command's own (its usage line, its help, then a line for
// each option it takes and for --help).
std::string generalHelp();
std::string commandHelp(const Command& command);

// The functions that run the commands, one file each.
int runDump(Invocation& invocation, const Arguments& arguments);
int runLoad(Invocation& invocation, const Arguments& arguments);
int runDiff(Invocation& invocation, const Arguments& arguments);
int runShow(Invocation& invocation, const Arguments& arguments);
int runPatch(Invocation& invocation, const Arguments& arguments);
int runFind(Invocation& invocation, const Arguments& arguments);

} // namespace cli
