/*
 * Marks the cells that a find query matches, and walks from one cell to the next one a caller
 * picks. findIn builds a set of the 256 item ids, or a flag for each store when store names are
 * searched. It then marks each slot whose id or store is in that set, counting matching slots and
 * stores. foundText turns those counts, or the query's problem, into one sentence. nextCell takes
 * its own wanted rule, so it can step through matches, changes or any other cells.
 */
#include "table/session/Find.h"

#include "catalog/StoreCatalog.h"
#include "text/TableText.h"
#include "text/Words.h"

#include <algorithm>

namespace tablesession {

using store::kSlotsPerStore;

namespace {

// Only ASCII letters are folded; every other byte is compared as it is.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool holdsInAnyCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return lowered(a) == lowered(b); }) != text.end();
}

std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

bool Found::storeMatches(int store) const {
    // A store matches when any one of its seven cells does.
    const auto& row = cells[std::size_t(store)];
    return std::find(row.begin(), row.end(), true) != row.end();
}

Found findIn(const store::Table& table, std::string_view query, bool storesNamed) {
    Found found;
    // Blanks around the query are ignored; a query with nothing else returns every cell unmarked
    // and no problem, which foundText reports as "No slot matches".
    query = text::trimmed(query);
    if (query.empty())
        return found;
    // Indexed by the id itself, so every uint8 id has an entry.
    std::array<bool, 256> items{};
    std::array<bool, store::kStoreCount> stores{};
    if (storesNamed) {
        for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
            stores[std::size_t(s)] = holdsInAnyCase(catalog::kStoreNames[std::size_t(s)], query);
    } else {
        const text::ItemQuery named = text::queryItems(query);
        // The problem only explains why nothing matches; the marking below still runs over
        // whatever ids named lists.
        if (named.kind == text::ItemQuery::Kind::PastLastId)
            found.problem = "There is no item " + std::string(query) + ": ids run from 0 to 255";
        else if (named.items.empty())
            found.problem = "No item's name holds \"" + std::string(query) + "\"";
        for (std::uint8_t id : named.items)
            items[id] = true;
    }
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s) {
        bool any = false;
        for (int k = 0; k < kSlotsPerStore; ++k) {
            // A store picked by its name marks all seven of its slots.
            const bool match =
                stores[std::size_t(s)] || items[table[std::size_t(s)][std::size_t(k)]];
            found.cells[std::size_t(s)][std::size_t(k)] = match;
            // Each bool adds 0 or 1 to the counts.
            found.matchingSlots += match;
            any = any || match;
        }
        found.matchingStores += any;
    }
    return found;
}

std::string foundText(const Found& found) {
    if (!found.problem.empty())
        return found.problem;
    if (found.matchingSlots == 0)
        return "No slot matches";
    // The verb follows the slot count alone: 3 slots in 2 stores gives "3 slots in 2 stores
    // match".
    return counted(found.matchingSlots, "slot", "slots") + " in " +
           counted(found.matchingStores, "store", "stores") +
           (found.matchingSlots == 1 ? " matches" : " match");
}

std::optional<NextCell> nextCell(const std::vector<int>& rows, Cell from, bool backwards,
                                 const std::function<bool(const Cell&)>& wanted) {
    // The cells in the order shown, as one sequence; the walk starts at from's place,
    // or just outside the sequence when from is not shown.
    const long count = long(rows.size()) * kSlotsPerStore;
    const auto row = std::find(rows.begin(), rows.end(), from.store);
    // From a store that is not shown, the walk starts at -1 forwards, or at count backwards, so
    // the first step lands on the first or the last cell.
    long at = row != rows.end() ? long(row - rows.begin()) * kSlotsPerStore + from.slot
                                : (backwards ? count : -1);
    bool wrapped = false;
    // At most count steps, so each cell is tried once, and from itself comes last, with wrapped
    // set. With no rows, count is 0 and nothing is found, which also avoids the modulo by zero.
    for (long taken = 0; taken < count; ++taken) {
        at += backwards ? -1 : 1;
        if (at < 0 || at >= count) {
            // Adding count folds -1 to count-1 and count to 0.
            at = (at + count) % count;
            wrapped = true;
        }
        const Cell cell{rows[std::size_t(at / kSlotsPerStore)], int(at % kSlotsPerStore)};
        if (wanted(cell))
            return NextCell{cell, wrapped};
    }
    return std::nullopt;
}

} // namespace tablesession
