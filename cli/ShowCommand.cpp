// show IMAGE [STORE]: the image's layout, then stores as tables of slot, id and name.
#include "catalog/StoreCatalog.h"
#include "cli/CommandTable.h"
#include "cli/Invocation.h"
#include "quoting/Quoting.h"

#include <cstdio>

namespace cli {

namespace {

// The layout as show's first line names it.
const char* layoutLine(store::Layout layout) {
    // OtherSize breaks to the line after the switch, so it gets the final string.
    switch (layout) {
    case store::Layout::CopierHeader:
        return "512-byte copier header";
    case store::Layout::NoHeader:
        return "no copier header";
    case store::Layout::OtherSizeNoHeader:
        return "a size of neither layout, read as without a copier header (where its internal "
               "header lies)";
    case store::Layout::OtherSize:
        break;
    }
    return "a size of neither layout, read as with a 512-byte copier header";
}

} // namespace

int runShow(Invocation& invocation, const Arguments& arguments) {
    const std::vector<std::string>& operands = arguments.operands;
    expectOperands(operands, 1, 2);
    int first = store::kFirstStore, last = store::kLastStore;
    if (operands.size() == 2) {
        // The parsed number is bounded, and one above the last store is also refused.
        const auto number = text::parseDecimal(operands[1], store::kLastStore);
        if (!number || *number > store::kLastStore)
            refuseUsage(quoting::quotedForTerminal(operands[1]) +
                        ": expected a store number from 0 to 64");
        // With a STORE operand, only that one store is shown.
        first = last = *number;
    }
    // Reading records the image as an input, which the check on the next lines relies on.
    const store::ImageTable image = invocation.read(operands[0], kAcceptsImage).image;
    const store::Table& table = image.table;
    // The check runs before the first put, so an input is never written over.
    invocation.checkStandardOutputIsNoInput();
    CheckedWriter& out = invocation.out();
    out.put(std::string("image: ") + layoutLine(image.layout) + "\n\n");
    for (int s = first; s <= last; ++s) {
        out.put("store " + std::to_string(s) + "  " + std::string(catalog::kStoreNames[s]) +
                "\n  slot   id  item\n");
        for (int k = 0; k < store::kSlotsPerStore; ++k) {
            char line[32];
            // slotNumber(k) gives the slot's shown number; the item's name is appended after the
            // padded fields.
            std::snprintf(line, sizeof line, "  %4d  %3d  ", store::slotNumber(k), table[s][k]);
            out.put(line + text::itemName(table[s][k]) + "\n");
        }
        // A blank line separates stores, with none after the last.
        if (s != last)
            out.put("\n");
    }
    return kSuccess;
}

} // namespace cli
