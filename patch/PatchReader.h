#pragma once
// Reading a patch as untrusted input: every read checked against what remains
// before a limit, big-endian numbers (IPS) and BPS's numbers; and the refusal of a
// patch, which says where in it the fault lies.

#include "store/FileError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace patch {

using store::offsetText;

// A patch's refusal: where in the patch (the byte offset of the record or action
// at fault) and what was expected. The file it names is the patch, or the clean image
// a patch is made from; its reader leaves it empty, for whoever knows the name.
class PatchError : public store::FileError {
public:
    PatchError(std::size_t offset, const std::string& problem)
        : FileError(store::Failure::Refused, {},
                    "byte " + offsetText(offset) + " of the patch: " + problem),
          offset(offset) {}
    explicit PatchError(const std::string& problem)
        : FileError(store::Failure::Refused, {}, problem), offset(0) {}
    std::size_t offset;
};

// Reads a patch from start up to limit; a read past the limit is refused as a patch
// cut short, naming the record or action (recordAt) and what it needed.
class PatchReader {
public:
    PatchReader(std::string_view patch, std::size_t start, std::size_t limit)
        : patch_(patch), at_(start), limit_(limit) {}
    std::size_t at() const { return at_; }
    std::size_t left() const { return limit_ - at_; }
    bool atEnd() const { return at_ == limit_; }

    std::string_view take(std::size_t count, std::size_t recordAt, const char* what);
    std::uint64_t bigEndian(std::size_t count, std::size_t recordAt, const char* what);
    // A BPS number: seven bits a byte, the last byte's top bit set, each further byte
    // counting one more than it would. Refused past 2^56, far beyond any image.
    std::uint64_t number(std::size_t recordAt, const char* what);

private:
    std::string_view patch_;
    std::size_t at_;
    std::size_t limit_;
};

} // namespace patch
