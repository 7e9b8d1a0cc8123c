// find IMAGE ITEM...: every slot that holds one of the items, as grep finds lines.
#include "cli/CommandTable.h"
#include "cli/Invocation.h"
#include "quoting/Quoting.h"

#include <array>

namespace cli {

namespace {

// The items an ITEM names, by the one rule of find (text::queryItems).
std::vector<std::uint8_t> itemsOf(Invocation& invocation, const std::string& item) {
    // Refused before any query, since an empty part of a name would match every item.
    if (item.empty())
        refuseUsage("an empty ITEM would match every item; give an id or a part of a name");
    const text::ItemQuery query = text::queryItems(item);
    // A number beyond the last id is a usage error, not just an item with no match.
    if (query.kind == text::ItemQuery::Kind::PastLastId)
        refuseUsage(quoting::quotedForTerminal(item) + ": there is no item " +
                    quoting::escaped(item) + "; ids run from 0 to 255");
    // An ITEM that matches no name is only reported; the run goes on with the other items.
    if (query.items.empty())
        invocation.say(quoting::quotedForTerminal(item) + ": no item's name holds it");
    return query.items;
}

} // namespace

int runFind(Invocation& invocation, const Arguments& arguments) {
    const std::vector<std::string>& operands = arguments.operands;
    expectOperands(operands, 2, std::size_t(-1));
    // Indexed by item id: 256 entries cover every uint8_t value. An id named by several ITEMs is
    // simply marked again.
    std::array<bool, 256> wanted{};
    // Starts at 1 because operands[0] is the image. Every ITEM is checked before the image is
    // read, so a usage error refuses before any file is opened.
    for (std::size_t i = 1; i < operands.size(); ++i)
        for (std::uint8_t id : itemsOf(invocation, operands[i]))
            wanted[id] = true;
    const text::Stores stores = invocation.storesOf(
        operands[0], invocation.read(operands[0], kAcceptsImage | kAcceptsText));
    bool found = false;
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s) {
        // Stores a text does not list are empty and are skipped.
        if (!stores[std::size_t(s)])
            continue;
        const store::Record& record = *stores[std::size_t(s)];
        for (int slot = 0; slot < store::kSlotsPerStore; ++slot) {
            const std::uint8_t id = record[std::size_t(slot)];
            if (!wanted[id])
                continue;
            invocation.out().put(text::describeSlot(s, slot, id) + "\n");
            found = true;
        }
    }
    // kNotFound has the same value as kDifferent, 1.
    return found ? kSuccess : kNotFound;
}

} // namespace cli
