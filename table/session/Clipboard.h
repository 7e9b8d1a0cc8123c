#pragma once
// What Copy puts on the clipboard and what Paste takes from it, as spreadsheets do:
//
// - Copy puts the ids of the selected cells, as the block of rows and slots that
//   holds them: one line a row (in the order the rows are shown), fields separated
//   by tabs, a cell of the block that is not selected an empty field.
// - Paste sets cells from the current one on: the block's first field at the current
//   cell, its rows on the rows shown from the current one down; an empty field leaves
//   its cell as it is. A block seven fields wide (whole stores) lands on slot 1 of
//   the current store. A block that would reach past slot 7 or past the last row
//   shown is refused.
// - Lines of the text of quendle-stores (a store number, then seven ids), or a CSV
//   table, set the stores they name, wherever the cursor is; a line of them with an
//   error is refused with that error.
// A field is an id or what the cell field takes (Items.h). Nothing is set when
// anything is refused.

#include "table/session/TableDocument.h"

#include <string>
#include <string_view>
#include <vector>

namespace tablesession {

// The clipboard is read no further than the largest text of the table.
inline constexpr std::size_t kLargestPaste = std::size_t(16) << 20;

// A selected cell: the row the view shows it on, and its store and slot (0 to 6).
struct SelectedCell {
    int row = 0;
    int store = 0;
    int slot = 0;
};

// The text Copy puts on the clipboard for cells of table; empty when none is
// selected.
std::string copiedText(const Table& table, const std::vector<SelectedCell>& cells);

// What a paste sets, or why it sets nothing (a sentence).
struct Pasted {
    std::vector<CellId> cells;
    std::string problem;
};

// The cells that text sets, pasted at slot of the first of shownStores, the
// stores that the view shows from the current row down, in order.
Pasted pastedCells(std::string_view text, const std::vector<int>& shownStores, int slot);

} // namespace tablesession
