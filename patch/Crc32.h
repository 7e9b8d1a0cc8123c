#pragma once
// The CRC-32 of patches and images (the one of zlib, gzip and PNG: reflected, the
// polynomial 0xEDB88320), behind one seam: zlib's natively, where it is the fastest;
// the table CRC of TableCrc32 in the web page, where zlib is not to be had.

#include <cstddef>
#include <cstdint>

namespace patch {

// The CRC-32 of an empty run of bytes.
inline constexpr std::uint32_t kEmptyCrc = 0;

// The CRC-32 of crc's bytes followed by size bytes from bytes.
std::uint32_t crcOf(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size);
// The CRC-32 of two runs, one after the other, from the CRC-32 of each and the
// second's length.
std::uint32_t crcCombined(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);

// The table CRC-32, a byte at a time eight at once (slicing by eight), and its
// combination; what crcOf and crcCombined are where zlib is not used. Tested against
// zlib natively.
std::uint32_t tableCrcOf(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size);
std::uint32_t tableCrcCombined(std::uint32_t first, std::uint32_t second,
                               std::uint64_t secondLength);

} // namespace patch
