#pragma once
// The checks that every form of the table's text makes of a row that lists a store
// (the text's lines and a spreadsheet's rows): the store's number, its item ids,
// each store listed once; and the errors they find, counted and the first kept.
// For the readers of those forms alone.

#include "text/TableText.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace text {

class StoreRows {
public:
    explicit StoreRows(TableText& result) : result_(result) { listedOn_.fill(0); }

    // Counts an error of line, and keeps it while fewer than kKeptErrors are kept.
    void error(int line, std::string_view atFault, std::string expected);

    // The store that word names, or nothing (the error noted).
    std::optional<int> store(int line, std::string_view word);
    // The item id that word gives for slot (0 to 6), or nothing (the error noted).
    std::optional<std::uint8_t> itemId(int line, std::string_view word, int slot);
    // Lists the store, unless a line listed it already (the error noted, at
    // storeWord); good: the row had no other error, so its ids are kept.
    void list(int line, std::string_view storeWord, const ListedStore& listed, bool good);
    // At the end of a reading without other errors: an error at line when no row
    // listed a store, for a table of nothing is no table to apply or compare.
    void requireAStore(int line, std::string expected);

private:
    TableText& result_;
    std::array<int, store::kStoreCount> listedOn_{}; // the line that listed each store, or 0
};

} // namespace text
