/*
 * Turns selected cells into tab-separated text for Copy, and clipboard text into the cells a Paste
 * sets. copiedText lays the selected cells out on the smallest block of rows and slots that holds
 * them. pastedCells first refuses text longer than kLargestPaste. It sends text that listsStores
 * recognizes to pastedStores, which reads it with the table text parser. Any other text is split
 * into a block of fields, each resolved with itemFor and placed from the given slot of the first
 * shown store. Every refusal returns no cells and a sentence, so a paste sets all of its cells or
 * none.
 */
#include "table/session/Clipboard.h"

#include "quoting/Quoting.h"
#include "table/session/Items.h"
#include "text/Spreadsheet.h"
#include "text/TableText.h"
#include "text/Words.h"

#include <algorithm>
#include <limits>

namespace tablesession {

using store::kSlotsPerStore;

namespace {

// Ends every refusal sentence, so each problem says that the paste as a whole was dropped.
constexpr char kNothingPasted[] = " Nothing was pasted.";

// Whether a text without tabs lists stores as the text of quendle-stores or a CSV
// table does: a format line or a CSV header first, a comment, or a line of more
// words than a store has slots (a store number and its seven ids).
bool listsStores(std::string_view text) {
    // Tabs mark a spreadsheet block, so tabbed text is always pasted as a block, never read as
    // store lines.
    if (text.find('\t') != std::string_view::npos)
        return false;
    // The byte order mark is skipped so that a format word at the very start is still seen as the
    // first word.
    const std::string_view start =
        text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text; // a byte order mark
    for (const std::string_view line : text::linesOf(start)) {
        const auto words = text::wordsOf(line);
        if (words.empty())
            continue;
        // One such line decides it: "12 88 0 0 0 0 0 0" has eight words, more than the seven
        // slots, so it lists a store, while a row of seven ids stays a block.
        if (words.front() == text::kTableTextFormat ||
            text::isCsvTable(text::trimmedOfBlanks(line)) ||
            line.find('#') != std::string_view::npos || words.size() > std::size_t(kSlotsPerStore))
            return true;
    }
    // Text that is empty, blank, or made only of rows of at most seven words is pasted as a block.
    return false;
}

// The first of a reading's errors as a sentence, its line counted in the pasted text.
std::string errorSentence(const text::TableText& read, int linesAdded) {
    // Only the first error is quoted; errorCount tells how many more there are.
    const text::TextError& first = read.errors.front();
    std::string sentence =
        "Cannot paste line " + std::to_string(first.line - linesAdded) + ": " +
        (first.text.empty() ? std::string()
                            : quoting::quotedForWindow(first.text, quoting::Length::Cut) + ": ") +
        "expected " + first.expected + ".";
    if (read.errorCount > 1)
        sentence += " " + std::to_string(read.errorCount - 1) + " more lines hold errors.";
    return sentence + kNothingPasted;
}

Pasted pastedStores(std::string_view text) {
    const std::string_view start = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
    std::string_view first;
    // The first line that has words and is not a comment decides whether the text already starts
    // as a whole table text or a CSV table.
    for (const std::string_view line : text::linesOf(start))
        if (!text::wordsOf(line).empty() && !text::trimmedOfBlanks(line).starts_with('#')) {
            first = text::trimmedOfBlanks(line);
            break;
        }
    // Lines without the format line are read as if it stood before them.
    const bool whole = first.starts_with(text::kTableTextFormat) || text::isCsvTable(first);
    const int linesAdded = whole ? 0 : 1;
    // Text that is not already whole gets the format line first, so bare store lines parse the
    // same way.
    const text::TableText read = text::parseTableText(
        whole ? std::string(text) : text::tableTextFormatLine() + "\n" + std::string(text));
    if (read.errorCount != 0)
        return {{}, errorSentence(read, linesAdded)};
    Pasted pasted;
    // Each listed store gives all seven of its slots, so a pasted store line sets its whole row.
    for (const text::ListedStore& listed : read.stores)
        for (int slot = 0; slot < kSlotsPerStore; ++slot)
            pasted.cells.push_back({listed.store, slot, listed.ids[std::size_t(slot)]});
    return pasted;
}

} // namespace

std::string copiedText(const Table& table, const std::vector<SelectedCell>& cells) {
    if (cells.empty())
        return {};
    // The bounds start at their extremes, so that the first cell narrows them; left starts at the
    // last slot and right at slot 0 for the same reason.
    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    int left = kSlotsPerStore - 1, right = 0;
    for (const SelectedCell& cell : cells) {
        top = std::min(top, cell.row), bottom = std::max(bottom, cell.row);
        left = std::min(left, cell.slot), right = std::max(right, cell.slot);
    }
    // For example, cells on rows 2 and 4 in slots 1 and 3 give a 3-by-3 block, and its seven
    // unselected fields stay empty strings.
    const std::size_t width = std::size_t(right - left + 1);
    std::vector<std::vector<std::string>> block(std::size_t(bottom - top + 1),
                                                std::vector<std::string>(width));
    // The id is read from the cell's store but placed by its row, so the lines follow the order in
    // which the view shows the rows.
    for (const SelectedCell& cell : cells)
        block[std::size_t(cell.row - top)][std::size_t(cell.slot - left)] =
            std::to_string(table[std::size_t(cell.store)][std::size_t(cell.slot)]);
    std::string text;
    // Fields are joined by tabs, and every row ends in a newline, the last one included.
    for (const auto& fields : block) {
        for (std::size_t k = 0; k < fields.size(); ++k)
            text += (k == 0 ? "" : "\t") + fields[k];
        text += '\n';
    }
    return text;
}

Pasted pastedCells(std::string_view text, const std::vector<int>& shownStores, int slot) {
    // Checked before any scanning; the size is given in whole MiB, rounded down by the shift.
    if (text.size() > kLargestPaste)
        return {{},
                "The clipboard holds " + std::to_string(text.size() >> 20) +
                    " MiB of text, more than any store table text (" +
                    std::to_string(kLargestPaste >> 20) + " MiB)." + kNothingPasted};
    if (listsStores(text))
        return pastedStores(text);
    // A block: fields split at tabs (or, without a tab, at blanks), each trimmed.
    const bool tabbed = text.find('\t') != std::string_view::npos;
    std::vector<std::vector<std::string_view>> rows;
    std::size_t width = 0;
    for (const std::string_view line : text::linesOf(text)) {
        std::vector<std::string_view> fields;
        if (tabbed) {
            // The line is split at every tab, so two tabs in a row or a trailing tab give an empty
            // field, which keeps the columns in place.
            for (std::size_t start = 0;;) {
                const std::size_t tab = std::min(line.find('\t', start), line.size());
                fields.push_back(text::trimmedOfBlanks(line.substr(start, tab - start)));
                if (tab == line.size())
                    break;
                start = tab + 1;
            }
        } else {
            // Without tabs, fields are the blank-separated words, so no field is empty.
            fields = text::wordsOf(line);
        }
        // The block is as wide as its widest row; a shorter row simply sets fewer cells.
        width = std::max(width, fields.size());
        rows.push_back(std::move(fields));
    }
    // Text with no fields sets nothing and gives no problem sentence.
    if (width == 0)
        return {};
    // A seven-wide block starts at slot 0, whatever slot is current.
    if (width == std::size_t(kSlotsPerStore))
        slot = 0; // whole stores land on whole stores
    if (shownStores.empty() || !store::isSlot(slot))
        return {{}, std::string("No cell is current to paste at.") + kNothingPasted};
    // For example, a block 3 wide pasted from slot index 5 needs slots 5 to 7, and 8 is more than
    // 7, so it is refused.
    if (std::size_t(slot) + width > std::size_t(kSlotsPerStore))
        return {{},
                "The block is " + std::to_string(width) + " slots wide: from slot " +
                    std::to_string(store::slotNumber(slot)) + " it would reach past slot 7." +
                    kNothingPasted};
    // Row r goes to shownStores[r], so the block needs as many shown stores as it has rows.
    if (rows.size() > shownStores.size())
        return {{},
                "The block has " + std::to_string(rows.size()) + " rows: from store " +
                    std::to_string(shownStores.front()) + " down only " +
                    std::to_string(shownStores.size()) + " are shown." + kNothingPasted};
    Pasted pasted;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t k = 0; k < rows[r].size(); ++k) {
            // An empty field leaves its cell as it is.
            if (rows[r][k].empty())
                continue;
            // The first field that names no item ends the paste, and the cells gathered so far are
            // dropped.
            const ItemFound found = itemFor(rows[r][k]);
            if (!found.id)
                return {{},
                        "Cannot paste " +
                            quoting::quotedForWindow(rows[r][k], quoting::Length::Cut) + ": " +
                            found.problem + kNothingPasted};
            // Field k of row r lands on store shownStores[r] at slot + k.
            pasted.cells.push_back({shownStores[r], slot + int(k), *found.id});
        }
    return pasted;
}

} // namespace tablesession
