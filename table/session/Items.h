#pragma once
// Items, stores and the image's layout as the table shows them, and what a typed
// text names: the rules of the cell field, which a paste follows too.

#include "store/StoreTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tablesession {

// "Cookie (88)": an item as a cell shows it.
std::string cellText(std::uint8_t id);
// "12 Burglin Park Egg Stand": a store as its row's header shows it.
std::string storeText(int store);
// "With a 512-byte copier header": the layout as the status bar names it; an image of
// neither layout's size says where it was read.
std::string layoutText(store::Layout layout);

// What a typed text names: an item, or why it names none (a sentence).
struct ItemFound {
    std::optional<std::uint8_t> id;
    std::string problem;
};

// The item that typed names, in any case: an id (88, 0x58, $58), a cell's own text
// ("Cookie (88)"), an item's whole name (the first item of that name), or a part of
// a name that one item alone holds. Anything else names no item, and the problem
// says why: an id past 255, a part that several items hold, a name no item has.
ItemFound itemFor(std::string_view typed);

} // namespace tablesession
