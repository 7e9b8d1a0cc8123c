/*
 * Sends crcOf and crcCombined to the table CRC when QSE_TABLE_CRC is defined, and to zlib's crc32
 * and crc32_combine otherwise, so that callers see one CRC-32 either way.
 */
#include "patch/Crc32.h"

#ifdef QSE_TABLE_CRC
namespace patch {

std::uint32_t crcOf(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
    return tableCrcOf(crc, bytes, size);
}

std::uint32_t crcCombined(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
    return tableCrcCombined(first, second, secondLength);
}

} // namespace patch
#else
#include <limits>
#include <zlib.h>

namespace patch {

// zlib's crc32 takes a length of uInt: a larger run goes in pieces.
std::uint32_t crcOf(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t kLargestPiece = std::numeric_limits<uInt>::max();
    // Each pass continues from the crc so far. A run one byte longer than uInt's largest value
    // goes as one full piece and then a single byte.
    while (size > 0) {
        const std::size_t piece = size < kLargestPiece ? size : kLargestPiece;
        crc = std::uint32_t(::crc32(crc, bytes, uInt(piece)));
        bytes += piece;
        size -= piece;
    }
    return crc;
}

std::uint32_t crcCombined(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
    // crc32_combine needs only the two CRCs and the second run's length, not its bytes.
    return std::uint32_t(::crc32_combine(first, second, z_off_t(secondLength)));
}

} // namespace patch
#endif
