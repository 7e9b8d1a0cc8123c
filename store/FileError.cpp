/*
 * Renders FileError's facts as the phrases messages use: a fixed name for each Failure, the
 * TooShort and InputIsOutput phrases, and offsets in decimal and hex. It also builds two errors:
 * one for a failed call, with strerror's text as the reason, and one for an output that is also an
 * input.
 */
#include "store/FileError.h"

#include <cstdio>
#include <cstring>

namespace store {

// Failures that differ only in which open, read or size check failed share one name. Refused
// leaves the switch and reaches the final return, as would any value outside the enum.
const char* FileError::failureName(Failure failure) noexcept {
    switch (failure) {
    case Failure::NoImageChosen:
        return "no ROM image is chosen";
    case Failure::Open:
    case Failure::OpenForReading:
    case Failure::OpenForReadingAndWriting:
        return "cannot open";
    case Failure::NotRegularFile:
        return "not a regular file";
    case Failure::TooShort:
        return "too short to be the ROM image";
    case Failure::Read:
    case Failure::ReadLength:
        return "cannot read";
    case Failure::Write:
        return "cannot write";
    case Failure::Flush:
        return "cannot flush";
    case Failure::Close:
        return "cannot close";
    case Failure::WriteOutsideTable:
        return "outside the store table";
    case Failure::Replaced:
        return "another file has taken its place";
    case Failure::ChangedLayoutSinceOpened:
    case Failure::ChangedLayoutSinceRead:
    case Failure::SizeChangedWhileOpen:
    case Failure::SizeChangedWhileSaved:
        return "changed size";
    case Failure::StoreChanged:
        return "store changed";
    case Failure::ReplacedWhileSaved:
        return "another file has taken its place while it was saved";
    case Failure::Lock:
        return "cannot lock";
    case Failure::InputIsOutput:
        return "input file is output file";
    case Failure::Refused:
        break;
    }
    return "refused";
}

std::string FileError::shortfall() const {
    // The headered positions are the ones every other size keeps, and the ones the
    // message has always named; a header-less image says which table it means.
    const std::string table = layout == Layout::NoHeader
                                  ? std::string("the store table of ") + layoutName(layout)
                                  : std::string("the store table");
    // The end given is minimumLength of the error's own layout, whichever wording the table gets.
    return "too short to be the ROM image: it holds " + std::to_string(length) + " bytes, and " +
           table + " ends at byte " + std::to_string(minimumLength(layout));
}

std::string FileError::sameFile() const {
    // Here reason is the input's name, not a cause; when it is empty, only the failure's name is
    // left.
    return std::string(failureName(Failure::InputIsOutput)) +
           (reason.empty() ? "" : " (it is also " + reason + ")");
}

FileError inputIsOutput(const std::string& output, const std::string& input) {
    // It is marked NothingWritten, so state() reports AsBefore; the input's name goes in reason.
    return FileError(Failure::InputIsOutput, output, input).nothingWritten();
}

std::string offsetText(std::uint64_t offset) {
    char hexadecimal[24];
    // 24 bytes hold "0x", the 16 hex digits of any 64-bit value and the terminator.
    std::snprintf(hexadecimal, sizeof hexadecimal, "0x%llX",
                  static_cast<unsigned long long>(offset));
    return std::to_string(offset) + " (" + hexadecimal + ")";
}

FileError callFailed(Failure failure, const std::string& file, int error) {
    return FileError(failure, file, std::strerror(error));
}

} // namespace store
