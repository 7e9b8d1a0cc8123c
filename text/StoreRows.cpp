/*
 * Checks one row's words for the text and CSV readers and writes into the TableText it was given:
 * store() and itemId() turn words into numbers, list() keeps each store's first row, and error()
 * counts every fault but keeps only the first ones.
 */
#include "text/StoreRows.h"

namespace text {

void StoreRows::error(int line, std::string_view atFault, std::string expected) {
    // Every error is counted; with kKeptErrors at 100, the 101st error is counted but not kept.
    if (++result_.errorCount <= kKeptErrors)
        result_.errors.push_back({line, std::string(atFault), std::move(expected)});
}

std::optional<int> StoreRows::store(int line, std::string_view word) {
    const auto store = parseDecimal(word, store::kLastStore);
    if (!store) {
        error(line, word, "a store number from 0 to 64");
        return std::nullopt;
    }
    if (*store > store::kLastStore) {
        error(line, word,
              "a store number from 0 to 64 (there is no store " + std::string(word) + ")");
        return std::nullopt;
    }
    return store;
}

std::optional<std::uint8_t> StoreRows::itemId(int line, std::string_view word, int slot) {
    const auto id = parseItemId(word);
    if (!id || *id > kLastItemId) {
        error(line, word,
              "an item id from 0 to 255 for slot " + std::to_string(store::slotNumber(slot)) +
                  " (" + std::string(kItemIdForms) + ")");
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*id);
}

void StoreRows::list(int line, std::string_view storeWord, const ListedStore& listed, bool good) {
    // Lines are 1-based, so 0 means not listed yet; a row with errors still marks its store, so a
    // later row of the same store is reported as a duplicate.
    int& listedOn = listedOn_[std::size_t(listed.store)];
    if (listedOn != 0) {
        error(line, storeWord,
              "each store at most once; store " + std::to_string(listed.store) +
                  " is listed on line " + std::to_string(listedOn) + " already");
        return;
    }
    listedOn = line;
    if (good)
        result_.stores.push_back(listed);
}

void StoreRows::requireAStore(int line, std::string expected) {
    if (result_.errorCount == 0 && result_.stores.empty())
        error(line < 1 ? 1 : line, "", std::move(expected));
}

} // namespace text
