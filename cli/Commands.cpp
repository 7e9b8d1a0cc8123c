#include "cli/Commands.h"

#include "cli/CommandTable.h"
#include "cli/Invocation.h"
#include "cli/Version.h"
#include "messages/TerminalLines.h"
#include "quoting/Quoting.h"

#include <algorithm>
#include <cstring>
#include <getopt.h>

namespace cli {

using quoting::escaped;
using store::FileError;

namespace {

// getopt's codes for the options without a letter start past every character.
constexpr int kFirstLongCode = 256;
constexpr int kHelpLetter = 'h';
constexpr int kVersionLetter = 'v';

int codeOf(const OptionSpelling& spelling) {
    return spelling.letter ? spelling.letter : kFirstLongCode + int(spelling.option);
}

// getopt's table of the options that the words may hold: --help, --version where no
// command is given, and the command's own options, so that any other is refused by
// the name it was given.
std::vector<option> optionsOf(const Command* command, std::string& letters) {
    std::vector<option> options{{"help", no_argument, nullptr, kHelpLetter}};
    letters = ":h";
    if (!command) {
        options.push_back({"version", no_argument, nullptr, kVersionLetter});
        letters += "v";
    }
    for (const CommandOption& taken :
         command ? command->options : std::span<const CommandOption>()) {
        const OptionSpelling& spelling = spellingOf(taken.option);
        options.push_back({spelling.name, spelling.takesValue ? required_argument : no_argument,
                           nullptr, codeOf(spelling)});
        if (spelling.letter)
            letters += std::string(1, spelling.letter) + (spelling.takesValue ? ":" : "");
    }
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// getopt_long's own words for an option it could not take, naming the option as
// the command line gave it. last is the word getopt passed last: a long option's
// own word, or a short option's when its argument is missing; inside a group of
// letters (-xy) it is an earlier word, so a long word counts only when it is unknown
// (optopt 0) or names the option at fault.
[[noreturn]] void refuseOption(int code, const std::string& last,
                               const std::vector<option>& options) {
    const std::string name = last.substr(0, last.find('='));
    const auto namesTheFault = [&] { // as itself or as an abbreviation of it
        const std::string_view typed = std::string_view(name).substr(2);
        for (const option& known : options)
            if (known.name && !typed.empty() && std::string_view(known.name).starts_with(typed) &&
                known.val == optopt)
                return true;
        return false;
    };
    const bool isLong = last.starts_with("--") && (optopt == 0 || namesTheFault());
    const std::string given = "'" + escaped(name) + "'";
    const std::string letter = "'" + escaped(std::string(1, char(optopt))) + "'";
    if (code == ':')
        refuseUsage(isLong ? "option " + given + " requires an argument"
                           : "option requires an argument -- " + letter);
    if (isLong && optopt != 0) // the command's own option, with an argument it takes none of
        refuseUsage("option " + given + " doesn't allow an argument");
    if (isLong)
        refuseUsage("unrecognized option " + given);
    refuseUsage("invalid option -- " + letter);
}

// An option's value, refused when the option was given before.
void takeOnce(std::optional<std::string>& value, const char* givenTwice) {
    if (value)
        refuseUsage(givenTwice);
    value = optarg;
}

// Whether the words ask for the help: --help or -h before any "--".
bool asksForHelp(const std::vector<std::string>& arguments) {
    for (const std::string& word : arguments) {
        if (word == "--")
            return false;
        if (word == "--help" || word == "-h")
            return true;
    }
    return false;
}

// Takes an option that getopt gave as code into parsed.
void take(Arguments& parsed, int code) {
    if (code == kHelpLetter)
        parsed.help = true;
    else if (code == kVersionLetter)
        parsed.version = true;
    else if (code == codeOf(spellingOf(Option::DryRun)))
        parsed.dryRun = true;
    else if (code == codeOf(spellingOf(Option::Format)))
        takeOnce(parsed.format, "option '--format' given more than once");
    else if (code == codeOf(spellingOf(Option::Against)))
        takeOnce(parsed.against, "option '--against' given more than once");
    else if (code == codeOf(spellingOf(Option::Output)))
        takeOnce(parsed.output, "option '-o' (--output) given more than once");
}

// Parses the words after the command (after the program's name when command is
// null, where only --help and --version are taken), by the command's options.
// --help anywhere asks for the help, whatever else the words hold.
Arguments parse(const std::vector<std::string>& arguments, const Command* command) {
    std::string letters;
    const std::vector<option> options = optionsOf(command, letters);
    const std::string name = command ? std::string(kProgram) + " " + command->name : kProgram;
    std::vector<std::string> words{name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Arguments parsed;
    optind = 0; // starts getopt afresh, for a second run in the same process
    opterr = 0; // its messages are ours
    for (;;) {
        const int code = getopt_long(int(argv.size() - 1), argv.data(), letters.c_str(),
                                     options.data(), nullptr);
        if (code == -1)
            break;
        if (code == '?' || code == ':') {
            if (asksForHelp(arguments)) {
                parsed.help = true; // what was asked for, whatever else the words hold
                return parsed;
            }
            refuseOption(code, optind > 0 ? argv[optind - 1] : "", options);
        }
        take(parsed, code);
    }
    for (int i = optind; i < int(argv.size() - 1); ++i)
        parsed.operands.emplace_back(argv[i]);
    if ((parsed.version || (parsed.help && !command)) && !parsed.operands.empty())
        refuseUsage("extra operand '" + escaped(parsed.operands.front()) + "'");
    return parsed;
}

int run(Invocation& invocation, const std::vector<std::string>& arguments) {
    if (arguments.empty())
        refuseUsage("no command");
    const std::string& word = arguments[0];
    if (word.starts_with("-") && word != kStandardStream) {
        const Arguments parsed = parse(arguments, nullptr);
        if (!parsed.operands.empty())
            refuseUsage("options come after the command: '" + escaped(parsed.operands.front()) +
                        "'");
        if (parsed.help)
            invocation.out().put(generalHelp());
        else if (parsed.version)
            invocation.out().put(std::string(kProgram) + " " + kVersionText + "\n");
        else
            refuseUsage("no command");
        return kSuccess;
    }
    const Command* command = findCommand(word);
    if (!command)
        refuseUsage("unknown command '" + escaped(word) + "'");
    const Arguments parsed =
        parse(std::vector<std::string>(arguments.begin() + 1, arguments.end()), command);
    if (parsed.help) {
        invocation.out().put(commandHelp(*command));
        return kSuccess;
    }
    return command->run(invocation, parsed);
}

} // namespace

int runQuendleStores(store::FileOps& ops, const std::vector<std::string>& arguments,
                     const StandardStreams& streams) {
    Invocation invocation(ops, streams);
    int status = kTrouble;
    try {
        status = run(invocation, arguments);
    } catch (const UsageError& usage) {
        invocation.say(usage.line);
        invocation.sayTryHelp();
        status = kTrouble;
    } catch (const FileError& error) {
        invocation.say(lineFor(error));
        status = kTrouble;
    }
    if (!invocation.out().flushAndClose()) {
        invocation.say(std::string("write error: ") + std::strerror(invocation.out().error()));
        status = kTrouble;
    }
    return status;
}

} // namespace cli
