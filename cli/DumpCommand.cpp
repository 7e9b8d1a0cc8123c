// dump IMAGE [-o FILE] [--format text|csv|asm]: the whole table as text, as CSV or
// as assembler source.
#include "Assembler.h"
#include "CommandTable.h"
#include "Invocation.h"
#include "Quoting.h"
#include "Spreadsheet.h"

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

} // namespace

int runDump(Invocation& invocation, const Arguments& arguments) {
    expectOperands(arguments.operands, 1, 1);
    const DumpFormat format = formatFor(arguments.format, arguments.output);
    const store::Table& table = invocation.read(arguments.operands[0], kAcceptsImage).image.table;
    const std::string bytes = format == DumpFormat::Csv   ? text::formatTableCsv(table)
                              : format == DumpFormat::Asm ? text::formatTableAsm(table)
                                                          : text::formatTableText(table);
    invocation.writeOutput(arguments.output, bytes, Content::Text);
    return kSuccess;
}

} // namespace cli
