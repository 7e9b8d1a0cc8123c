#pragma once
// Where the store table and the possession marker lie in a ROM image.
//
// Positions are 1-based (position 1 is the first byte of the file); the 0-based
// file offset of a position is the position minus 1.

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

namespace store {

using Position = std::int64_t;

inline constexpr int kStoreCount = 65;
inline constexpr int kFirstStore = 0;
inline constexpr int kLastStore = kStoreCount - 1;
inline constexpr int kSlotsPerStore = 7;
inline constexpr int kFirstSlot = 1;
inline constexpr int kLastSlot = kSlotsPerStore;
inline constexpr int kNoStore = -1;

// A store record: the item ids of slots 1 to 7.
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

// The position just before the table's first byte.
inline constexpr Position kTableBase = 1407161;
inline constexpr Position kTableFirst = kTableBase + 1;                           // 1407162
inline constexpr Position kTableLast = kTableBase + kStoreCount * kSlotsPerStore; // 1407616

inline constexpr std::array<Position, 3> kMarkerPositions = {66001, 66002, 66003};

constexpr bool isStoreNumber(int store) {
    return store >= kFirstStore && store <= kLastStore;
}
constexpr bool inTable(Position p) {
    return p >= kTableFirst && p <= kTableLast;
}

// The position just before store's first slot byte.
constexpr Position recordBase(int store) {
    return kTableBase + Position(store) * kSlotsPerStore;
}

// Position of slot (1..7) of store (0..64).
constexpr Position slotPosition(int store, int slot) {
    return recordBase(store) + slot;
}

// The positions above are those of an image with a 512-byte copier header in front
// of the game's data, as older dumps have. Most dumps have no header: the same game
// bytes lie 512 bytes earlier. An image's layout is told from its size when it is
// read; an image of neither layout's size, from where its internal header lies.
enum class Layout {
    CopierHeader,      // a multiple of 1024 bytes plus 512: the positions above
    NoHeader,          // a whole number of 32 KiB banks: every position 512 bytes earlier
    OtherSize,         // any other size: the positions above, as they stand
    OtherSizeNoHeader, // any other size, whose internal header lies where an image
                       // without a copier header has it: every position 512 bytes earlier
};

inline constexpr Position kCopierHeaderBytes = 512;
inline constexpr Position kHeaderedSizeUnit = 1024;
inline constexpr Position kBankBytes = 32768;

constexpr Layout layoutOfSize(Position size) {
    if (size % kHeaderedSizeUnit == kCopierHeaderBytes)
        return Layout::CopierHeader;
    if (size > 0 && size % kBankBytes == 0)
        return Layout::NoHeader;
    return Layout::OtherSize;
}

// How many bytes earlier than the positions above a layout holds the game's bytes.
constexpr Position layoutShift(Layout layout) {
    return layout == Layout::NoHeader || layout == Layout::OtherSizeNoHeader ? kCopierHeaderBytes
                                                                             : 0;
}

// The bytes of a copier header in front of an image of layout (0 when it has none).
constexpr Position headerBytes(Layout layout) {
    return layout == Layout::CopierHeader ? kCopierHeaderBytes : 0;
}

// The positions above, in an image of layout.
constexpr Position slotPosition(Layout layout, int store, int slot) {
    return slotPosition(store, slot) - layoutShift(layout);
}
constexpr Position tableFirst(Layout layout) {
    return kTableFirst - layoutShift(layout);
}
constexpr Position tableLast(Layout layout) {
    return kTableLast - layoutShift(layout);
}
constexpr Position markerFirst(Layout layout) {
    return kMarkerPositions.front() - layoutShift(layout);
}
constexpr bool inTable(Layout layout, Position p) {
    return p >= tableFirst(layout) && p <= tableLast(layout);
}
// The game's internal header holds its checksum's complement and its checksum, two
// 16-bit words, low byte first, that sum to 0xFFFF. In an image of neither layout's
// size, a valid pair where one layout puts it, and none where the other does, tells
// the layout.
inline constexpr Position kChecksumPair = 0x101DC + 1; // the complement's first byte
inline constexpr Position kChecksumPairBytes = 4;
inline constexpr unsigned kChecksumSum = 0xFFFF;
constexpr Position checksumPairFirst(Layout layout) {
    return kChecksumPair - layoutShift(layout);
}
// Whether four bytes, from the complement's first, are a valid pair.
constexpr bool isChecksumPair(std::span<const std::uint8_t> bytes) {
    const unsigned complement = bytes[0] | unsigned(bytes[1]) << 8;
    const unsigned checksum = bytes[2] | unsigned(bytes[3]) << 8;
    return complement + checksum == kChecksumSum;
}
// The layout of an image of size bytes, of which the places of the two layouts hold a
// valid checksum pair or not: its size's, else the one place's that holds one, else
// the positions above.
constexpr Layout layoutOf(Position size, bool pairWithHeader, bool pairWithoutHeader) {
    const Layout bySize = layoutOfSize(size);
    if (bySize != Layout::OtherSize)
        return bySize;
    return pairWithoutHeader && !pairWithHeader ? Layout::OtherSizeNoHeader : Layout::OtherSize;
}

// The shortest image of layout that holds the whole table.
constexpr Position minimumLength(Layout layout) {
    return tableLast(layout);
}
// Whether a file of size bytes holds the whole table where its layout puts it.
constexpr bool holdsTable(Position size) {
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

static_assert(slotPosition(0, 1) == 1407162);
static_assert(slotPosition(64, 7) == 1407616);
// An image's length must reach the table's last byte; the marker lies well before it.
static_assert(markerFirst(Layout::CopierHeader) + 2 < tableFirst(Layout::CopierHeader));
static_assert(layoutOfSize(4 * 1024 * 1024 + 512) == Layout::CopierHeader);
static_assert(layoutOfSize(3 * 1024 * 1024) == Layout::NoHeader);
static_assert(layoutOfSize(kTableLast) == Layout::OtherSize);
static_assert(slotPosition(Layout::NoHeader, 0, 1) == 0x1576B9 + 1);
static_assert(tableLast(Layout::NoHeader) == 0x15787F + 1);
static_assert(markerFirst(Layout::NoHeader) == 0xFFD0 + 1);
// The two layouts' tables never overlap, so a byte of either belongs to one alone.
static_assert(tableLast(Layout::NoHeader) < kTableFirst);
static_assert(checksumPairFirst(Layout::NoHeader) == 0xFFDC + 1);
// The two places of the checksum pair lie well before the table, and read in one.
static_assert(checksumPairFirst(Layout::CopierHeader) + kChecksumPairBytes < kTableFirst);
// The marker bytes follow one another, so that one read takes all three.
static_assert(kMarkerPositions[1] == kMarkerPositions[0] + 1 &&
              kMarkerPositions[2] == kMarkerPositions[1] + 1);

} // namespace store
