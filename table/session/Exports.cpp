/*
 * Maps each export format to the name used in messages and to a file suffix, and picks a format
 * for a chosen path by its extension. tableTextIn writes the table as text, CSV or assembler
 * source. For Ips and Bps it falls back to the plain text, and patchFormatOf gives their
 * patch::Format instead.
 */
#include "table/session/Exports.h"

#include "operands/Inputs.h"
#include "text/Assembler.h"
#include "text/Spreadsheet.h"
#include "text/TableText.h"

#include <algorithm>

namespace tablesession {

const char* formatName(ExportFormat format) {
    switch (format) {
    case ExportFormat::Text:
        // Text breaks out of the switch, so the return after it also covers any value the switch
        // does not name.
        break;
    case ExportFormat::Csv:
        return "the CSV table";
    case ExportFormat::Asm:
        return "the assembler source";
    case ExportFormat::AsmAgainstClean:
        return "the assembler source of the stores that differ from the clean image";
    case ExportFormat::Ips:
        return "the IPS patch";
    case ExportFormat::Bps:
        return "the BPS patch";
    }
    return "the text";
}

const char* suffixOf(ExportFormat format) {
    switch (format) {
    case ExportFormat::Text:
        break;
    case ExportFormat::Csv:
        return "csv";
    case ExportFormat::Asm:
    case ExportFormat::AsmAgainstClean:
        return "asm";
    case ExportFormat::Ips:
        return "ips";
    case ExportFormat::Bps:
        return "bps";
    }
    return "txt";
}

ExportTarget exportTarget(std::string path, ExportFormat chosen,
                          std::span<const ExportFormat> offered) {
    const std::string extension = operands::extensionOf(path);
    // The chosen format wins whenever its suffix matches. So with AsmAgainstClean chosen, ".asm"
    // keeps it rather than Asm; with Text chosen, the offered list is searched in order, and
    // ".asm" picks Asm, which comes first.
    if (extension == suffixOf(chosen))
        return {std::move(path), chosen};
    for (ExportFormat format : offered)
        if (extension == suffixOf(format))
            return {std::move(path), format};
    // Only the last part of the path is checked for a dot, so a dot in a directory does not count.
    // "out/table" with Csv chosen becomes "out/table.csv", while "out/table.bak" keeps its name
    // and the chosen format. A path ending in a slash is left alone.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find('.') == std::string::npos && !name.empty())
        path += std::string(".") + suffixOf(chosen);
    return {std::move(path), chosen};
}

std::string tableTextIn(ExportFormat format, const store::Table& table,
                        const std::optional<store::Table>& clean) {
    switch (format) {
    case ExportFormat::Csv:
        return text::formatTableCsv(table);
    case ExportFormat::Asm:
        return text::formatTableAsm(table);
    case ExportFormat::AsmAgainstClean: {
        // Starts from every store and clears the ones equal to the clean table; with no clean
        // table, none are cleared and all stores are written.
        text::Stores differing = text::allStores(table);
        for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
            if (clean && (*clean)[std::size_t(s)] == table[std::size_t(s)])
                differing[std::size_t(s)].reset();
        return text::formatStoresAsm(
            differing, "; The stores that differ from the clean image, written by the store "
                       "table window.\n; Assemble it onto the clean image: each org sets one "
                       "store's seven item ids.\n");
    }
    case ExportFormat::Text:
    case ExportFormat::Ips:
    case ExportFormat::Bps:
        break;
    }
    return text::formatTableText(table);
}

patch::Format patchFormatOf(ExportFormat format) {
    // Every format but Ips maps to Bps, the table formats included.
    return format == ExportFormat::Ips ? patch::Format::Ips : patch::Format::Bps;
}

} // namespace tablesession
