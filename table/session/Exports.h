#pragma once
// The formats the table window exports, and which one a chosen file gets: the one
// its name's extension asks for, as `quendle-stores dump -o` and `patch -o` choose,
// else the one the file dialog's filter offered, whose suffix a bare name is given.

#include "patch/Patches.h"
#include "store/StoreTable.h"

#include <optional>
#include <span>
#include <string>

namespace tablesession {

enum class ExportFormat {
    Text,
    Csv,
    Asm,
    AsmAgainstClean, // the stores that differ from the clean image compared with, alone
    Ips,
    Bps
};

inline constexpr ExportFormat kTableFormats[] = {ExportFormat::Text, ExportFormat::Csv,
                                                 ExportFormat::Asm};
// With a clean image compared with, assembler source of the stores that differ too.
inline constexpr ExportFormat kComparedTableFormats[] = {
    ExportFormat::Text, ExportFormat::Csv, ExportFormat::Asm, ExportFormat::AsmAgainstClean};
inline constexpr ExportFormat kPatchFormats[] = {ExportFormat::Bps, ExportFormat::Ips};

// "the text", "the CSV table", "the assembler source", "the IPS patch", "the BPS patch".
const char* formatName(ExportFormat format);
// The suffix a bare name is given: "txt", "csv", "asm", "ips", "bps".
const char* suffixOf(ExportFormat format);

// A file to export into, and its format.
struct ExportTarget {
    std::string path;
    ExportFormat format = ExportFormat::Text;
};

// The format of path among offered: chosen (the dialog's filter) when its extension
// is chosen's, else the one its extension names, else chosen, the suffix of which is
// then added to a name without one.
ExportTarget exportTarget(std::string path, ExportFormat chosen,
                          std::span<const ExportFormat> offered);

// The table as a text, a CSV table or assembler source; clean, the clean image's
// table, for the stores that differ from it.
std::string tableTextIn(ExportFormat format, const store::Table& table,
                        const std::optional<store::Table>& clean = std::nullopt);

// The patch format of an export format (IPS or BPS).
patch::Format patchFormatOf(ExportFormat format);

} // namespace tablesession
