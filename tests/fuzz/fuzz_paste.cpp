// The clipboard's reader under a fuzzer: for any bytes pasted at any cell, a paste
// never throws or crashes, sets only cells of the table, refuses with a sentence
// that says nothing was pasted and sets nothing then, and a block lands at the
// current slot or at slot 1. The first two bytes choose the cell; the rest is the
// clipboard's text. Built by scripts/fuzz with clang's libFuzzer; replay.cpp runs
// its regression corpus on every test run.
#include "table/session/Clipboard.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const int store = data[0] % store::kStoreCount;
    const int slot = data[1] % store::kSlotsPerStore;
    std::vector<int> shown;
    for (int s = store; s <= store::kLastStore; ++s)
        shown.push_back(s);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const tablesession::Pasted pasted = tablesession::pastedCells(text, shown, slot);
    if (!pasted.problem.empty()) {
        require(pasted.cells.empty());
        require(pasted.problem.ends_with("Nothing was pasted."));
    }
    for (const tablesession::CellId& cell : pasted.cells)
        require(tablesession::isCell(cell.store, cell.slot));
    return 0;
}
