/*
 * Tells from a file's first bytes whether it is something other than a store table text, returning
 * a reason that begins with "is", or nullopt when nothing is recognized. notATextBut tries the zip
 * signatures, the old workbook signature, UTF-16 and assembler source, in that order, and the
 * first that matches gives the reason.
 */
#include "text/NotText.h"

#include "text/TableText.h"
#include "text/Words.h"

#include <array>
#include <cctype>

namespace text {

namespace {

constexpr std::string_view kZip = "PK\x03\x04";
constexpr std::string_view kEmptyZip = "PK\x05\x06";
constexpr std::string_view kOldWorkbook = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kUtf16Little = "\xFF\xFE";
constexpr std::string_view kUtf16Big = "\xFE\xFF";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

constexpr char kSaveAsCsv[] = "not a store table text; save it as CSV and give that";

// Words that begin an SNES assembler's lines: mappings, org and the data directives.
constexpr std::array<std::string_view, 15> kAssemblerWords = {
    "hirom", "lorom",  "exhirom", "exlorom", "sa1rom", "fullsa1rom", "norom", "org",
    "arch",  "incsrc", "incbin",  "db",      "dw",     "dl",         "dd"};

// ASCII text in UTF-16 has a zero byte in every other place.
bool looksLikeUtf16(std::string_view start) {
    if (start.starts_with(kUtf16Little) || start.starts_with(kUtf16Big))
        return true;
    if (start.size() < 4)
        return false;
    // Without a mark, the first four bytes decide: "AB" in UTF-16 little-endian is 'A',0,'B',0,
    // which sets little.
    const bool little = start[0] != 0 && start[1] == 0 && start[2] != 0 && start[3] == 0;
    const bool big = start[0] == 0 && start[1] != 0 && start[2] == 0 && start[3] != 0;
    return little || big;
}

std::string lowered(std::string_view word) {
    std::string text(word);
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
    // which is undefined.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isAssemblerWord(std::string_view word) {
    // Comparing the lowered word makes the match case-blind, so "HIROM" and "Org" count.
    const std::string lower = lowered(word);
    for (std::string_view known : kAssemblerWords)
        if (lower == known)
            return true;
    return false;
}

// The first line that is neither blank nor a ';' comment begins with a mapping, an
// org or a data directive, or with a label and one.
bool looksLikeAssembler(std::string_view start) {
    // A UTF-8 mark is skipped so it does not join the first word.
    std::size_t at = start.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
    while (at < start.size()) {
        // The loop ends only as nextLine moves at forward past each line.
        const std::string_view line = nextLine(start, at);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == ';')
            continue;
        const std::string_view rest = line.substr(first);
        // With no blank or tab, find_first_of gives npos and the word runs to the line's end.
        const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
        const std::string_view word = rest.substr(0, end);
        // A label needs a directive after it: "store_12: db $01" checks "db", while a label alone
        // on its line gives false, since only the first such line decides.
        if (word.ends_with(':')) {
            const std::size_t next = rest.find_first_not_of(" \t", end);
            if (next == std::string_view::npos)
                return false;
            const std::string_view after = rest.substr(next);
            return isAssemblerWord(
                after.substr(0, std::min(after.find_first_of(" \t"), after.size())));
        }
        // A table line such as "5 1 2 3" has "5" first, which is no assembler word.
        return isAssemblerWord(word);
    }
    // A start holding only blank and comment lines is not taken as assembler.
    return false;
}

} // namespace

std::optional<std::string> notATextBut(std::string_view start) {
    if (start.starts_with(kZip) || start.starts_with(kEmptyZip))
        return std::string("is a zip file, as a spreadsheet's own files (ODS, XLSX) are, ") +
               kSaveAsCsv;
    if (start.starts_with(kOldWorkbook))
        return std::string("is a spreadsheet's own file (an old XLS workbook), ") + kSaveAsCsv;
    if (looksLikeUtf16(start))
        return "is a text in UTF-16, not a store table text; save it as UTF-8 (or as CSV) and "
               "give that";
    if (looksLikeAssembler(start))
        return "is assembler source, which is written for an assembler and never read back; "
               "give the text or CSV table it was made from";
    return std::nullopt;
}

} // namespace text
