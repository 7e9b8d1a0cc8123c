#pragma once
// Where the store table and the possession marker lie in a ROM image.
//
// Offsets count from 0, the first byte of the file, as hex editors and patches
// count them; a range of bytes is [offset, end). Stores count from 0 to 64 and
// slots from 0 to 6; a slot is numbered 1 to 7 only where a person reads it.

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace store {

using Offset = std::int64_t;

inline constexpr int kStoreCount = 65;
inline constexpr int kFirstStore = 0;
inline constexpr int kLastStore = kStoreCount - 1;
inline constexpr int kSlotsPerStore = 7;
inline constexpr int kNoStore = -1;

// A slot as people number it, in messages, headers, the texts' comments, the
// editor's fields (Text1 to Text7) and the cells' labels: 1 to 7 for slots 0 to 6.
constexpr int slotNumber(int slot) {
    return slot + 1;
}

// A store record: the item ids of its seven slots.
using Record = std::array<std::uint8_t, kSlotsPerStore>;

// The whole store table, and the same as the bytes it is stored as.
using Table = std::array<Record, kStoreCount>;
inline constexpr std::size_t kTableBytes = std::size_t(kStoreCount) * kSlotsPerStore;
using TableBytes = std::array<std::uint8_t, kTableBytes>;

// The table held in the table's bytes (kTableBytes of them, from its first byte),
// and the other way round.
inline Table tableFromBytes(std::span<const std::uint8_t> bytes) {
    Table table{};
    for (int s = kFirstStore; s <= kLastStore; ++s)
        std::memcpy(table[s].data(), bytes.data() + std::size_t(s) * kSlotsPerStore,
                    kSlotsPerStore);
    return table;
}
inline TableBytes bytesOfTable(const Table& table) {
    TableBytes bytes{};
    for (int s = kFirstStore; s <= kLastStore; ++s)
        std::memcpy(bytes.data() + std::size_t(s) * kSlotsPerStore, table[s].data(),
                    kSlotsPerStore);
    return bytes;
}

// The table's first byte (0x1578B9), and the offset just past its last.
inline constexpr Offset kTableOffset = 1407161;
inline constexpr Offset kTableEnd = kTableOffset + Offset(kTableBytes); // 1407616

// The possession marker: three bytes, from 0x101D0.
inline constexpr Offset kMarkerOffset = 66000;
inline constexpr std::size_t kMarkerBytes = 3;

constexpr bool isStoreNumber(int store) {
    return store >= kFirstStore && store <= kLastStore;
}
constexpr bool isSlot(int slot) {
    return slot >= 0 && slot < kSlotsPerStore;
}
constexpr bool inTable(Offset offset) {
    return offset >= kTableOffset && offset < kTableEnd;
}

// The offset of store's record (its first slot's byte).
constexpr Offset recordOffset(int store) {
    return kTableOffset + Offset(store) * kSlotsPerStore;
}

// The offset of slot (0 to 6) of store (0 to 64).
constexpr Offset slotOffset(int store, int slot) {
    return recordOffset(store) + slot;
}

// The offsets above are those of an image with a 512-byte copier header in front
// of the game's data, as older dumps have. Most dumps have no header: the same game
// bytes lie 512 bytes earlier. An image's layout is told from its size when it is
// read; an image of neither layout's size, from where its internal header lies.
enum class Layout {
    CopierHeader,      // a multiple of 1024 bytes plus 512: the offsets above
    NoHeader,          // a whole number of 32 KiB banks: every offset 512 bytes earlier
    OtherSize,         // any other size: the offsets above, as they stand
    OtherSizeNoHeader, // any other size, whose internal header lies where an image
                       // without a copier header has it: every offset 512 bytes earlier
};

inline constexpr Offset kCopierHeaderBytes = 512;
inline constexpr Offset kHeaderedSizeUnit = 1024;
inline constexpr Offset kBankBytes = 32768;

constexpr Layout layoutOfSize(Offset size) {
    if (size % kHeaderedSizeUnit == kCopierHeaderBytes)
        return Layout::CopierHeader;
    if (size > 0 && size % kBankBytes == 0)
        return Layout::NoHeader;
    return Layout::OtherSize;
}

// How many bytes earlier than the offsets above a layout holds the game's bytes.
constexpr Offset layoutShift(Layout layout) {
    return layout == Layout::NoHeader || layout == Layout::OtherSizeNoHeader ? kCopierHeaderBytes
                                                                             : 0;
}

// The bytes of a copier header in front of an image of layout (0 when it has none).
constexpr Offset headerBytes(Layout layout) {
    return layout == Layout::CopierHeader ? kCopierHeaderBytes : 0;
}

// The offsets above, in an image of layout.
constexpr Offset slotOffset(Layout layout, int store, int slot) {
    return slotOffset(store, slot) - layoutShift(layout);
}
constexpr Offset recordOffset(Layout layout, int store) {
    return recordOffset(store) - layoutShift(layout);
}
constexpr Offset tableOffset(Layout layout) {
    return kTableOffset - layoutShift(layout);
}
constexpr Offset tableEnd(Layout layout) {
    return kTableEnd - layoutShift(layout);
}
constexpr Offset markerOffset(Layout layout) {
    return kMarkerOffset - layoutShift(layout);
}
constexpr bool inTable(Layout layout, Offset offset) {
    return offset >= tableOffset(layout) && offset < tableEnd(layout);
}
// The game's internal header holds its checksum's complement and its checksum, two
// 16-bit words, low byte first, that sum to 0xFFFF. In an image of neither layout's
// size, a valid pair where one layout puts it, and none where the other does, tells
// the layout.
inline constexpr Offset kChecksumPairOffset = 0x101DC; // the complement's first byte
inline constexpr Offset kChecksumPairBytes = 4;
inline constexpr unsigned kChecksumSum = 0xFFFF;
constexpr Offset checksumPairOffset(Layout layout) {
    return kChecksumPairOffset - layoutShift(layout);
}
// Whether four bytes, from the complement's first, are a valid pair.
constexpr bool isChecksumPair(std::span<const std::uint8_t> bytes) {
    const unsigned complement = bytes[0] | unsigned(bytes[1]) << 8;
    const unsigned checksum = bytes[2] | unsigned(bytes[3]) << 8;
    return complement + checksum == kChecksumSum;
}
// The layout of an image of size bytes, of which the places of the two layouts hold a
// valid checksum pair or not: its size's, else the one place's that holds one, else
// the offsets above.
constexpr Layout layoutOf(Offset size, bool pairWithHeader, bool pairWithoutHeader) {
    const Layout bySize = layoutOfSize(size);
    if (bySize != Layout::OtherSize)
        return bySize;
    return pairWithoutHeader && !pairWithHeader ? Layout::OtherSizeNoHeader : Layout::OtherSize;
}

// The shortest image of layout that holds the whole table.
constexpr Offset minimumLength(Layout layout) {
    return tableEnd(layout);
}
// Whether a file of size bytes holds the whole table where its layout puts it.
constexpr bool holdsTable(Offset size) {
    return size >= minimumLength(layoutOfSize(size));
}

// The layout's name as messages give it: "an image with a 512-byte copier header".
constexpr const char* layoutName(Layout layout) {
    switch (layout) {
    case Layout::CopierHeader:
        return "an image with a 512-byte copier header";
    case Layout::NoHeader:
        return "an image without a copier header";
    case Layout::OtherSizeNoHeader:
        return "an image of neither layout's size, read as one without a copier header";
    case Layout::OtherSize:
        break;
    }
    return "an image of neither layout's size";
}

static_assert(kTableOffset == 0x1578B9 && kTableEnd == 0x157A7F + 1);
static_assert(slotOffset(64, kSlotsPerStore - 1) == kTableEnd - 1);
// An image's length must reach the table's end; the marker lies well before it.
static_assert(markerOffset(Layout::CopierHeader) + Offset(kMarkerBytes) <
              tableOffset(Layout::CopierHeader));
static_assert(layoutOfSize(4 * 1024 * 1024 + 512) == Layout::CopierHeader);
static_assert(layoutOfSize(3 * 1024 * 1024) == Layout::NoHeader);
static_assert(layoutOfSize(kTableEnd) == Layout::OtherSize);
static_assert(slotOffset(Layout::NoHeader, 0, 0) == 0x1576B9);
static_assert(tableEnd(Layout::NoHeader) == 0x15787F + 1);
static_assert(markerOffset(Layout::NoHeader) == 0xFFD0);
// The two layouts' tables never overlap, so a byte of either belongs to one alone.
static_assert(tableEnd(Layout::NoHeader) <= kTableOffset);
static_assert(checksumPairOffset(Layout::NoHeader) == 0xFFDC);
// The two places of the checksum pair lie well before the table, and read in one.
static_assert(checksumPairOffset(Layout::CopierHeader) + kChecksumPairBytes < kTableOffset);

} // namespace store
