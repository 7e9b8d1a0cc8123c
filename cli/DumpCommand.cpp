// dump IMAGE [-o FILE] [--format text|csv|asm] [--against CLEAN]: the whole table
// as text, as CSV or as assembler source; assembler source of a text's stores too,
// or of the stores that differ from a clean image.
#include "cli/CommandTable.h"
#include "cli/Invocation.h"
#include "quoting/Quoting.h"
#include "store/FileError.h"
#include "text/Assembler.h"
#include "text/Spreadsheet.h"

namespace cli {

namespace {

enum class DumpFormat { Text, Csv, Asm };

// The format: as told, else from the output file's extension, else the text.
DumpFormat formatFor(const std::optional<std::string>& told,
                     const std::optional<std::string>& output) {
    if (told) {
        if (*told == "text")
            return DumpFormat::Text;
        if (*told == "csv")
            return DumpFormat::Csv;
        if (*told == "asm")
            return DumpFormat::Asm;
        refuseUsage("unknown format '" + quoting::escaped(*told) + "'; expected text, csv or asm");
    }
    if (output) {
        const std::string extension = extensionOf(*output);
        if (extension == "csv")
            return DumpFormat::Csv;
        if (extension == "asm")
            return DumpFormat::Asm;
    }
    return DumpFormat::Text;
}

// The first lines of assembler source of some stores.
constexpr char kListedHeader[] =
    "; Stores of the table, written by quendle-stores. Assemble it onto the clean image:\n"
    "; each org sets one store's seven item ids, and no other store is written.\n";
constexpr char kAgainstHeader[] =
    "; The stores that differ from the clean image, written by quendle-stores. Assemble it\n"
    "; onto the clean image: each org sets one store's seven item ids, and no other store\n"
    "; is written.\n";

// Assembler source of what the operand holds: a whole table as the table, a text's
// listed stores each at its own org; with a clean image, the stores that differ
// from it alone.
std::string storesAsm(Invocation& invocation, const Arguments& arguments) {
    const std::string& name = arguments.operands[0];
    // Standard input is read once, so it cannot be both; refused before it is read.
    if (arguments.against == kStandardStream && name == kStandardStream)
        throw store::FileError(store::Failure::Refused, *arguments.against,
                               "standard input is read once: give the clean image by name");
    const Input input = invocation.read(name, kAcceptsImage | kAcceptsText);
    text::Stores stores = invocation.storesOf(name, input);
    if (!arguments.against) {
        if (input.kind == InputKind::Image)
            return text::formatTableAsm(input.image.table);
        return text::formatStoresAsm(stores, kListedHeader);
    }
    const store::Table& clean = invocation.read(*arguments.against, kAcceptsImage).image.table;
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
        if (stores[std::size_t(s)] && *stores[std::size_t(s)] == clean[std::size_t(s)])
            stores[std::size_t(s)].reset();
    return text::formatStoresAsm(stores, kAgainstHeader);
}

} // namespace

int runDump(Invocation& invocation, const Arguments& arguments) {
    expectOperands(arguments.operands, 1, 1);
    const DumpFormat format = formatFor(arguments.format, arguments.output);
    if (arguments.against && format != DumpFormat::Asm)
        refuseUsage("--against writes assembler source: give --format asm (or an -o FILE "
                    "ending in .asm)");
    std::string bytes;
    if (format == DumpFormat::Asm) {
        bytes = storesAsm(invocation, arguments);
    } else {
        const store::Table& table =
            invocation.read(arguments.operands[0], kAcceptsImage).image.table;
        bytes =
            format == DumpFormat::Csv ? text::formatTableCsv(table) : text::formatTableText(table);
    }
    invocation.writeOutput(arguments.output, bytes, Content::Text);
    return kSuccess;
}

} // namespace cli
