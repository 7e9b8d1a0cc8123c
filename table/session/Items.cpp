/*
 * Gives the texts the table shows for items, stores and the image's layout, and resolves a typed
 * text to one item id. itemFor tries, in order, a numeric id, then an exact match with each id's
 * cell text or item name, then a part of a name that exactly one item holds. Each failure gives a
 * sentence instead of an id.
 */
#include "table/session/Items.h"

#include "catalog/StoreCatalog.h"
#include "quoting/Quoting.h"
#include "text/TableText.h"
#include "text/Words.h"

#include <vector>

namespace tablesession {

namespace {

// How many of the items that a part names a problem lists.
constexpr std::size_t kItemsListed = 4;

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameInAnyCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i]))
            return false;
    return true;
}

} // namespace

std::string layoutText(store::Layout layout) {
    switch (layout) {
    // OtherSize and any unnamed value fall through to the text after the switch.
    case store::Layout::CopierHeader:
        return "With a 512-byte copier header";
    case store::Layout::NoHeader:
        return "Without a copier header";
    case store::Layout::OtherSizeNoHeader:
        return "Of neither layout's size: read as without a copier header, where its internal "
               "header lies";
    case store::Layout::OtherSize:
        break;
    }
    return "Of neither layout's size: read as with a 512-byte copier header";
}

std::string cellText(std::uint8_t id) {
    return text::itemWithId(id);
}

std::string storeText(int store) {
    return std::to_string(store) + " " + std::string(catalog::kStoreNames[std::size_t(store)]);
}

ItemFound itemFor(std::string_view typed) {
    const std::string_view text = text::trimmed(typed);
    // Quoted once, and cut for the window, for whichever message needs it.
    const std::string quoted = quoting::quotedForWindow(text, quoting::Length::Cut);
    if (text.empty())
        return {std::nullopt, "Type an item's name or its id (0 to 255)."};
    // An id is tried before any name, so text that parses as an id never matches a name.
    if (const auto id = text::parseItemId(text)) {
        if (*id <= text::kLastItemId)
            return {std::uint8_t(*id), {}};
        return {std::nullopt, "There is no item " + quoted +
                                  ": item ids go from 0 to 255 (decimal, 0x58 or $58)."};
    }
    // Ids are scanned from 0 up, so when several items share a name, the lowest id wins.
    for (int id = 0; id <= text::kLastItemId; ++id)
        if (sameInAnyCase(text, cellText(std::uint8_t(id))) ||
            sameInAnyCase(text, text::itemName(std::uint8_t(id))))
            return {std::uint8_t(id), {}};
    const std::vector<std::uint8_t> holding = text::itemsNamed(text);
    // A part of a name picks an item only when exactly one item holds it.
    if (holding.size() == 1)
        return {holding.front(), {}};
    if (holding.empty())
        return {std::nullopt, "No item's name holds " + quoted + "."};
    std::string listed;
    // At most four items are named: six holders show four, then ", ...".
    for (std::size_t i = 0; i < holding.size() && i < kItemsListed; ++i)
        listed += (i == 0 ? "" : ", ") + cellText(holding[i]);
    if (holding.size() > kItemsListed)
        listed += ", ...";
    return {std::nullopt, std::to_string(holding.size()) + " items' names hold " + quoted + " (" +
                              listed + "): type more of the name, or the id."};
}

} // namespace tablesession
