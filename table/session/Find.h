#pragma once
// Find in the table, by the one rule of find (text::queryItems): the cells that hold
// an item the query names; or, when stores named are asked for, every cell of the
// stores whose name holds it. And the way from one cell to the next that a rule
// picks (a match, a change), in the order the rows are shown.

#include "store/StoreTable.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablesession {

struct Found {
    std::array<std::array<bool, store::kSlotsPerStore>, store::kStoreCount> cells{};
    int matchingSlots = 0;
    int matchingStores = 0;
    std::string problem; // why the query names nothing that can match, or empty
    bool matches(int store, int slot) const { return cells[std::size_t(store)][std::size_t(slot)]; }
    bool storeMatches(int store) const;
};

// The cells of table that query finds; nothing for an empty query.
Found findIn(const store::Table& table, std::string_view query, bool storesNamed);

// "1 slot in 1 store matches", "3 slots in 2 stores match", or the problem.
std::string foundText(const Found& found);

// A cell of the table: a store and a slot (0 to 6).
struct Cell {
    int store = 0;
    int slot = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The next cell after from (or before it, backwards) in the order of rows, the stores
// as shown, and slots, that wanted picks, going round past the end; wrapped tells
// whether it did. Nothing when no cell is picked.
struct NextCell {
    Cell cell;
    bool wrapped = false;
};
std::optional<NextCell> nextCell(const std::vector<int>& rows, Cell from, bool backwards,
                                 const std::function<bool(const Cell&)>& wanted);

} // namespace tablesession
