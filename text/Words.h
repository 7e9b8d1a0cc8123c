#pragma once
// The lines, words and blanks of texts, read one way by the text reader, the CSV
// reader, the clipboard's reader, the cell field and find.

#include <cstddef>
#include <string_view>
#include <vector>

namespace text {

// A blank between words: space, tab, vertical tab, form feed, or a CR that ends no
// line.
bool isBlank(char c);
// A space or a tab: what a field, a typed text or a query is trimmed of.
bool isSpaceOrTab(char c);

// text without the spaces and tabs at its ends.
std::string_view trimmed(std::string_view text);
// text without the blanks at its ends.
std::string_view trimmedOfBlanks(std::string_view text);

// The words of a line, blanks between them.
std::vector<std::string_view> wordsOf(std::string_view line);

// The line of text that starts at start, without its end (LF, CR LF or CR); start
// moves past that end.
std::string_view nextLine(std::string_view text, std::size_t& start);
// The lines of text, without their ends; the end of the last line ends no line.
std::vector<std::string_view> linesOf(std::string_view text);

} // namespace text
