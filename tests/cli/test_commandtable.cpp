// The command table against what users meet: each command's --help, the options
// its command line takes and refuses, and what bash completion offers after the
// program's name and after a dash. The helps must read as the files in help/ do.
#include "cli/CommandTable.h"
#include "tests/support/Process.h"
#include "tests/support/Strings.h"

#include <algorithm>
#include <doctest/doctest.h>
#include <fstream>
#include <iterator>

using namespace cli;
using Words = std::vector<std::string>;

namespace {

// The commands, as users know them.
const Words kCommandNames{"dump", "load", "diff", "show", "patch", "find"};

// What a help must say, as help/NAME.txt holds it.
std::string helpFile(const std::string& name) {
    std::ifstream file(std::string(HELP_DIR "/") + name + ".txt", std::ios::binary);
    if (!file)
        return "(missing)";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

fixtures::ProcessResult runProgram(const Words& arguments) {
    return fixtures::runProcess(QUENDLE_STORES, arguments);
}

Words sorted(Words words) {
    std::sort(words.begin(), words.end());
    return words;
}

// What bash completion offers for the command line quendle-stores WORDS..., the last
// word the one being completed; sorted.
Words completions(const Words& words) {
    Words arguments{"--norc",
                    "--noprofile",
                    "-c",
                    "source \"$1\"; shift; COMP_WORDS=(quendle-stores \"$@\"); "
                    "COMP_CWORD=$#; _quendle_stores; printf '%s\\n' \"${COMPREPLY[@]}\"",
                    "_",
                    COMPLETION_FILE};
    arguments.insert(arguments.end(), words.begin(), words.end());
    Words offers;
    for (const std::string& offer :
         fixtures::split(fixtures::runProcess("bash", arguments).out, '\n'))
        if (!offer.empty())
            offers.push_back(offer);
    return sorted(offers);
}

// The spellings of an option as completion offers them: "-o", "--output=".
Words spellingsOf(const OptionSpelling& spelling) {
    Words words{std::string("--") + spelling.name + (spelling.takesValue ? "=" : "")};
    if (spelling.letter)
        words.push_back(std::string("-") + spelling.letter);
    return words;
}

// A command line that gives the option a value where it takes one.
Words withOption(const Command& command, const OptionSpelling& spelling) {
    Words words{command.name, std::string("--") + spelling.name};
    if (spelling.takesValue)
        words.push_back("x");
    return words;
}

} // namespace

TEST_CASE("commandNamesAreCompleted") {
    Words expected = kCommandNames;
    expected.insert(expected.end(), {"--help", "--version"});
    REQUIRE_EQ(completions({""}), sorted(expected));
}

// Completion offers after a dash exactly the options the table gives the command.
TEST_CASE("optionsAreCompleted") {
    for (const std::string& name : kCommandNames) {
        INFO(name);
        const Command& command = *findCommand(name);
        Words expected{"--help"};
        for (const OptionSpelling& spelling : kOptionSpellings)
            if (command.takes(spelling.option))
                for (const std::string& word : spellingsOf(spelling))
                    expected.push_back(word);
        REQUIRE_EQ(completions({name, "-"}), sorted(expected));
    }
}

// --help prints what the command's help must say, word for word, and the general
// help lists the command's usage line.
TEST_CASE("helpSaysWhatItMust") {
    const std::string general = runProgram({"--help"}).out;
    for (const std::string& name : kCommandNames) {
        INFO(name);
        const fixtures::ProcessResult outcome = runProgram({name, "--help"});
        REQUIRE_EQ(outcome.status, 0);
        REQUIRE_EQ(outcome.out, helpFile(name));
        REQUIRE_EQ(runProgram({name, "-h", "x"}).out, helpFile(name));
        REQUIRE(fixtures::contains(general, findCommand(name)->synopsis));
    }
}

TEST_CASE("generalHelpSaysWhatItMust") {
    const fixtures::ProcessResult outcome = runProgram({"--help"});
    REQUIRE_EQ(outcome.status, 0);
    REQUIRE_EQ(outcome.out, helpFile("general"));
}

// Each command takes its own options and refuses the others as unrecognized.
TEST_CASE("optionsComeFromTheTable") {
    for (const std::string& name : kCommandNames) {
        const Command& command = *findCommand(name);
        for (const OptionSpelling& spelling : kOptionSpellings) {
            const fixtures::ProcessResult outcome = runProgram(withOption(command, spelling));
            const bool refused = fixtures::contains(outcome.err, "unrecognized option");
            REQUIRE_MESSAGE(refused != command.takes(spelling.option),
                            (name + ": " + spelling.name + ": " + outcome.err));
        }
    }
}
