#include "patch/Crc32.h"

#include <array>

namespace patch {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u; // reflected
constexpr std::size_t kSlices = 8;

// tables[0][b] is the CRC of the byte b; tables[k][b] that of b followed by k zero
// bytes, so that eight bytes are taken in one step.
using Tables = std::array<std::array<std::uint32_t, 256>, kSlices>;

constexpr Tables makeTables() {
    Tables tables{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t crc = b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ kPolynomial : crc >> 1;
        tables[0][b] = crc;
    }
    for (std::size_t k = 1; k < kSlices; ++k)
        for (std::uint32_t b = 0; b < 256; ++b)
            tables[k][b] = (tables[k - 1][b] >> 8) ^ tables[0][tables[k - 1][b] & 0xFF];
    return tables;
}

constexpr Tables kTables = makeTables();

std::uint32_t loadLittleEndian(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// A 32 x 32 matrix over GF(2), a column a word: the action of appending zero bits
// on a CRC register.
using Matrix = std::array<std::uint32_t, 32>;

std::uint32_t times(const Matrix& matrix, std::uint32_t vector) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; vector != 0; vector >>= 1, ++i)
        if (vector & 1)
            sum ^= matrix[i];
    return sum;
}

Matrix squared(const Matrix& matrix) {
    Matrix square{};
    for (std::size_t i = 0; i < 32; ++i)
        square[i] = times(matrix, matrix[i]);
    return square;
}

} // namespace

std::uint32_t tableCrcOf(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
    crc = ~crc;
    for (; size >= kSlices; size -= kSlices, bytes += kSlices) {
        const std::uint32_t low = loadLittleEndian(bytes) ^ crc;
        const std::uint32_t high = loadLittleEndian(bytes + 4);
        crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^
              kTables[5][(low >> 16) & 0xFF] ^ kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^
              kTables[2][(high >> 8) & 0xFF] ^ kTables[1][(high >> 16) & 0xFF] ^
              kTables[0][high >> 24];
    }
    for (; size > 0; --size, ++bytes)
        crc = (crc >> 8) ^ kTables[0][(crc ^ *bytes) & 0xFF];
    return ~crc;
}

// The CRC of the first run's bytes followed by secondLength more is the first's
// register advanced over that many zero bytes, plus the second's: the advance is a
// linear map, applied by squaring the one-zero-bit map up to each bit of the length,
// as zlib's crc32_combine does.
std::uint32_t tableCrcCombined(std::uint32_t first, std::uint32_t second,
                               std::uint64_t secondLength) {
    if (secondLength == 0)
        return first;
    Matrix odd{}; // one zero bit
    odd[0] = kPolynomial;
    for (std::size_t i = 1; i < 32; ++i)
        odd[i] = std::uint32_t(1) << (i - 1);
    Matrix even = squared(odd); // two zero bits
    odd = squared(even);        // four
    do {
        even = squared(odd); // then 8, 32, 128, ... zero bits: the length's bits in bytes
        if (secondLength & 1)
            first = times(even, first);
        secondLength >>= 1;
        if (secondLength == 0)
            break;
        odd = squared(even);
        if (secondLength & 1)
            first = times(odd, first);
        secondLength >>= 1;
    } while (secondLength != 0);
    return first ^ second;
}

} // namespace patch
