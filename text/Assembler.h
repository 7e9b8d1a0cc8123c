#pragma once
// The store table as a source file for an SNES assembler, in the syntax that most
// patch projects use: HiROM mapping, an org at the table's address in the game's
// memory map, and one db line per store, with a label and a comment that names the
// store and its items. Assembled onto the clean image, it writes the table.
//
//     hirom
//     org $D576B9
//     store_00: db $01,$0C,$17,$22,$2D,$38,$43 ; Onett Drugstore 1: Franklin badge, ...

#include "store/StoreTable.h"
#include "text/TableText.h"

#include <cstdint>
#include <string>

namespace text {

// HiROM maps the image without its copier header from bank $C0 upward: the byte at
// offset N of that image is at address kHiRomBase + N.
inline constexpr std::uint32_t kHiRomBase = 0xC00000;

// The table's address in the game's memory map.
constexpr std::uint32_t tableAddress() {
    return kHiRomBase + std::uint32_t(store::tableOffset(store::Layout::NoHeader));
}

// The address of a store's first slot.
constexpr std::uint32_t storeAddress(int store) {
    return tableAddress() + std::uint32_t(store * store::kSlotsPerStore);
}

// The whole table as assembler source.
std::string formatTableAsm(const store::Table& table);

// Some stores as assembler source: those that stores holds, each under an org of
// its own, so that the source writes no other store; header says what they are
// (a comment, its lines starting with "; ").
std::string formatStoresAsm(const Stores& stores, const std::string& header);

} // namespace text
