// The table CRC-32 of our own, which the web page uses, against zlib's, which the
// programs use: every length around the eight-byte stride, every misaligned start,
// long runs, and the combination of two runs at lengths around zlib's own steps.
#include "patch/Crc32.h"

#include <doctest/doctest.h>
#include <random>
#include <vector>
#include <zlib.h>

using namespace patch;

namespace {

std::vector<std::uint8_t> randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes)
        byte = std::uint8_t(rng());
    return bytes;
}

std::uint32_t zlibCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
    return size == 0 ? crc : std::uint32_t(::crc32(crc, bytes, uInt(size)));
}

} // namespace

TEST_CASE("theTableCrcIsZlibs") {
    const std::vector<std::uint8_t> bytes = randomBytes((1 << 20) + 77, 1);
    // Lengths around the stride, from every start of an eight-byte word.
    for (std::size_t start = 0; start < 8; ++start)
        for (std::size_t size = 0; size <= 70; ++size) {
            INFO(start, " ", size);
            REQUIRE_EQ(tableCrcOf(0, bytes.data() + start, size),
                       zlibCrc(0, bytes.data() + start, size));
        }
    // Long runs, and a running CRC carried from one piece to the next.
    for (std::size_t size : {std::size_t(4096), std::size_t(65537), bytes.size()})
        REQUIRE_EQ(tableCrcOf(0, bytes.data(), size), zlibCrc(0, bytes.data(), size));
    const std::uint32_t first = tableCrcOf(kEmptyCrc, bytes.data(), 1001);
    REQUIRE_EQ(tableCrcOf(first, bytes.data() + 1001, 3003), zlibCrc(0, bytes.data(), 4004));
    // The well-known check value of "123456789".
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    REQUIRE_EQ(tableCrcOf(0, digits, sizeof digits), 0xCBF43926u);
    REQUIRE_EQ(crcOf(0, digits, sizeof digits), 0xCBF43926u);
}

TEST_CASE("theCombinationIsZlibs") {
    const std::vector<std::uint8_t> bytes = randomBytes((4 << 20) + 513, 2);
    for (std::size_t split : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8),
                              std::size_t(9), std::size_t(4096)})
        for (std::size_t second :
             {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(8), std::size_t(255),
              std::size_t(256), std::size_t(257), std::size_t(65536), bytes.size() - 9000}) {
            INFO(split, " ", second);
            const std::uint32_t a = zlibCrc(0, bytes.data(), split);
            const std::uint32_t b = zlibCrc(0, bytes.data() + split, second);
            const auto zlibs = std::uint32_t(::crc32_combine(a, b, z_off_t(second)));
            REQUIRE_EQ(tableCrcCombined(a, b, second), zlibs);
            REQUIRE_EQ(zlibs, zlibCrc(0, bytes.data(), split + second));
            REQUIRE_EQ(crcCombined(a, b, second), zlibs);
        }
}
