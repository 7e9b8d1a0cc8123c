/*
 * Builds each command's help from the command table. Each command's option array feeds its entry
 * in kCommands. generalHelp sets every synopsis against its summary lines at column 32.
 * commandHelp sets each option's description lines at one column: the command's own, or three past
 * its longest option lead. spellingOf and findCommand are linear searches, of kOptionSpellings by
 * Option and of kCommands by exact name. A static_assert checks at compile time that each summary
 * ends in a newline, which generalHelp's loop needs in order to end.
 */
#include "cli/CommandTable.h"

#include <algorithm>

namespace cli {

namespace {

// Each command's options, in the order its help lists them.
constexpr CommandOption kDumpOptions[] = {
    {Option::Output, "FILE",
     "write to FILE: a regular file is replaced once the\n"
     "text is whole, a device or FIFO is written into;\n"
     "- is standard output"},
    {Option::Format, "text|csv|asm",
     "the format; else from FILE's extension (.csv,\n"
     ".asm), else text"},
    {Option::Against, "CLEAN",
     "assembler source of the stores that differ from\n"
     "the clean image CLEAN alone, each at its own org"},
};
// DryRun has a null value name, so optionLead gives it no "=VALUE": its lead is "      --dry-run",
// 15 characters, and load's column works out to 18.
constexpr CommandOption kLoadOptions[] = {
    {Option::DryRun, nullptr, "print the slots that would change and write nothing"},
};
// patch takes the same Option values as dump with its own value names and descriptions; each '\n'
// in a description starts a new help line at the description column.
constexpr CommandOption kPatchOptions[] = {
    {Option::Output, "FILE",
     "write to FILE (as dump does) instead of standard\n"
     "output, which must not be a terminal"},
    {Option::Format, "ips|bps",
     "the format; else from FILE's extension (.ips,\n"
     ".bps; another patch format's is refused), else BPS"},
};
// patch's descriptions have always started two columns further out.
constexpr std::size_t kPatchDescriptionColumn = 27;

// Every command's last option line.
constexpr char kHelpLead[] = "  -h, --help";
// commandHelp appends this with kHelpLead after every command's own options, and counts
// kHelpLead's 12 characters when it looks for the longest lead.
constexpr char kHelpDescription[] = "show this help and exit";

// This order is both the general help's order and findCommand's search order; an entry with {}
// options takes no option but --help, and only patch sets descriptionColumn.
constexpr Command kCommands[] = {
    {"dump", "dump IMAGE [-o FILE] [--format text|csv|asm] [--against CLEAN]",
     "the whole table as text, CSV or assembler source\n"
     "(to FILE, or standard output)\n",
     "Writes IMAGE's whole store table to FILE or standard output: as text, one line\n"
     "per store; as CSV for a spreadsheet, a header line, then each store's number,\n"
     "name, and each slot's item id and name (load, diff and patch read it back, its\n"
     "ids alone); or as assembler source (hirom, an org at the table's address, a db\n"
     "line per store) to assemble onto the clean image. Assembler source is also\n"
     "made of a text or a CSV table (the stores it lists, each at its own org when it\n"
     "lists some), and with --against of the stores that differ from CLEAN alone, so\n"
     "that a patch project writes no other store.\n",
     kDumpOptions, runDump},
    {"load", "load IMAGE FILE [--dry-run]",
     "write the stores that the text FILE lists, or that\n"
     "the IPS or BPS patch FILE changes, into IMAGE;\n"
     "--dry-run prints the changes and writes nothing\n",
     "Writes the stores that the text FILE lists, or that the patch FILE changes,\n"
     "into IMAGE, in place, and nothing else; checks the whole text or patch first\n"
     "and writes nothing on any error. A patch (IPS or BPS, told by its first\n"
     "bytes) is applied all or nothing, and refused when it would change any byte\n"
     "outside the store table, or when a BPS patch was made for another image.\n"
     "A patch made for an image with a copier header applies to one without, and\n"
     "the other way round, at the same stores and slots, where that can be checked.\n",
     kLoadOptions, runLoad},
    {"diff",
     "diff A B",
     "the slots in which A and B (images or texts) differ;\n"
     "status 0 when equal, 1 when they differ, 2 on trouble\n",
     "Lists the slots in which A and B differ; each is an image or a text (a text\n"
     "compares only the stores it lists), never a patch: load --dry-run shows what\n"
     "a patch changes. Status 0 when equal, 1 when they differ, 2 on trouble.\n",
     {},
     runDiff},
    {"show",
     "show IMAGE [STORE]",
     "the image's layout, then one store, or all, as a table\n"
     "of slot, id and name\n",
     "Names the image's layout (a 512-byte copier header or none), then shows one\n"
     "store (0 to 64), or all, as a table of slot, item id and name.\n",
     {},
     runShow},
    {"patch", "patch SOURCE TARGET [-o FILE] [--format ips|bps]",
     "a patch that gives the clean image SOURCE the store\n"
     "table of TARGET (an image or a text), and nothing else\n",
     "Writes a patch that turns the clean image SOURCE into SOURCE with TARGET's store\n"
     "table, and changes nothing else; TARGET is an image or a text (then the patch\n"
     "holds the stores it lists). Bytes outside the table in which TARGET differs\n"
     "are left out, so that an IPS store patch combines with other patches; a BPS\n"
     "patch goes onto the clean image alone. The patch is for SOURCE without its\n"
     "copier header, as published patches are.\n",
     kPatchOptions, runPatch, kPatchDescriptionColumn},
    {"find",
     "find IMAGE ITEM...",
     "every slot that holds one of the ITEMs (ids or parts\n"
     "of names); status 0 when found, 1 when not, 2 on trouble\n",
     "Lists every slot of IMAGE (an image or a text: then the stores it lists) that\n"
     "holds one of the ITEMs, one line each, in store order. An ITEM is an item id\n"
     "(88, 0x58 or $58) or any part of an item's name, in any case; a part that\n"
     "several names hold finds them all, and each line names its item. Status 0 when\n"
     "a slot was found, 1 when none was, 2 on trouble, as grep's.\n",
     {},
     runFind},
};

// The general help lays out a summary line by line, up to each newline: a summary
// that does not end in one would never be laid out to its end.
constexpr bool everySummaryEndsItsLines() {
    for (const Command& command : kCommands) {
        const std::string_view summary = command.summary;
        // An empty summary is refused too: generalHelp appends a short synopsis only together with
        // the summary's first line, so with no summary that command would vanish from the help.
        if (summary.empty() || !summary.ends_with('\n'))
            return false;
    }
    return true;
}
static_assert(everySummaryEndsItsLines(), "each command's summary ends in a newline");

// Follows "Usage: quendle-stores" directly, so it opens with a space.
constexpr char kHelpStart[] = " COMMAND [OPTION]... OPERAND...\n"
                              "The store table of a ROM image as text.\n"
                              "\n";

constexpr char kHelpEnd[] =
    "\n"
    "  -h, --help                    show this help (or a command's) and exit\n"
    "  -v, --version                 show the version and exit\n"
    "\n"
    "Options may stand anywhere after the command; -- ends them. A FILE, IMAGE, A or B\n"
    "of - is standard input, -o - standard output. -o FILE replaces a regular file only\n"
    "once the whole text is written (a symbolic link's target, keeping its permissions),\n"
    "writes into a device or a FIFO, and refuses a file that is an input.\n"
    "An IMAGE may have a 512-byte copier header or none (a whole number of 32 KiB\n"
    "banks); the table is read and written where it lies. Patches are written for the\n"
    "image without its header, and load applies a patch made for either layout.\n"
    "In a text, each line holds a store number and its seven item ids (88, 0x58 or\n"
    "$58); '#' starts a comment, where dump writes the names. A CSV table that begins\n"
    "with dump's header line is read as a text. Nothing is written on any error;\n"
    "every failure, a failed write to standard output too, gives status 2.\n";

// The general help's column of summaries, and the indent of the synopses.
constexpr std::size_t kSummaryColumn = 32;
constexpr char kSynopsisIndent[] = "  ";
// The space between a command's longest option and the descriptions.
constexpr std::size_t kDescriptionGap = 3;

std::string usagePrefix() {
    return std::string("Usage: ") + kProgram;
}

// An option as its help line starts: "  -o, --output=FILE", "      --dry-run".
std::string optionLead(const OptionSpelling& spelling, const char* value) {
    // Without a letter, six spaces stand where "  -o, " would, so every long name starts at column
    // 6.
    std::string lead = spelling.letter ? std::string("  -") + spelling.letter + ", " : "      ";
    lead += std::string("--") + spelling.name;
    if (value)
        lead += std::string("=") + value;
    return lead;
}

// The lead's lines: the first after the lead, the others under it, from column on.
std::string optionLines(std::string lead, std::string_view description, std::size_t column) {
    // Fills the lead with spaces out to column, then adds one description line; every later line
    // gets an empty lead, so it is all spaces up to column.
    std::string lines;
    for (;;) {
        const std::size_t end = description.find('\n');
        lead.resize(column, ' ');
        lines += lead + std::string(description.substr(0, end)) + "\n";
        // The last piece has no newline (find gave npos, and substr took the rest), so the loop
        // ends after writing it with a newline of its own.
        if (end == std::string_view::npos)
            return lines;
        description.remove_prefix(end + 1);
        lead.clear();
    }
}

} // namespace

const OptionSpelling& spellingOf(Option option) {
    for (const OptionSpelling& spelling : kOptionSpellings)
        if (spelling.option == option)
            return spelling;
    // Reached only by an Option value that kOptionSpellings lacks.
    return kOptionSpellings[0]; // every Option has its spelling above
}

bool Command::takes(Option option) const {
    for (const CommandOption& taken : options)
        if (taken.option == option)
            return true;
    return false;
}

// Matches the whole name only; it takes no abbreviation and gives null when no command has that
// name.
const Command* findCommand(std::string_view name) {
    for (const Command& command : kCommands)
        if (name == command.name)
            return &command;
    return nullptr;
}

std::string generalHelp() {
    std::string help = usagePrefix() + kHelpStart;
    for (const Command& command : kCommands) {
        std::string line = kSynopsisIndent + std::string(command.synopsis);
        // A synopsis too long for the column puts its summary on the lines below.
        if (line.size() + 1 > kSummaryColumn) {
            help += line + "\n";
            line.clear();
        }
        std::string_view summary = command.summary;
        while (!summary.empty()) {
            // end includes the newline. Because every summary ends in one, find never gives npos
            // here; npos + 1 would wrap to 0, remove_prefix(0) would remove nothing, and the loop
            // would never end.
            const std::size_t end = summary.find('\n') + 1;
            line.resize(kSummaryColumn, ' ');
            help += line + std::string(summary.substr(0, end));
            summary.remove_prefix(end);
            // After the first summary line, each line starts as nothing but padding out to the
            // summary column.
            line.clear();
        }
    }
    return help + kHelpEnd;
}

std::string commandHelp(const Command& command) {
    const std::string helpLead = kHelpLead;
    std::size_t column = command.descriptionColumn;
    // For example, dump's longest lead is "      --format=text|csv|asm" at 27 characters, so its
    // column is 30; patch's longest is 22 (column 25 if worked out), but its entry fixes it at 27.
    if (column == 0) {
        std::size_t longest = helpLead.size();
        for (const CommandOption& option : command.options)
            longest = std::max(longest, optionLead(spellingOf(option.option), option.value).size());
        column = longest + kDescriptionGap;
    }
    // command.help already ends in a newline, so the added "\n" leaves a blank line between the
    // help text and the option lines.
    std::string help = usagePrefix() + " " + command.synopsis + "\n" + command.help + "\n";
    for (const CommandOption& option : command.options)
        help += optionLines(optionLead(spellingOf(option.option), option.value), option.description,
                            column);
    // The --help line is always last, set at the same column as the command's own options.
    return help + optionLines(helpLead, kHelpDescription, column);
}

} // namespace cli
