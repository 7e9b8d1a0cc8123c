#pragma once
// Files that are given where a store table text is read, but are no text of the
// table, told by their first bytes so that one line can say what they are and what
// to give instead: a spreadsheet's own file (a zip, as ODS and XLSX are, or an old
// workbook), a text in UTF-16, or the assembler source that dump writes.

#include <optional>
#include <string>
#include <string_view>

namespace text {

// What start, the first bytes of a file (as many as there are, up to a few hundred),
// shows the file to be, and what to do, as a phrase that follows its name: "is a zip
// file ...". Nothing when they show none of those.
std::optional<std::string> notATextBut(std::string_view start);

} // namespace text
