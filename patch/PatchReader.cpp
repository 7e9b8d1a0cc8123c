/*
 * Reads a patch only through take, which refuses any count beyond what remains before the limit
 * with a PatchError naming the record and what it needed. bigEndian and number are built on take,
 * so each byte they use is checked first.
 */
#include "patch/PatchReader.h"

namespace patch {

std::string_view PatchReader::take(std::size_t count, std::size_t recordAt, const char* what) {
    if (count > left())
        throw PatchError(recordAt, std::string("the patch is cut short: ") + what + " needs " +
                                       std::to_string(count) + " bytes, " + std::to_string(left()) +
                                       " remain");
    const std::string_view bytes = patch_.substr(at_, count);
    at_ += count;
    return bytes;
}

std::uint64_t PatchReader::bigEndian(std::size_t count, std::size_t recordAt, const char* what) {
    std::uint64_t value = 0;
    for (char c : take(count, recordAt, what))
        value = (value << 8) | std::uint8_t(c);
    return value;
}

std::uint64_t PatchReader::number(std::size_t recordAt, const char* what) {
    std::uint64_t value = 0, shift = 1;
    for (;;) {
        const std::uint8_t x = std::uint8_t(take(1, recordAt, what)[0]);
        value += (x & 0x7F) * shift;
        if (x & 0x80)
            return value;
        if (shift > (std::uint64_t(1) << 49))
            throw PatchError(recordAt, std::string(what) + " is too large a number");
        shift <<= 7;
        // Adding the new shift makes each further byte count one more, so no value has two
        // encodings: bytes 0x00 0x80 read 0, then add 128, then add 0 × 128, giving 128.
        value += shift;
    }
}

} // namespace patch
