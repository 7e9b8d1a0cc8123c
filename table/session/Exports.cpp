#include "Exports.h"

#include "Assembler.h"
#include "Inputs.h"
#include "Spreadsheet.h"
#include "TableText.h"

#include <algorithm>

namespace tablesession {

const char* formatName(ExportFormat format) {
    switch (format) {
    case ExportFormat::Text:
        break;
    case ExportFormat::Csv:
        return "the CSV table";
    case ExportFormat::Asm:
        return "the assembler source";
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
    const std::string extension = files::extensionOf(path);
    for (ExportFormat format : offered)
        if (extension == suffixOf(format))
            return {std::move(path), format};
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find('.') == std::string::npos && !name.empty())
        path += std::string(".") + suffixOf(chosen);
    return {std::move(path), chosen};
}

std::string tableTextIn(ExportFormat format, const store::Table& table) {
    switch (format) {
    case ExportFormat::Csv:
        return text::formatTableCsv(table);
    case ExportFormat::Asm:
        return text::formatTableAsm(table);
    case ExportFormat::Text:
    case ExportFormat::Ips:
    case ExportFormat::Bps:
        break;
    }
    return text::formatTableText(table);
}

patch::Format patchFormatOf(ExportFormat format) {
    return format == ExportFormat::Ips ? patch::Format::Ips : patch::Format::Bps;
}

} // namespace tablesession
