#include "operands/Inputs.h"

#include "patch/Patches.h"
#include "store/FileError.h"
#include "text/NotText.h"
#include "text/TableText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <optional>

namespace operands {

using store::callFailed;
using store::Failure;
using store::FileError;
using store::FileOps;
using store::retryInterrupted;

namespace {

constexpr std::size_t kPiece = std::size_t(64) << 10;
constexpr std::size_t kFirstPiece = std::size_t(4) << 10;

// A text or a patch is read whole; a stream is read no further than the larger of
// the two limits, and a byte more to tell that it is larger.
constexpr std::size_t kLargestRead = std::max(kLargestText, patch::kLargestPatch);

std::size_t largestOf(InputKind kind) {
    return kind == InputKind::Text ? kLargestText : patch::kLargestPatch;
}

FileError refusal(const std::string& name, const std::string& detail) {
    return FileError(Failure::Refused, name, detail);
}

FileError tooLarge(const std::string& name, InputKind kind) {
    return refusal(name, std::string("too large to be ") +
                             (kind == InputKind::Text ? "a store table text" : "a patch") +
                             " (more than " + std::to_string(largestOf(kind) >> 20) + " MiB)");
}

// What the first bytes of an operand tell, as far as they go.
struct FirstBytes {
    std::optional<patch::Format> format;   // a patch's magic bytes
    std::optional<text::SourceKind> sniff; // text or not, once decided
};

// The kind of an operand from its first bytes and its size (more than the largest
// text when only that is known), among the kinds it accepts where the bytes leave a
// choice.
InputKind kindOf(const FirstBytes& first, std::uint64_t size, unsigned accepts) {
    const bool image = accepts & kAcceptsImage;
    // Where an image is accepted, anything long enough to hold a table may be one.
    if (first.format && !(image && store::holdsTable(store::Offset(size))))
        return *first.format == patch::Format::Ips ? InputKind::IpsPatch : InputKind::BpsPatch;
    if (first.sniff == text::SourceKind::Text &&
        !(image && !(accepts & kAcceptsText) && store::holdsTable(store::Offset(size))))
        return InputKind::Text;
    if (image || store::holdsTable(store::Offset(size)) || size > kLargestRead)
        return InputKind::Image;
    return InputKind::Text; // read as a text, whose errors then say what is wrong
}

// A patch cut short inside its magic bytes ("PAT", or an empty file named .ips or
// .bps) is named as the patch it was, not read as a bad text. whole: all its bytes.
void refuseCutPatch(const std::string& name, std::string_view whole) {
    std::optional<patch::Format> format = patch::cutFormatOf(whole);
    if (!format && whole.empty()) {
        const std::string extension = extensionOf(name);
        if (extension == "ips")
            format = patch::Format::Ips;
        else if (extension == "bps")
            format = patch::Format::Bps;
    }
    if (format)
        throw refusal(name, std::string("is ") +
                                kindName(*format == patch::Format::Ips ? InputKind::IpsPatch
                                                                       : InputKind::BpsPatch) +
                                " cut short: it holds " + std::to_string(whole.size()) +
                                " bytes, not even its header");
}

void refuseUnaccepted(const std::string& name, InputKind kind, unsigned accepts) {
    const bool accepted = kind == InputKind::Text    ? (accepts & kAcceptsText)
                          : kind == InputKind::Image ? (accepts & kAcceptsImage)
                                                     : (accepts & kAcceptsPatch);
    if (accepted)
        return;
    std::string wanted;
    if (accepts & kAcceptsImage)
        wanted = "a ROM image";
    if (accepts & kAcceptsText)
        wanted += wanted.empty() ? "a store table text" : " or a store table text";
    if (accepts & kAcceptsPatch)
        wanted += wanted.empty() ? "a patch" : " or a patch";
    std::string hint;
    if (accepts & kForWindow)
        hint.clear();
    else if (kind == InputKind::Image && !(accepts & kAcceptsImage))
        hint = " (load takes the image first: load IMAGE FILE)";
    else if (kind != InputKind::Image && kind != InputKind::Text)
        hint = " ('load IMAGE PATCH --dry-run' shows what a patch changes)";
    throw refusal(name, std::string("is ") + kindName(kind) + ", not " + wanted + hint);
}

// Reads count bytes at offset (by position) or, without one, from the stream, until
// the end; gives how many.
std::size_t readUpTo(FileOps& ops, const std::string& name, int fd, char* buffer, std::size_t count,
                     std::optional<off_t> offset) {
    const store::FullRead read = store::fullRead(ops, fd, buffer, count, offset);
    if (read.error != 0)
        throw callFailed(Failure::Read, name, read.error);
    return read.count;
}

// Tells the kind of an operand from its bytes, fed piece by piece from its start:
// keeps the few bytes that magic numbers need, and the first few hundred, which tell
// a file that is plainly no text; none else.
class KindSniffer {
public:
    // Feeds the next bytes; true once nothing more is needed.
    bool feed(std::string_view bytes) {
        start_.append(bytes.substr(0, kStartBytes - std::min(start_.size(), kStartBytes)));
        if (!first_.sniff)
            first_.sniff = sniffer_.feed(bytes);
        return first_.sniff.has_value() && start_.size() >= kMagicBytes;
    }
    // The first bytes, as many as magic numbers need.
    std::string_view head() const {
        return std::string_view(start_).substr(0, std::min(start_.size(), kMagicBytes));
    }
    // The first bytes, as many as were kept.
    const std::string& start() const { return start_; }
    FirstBytes finish() {
        if (!first_.sniff)
            first_.sniff = sniffer_.finish();
        first_.format = patch::formatOf(head());
        return first_;
    }

private:
    static constexpr std::size_t kMagicBytes = 5; // "PATCH"
    static constexpr std::size_t kStartBytes = 512;
    std::string start_;
    text::SourceSniffer sniffer_;
    FirstBytes first_;
};

// Where a text is accepted, an operand that is neither a text nor a patch nor long
// enough to be an image, but plainly something else, is refused as what it is.
void refuseNotText(const std::string& name, const KindSniffer& sniffer, const FirstBytes& first,
                   std::uint64_t size, unsigned accepts) {
    if (!(accepts & kAcceptsText) || first.format || first.sniff == text::SourceKind::Text ||
        store::holdsTable(store::Offset(size)))
        return;
    if (const auto what = text::notATextBut(sniffer.start()))
        throw refusal(name, *what);
}

// Reads a text or a patch of size bytes (known) by position; a file that has
// since grown shorter is what is there.
std::string readWhole(FileOps& ops, const std::string& name, int fd, std::size_t size) {
    std::string bytes(size, '\0');
    bytes.resize(readUpTo(ops, name, fd, bytes.data(), bytes.size(), 0));
    return bytes;
}

// A regular file: its kind from its first bytes, read piece by piece, and its size.
Input readRegular(FileOps& ops, const std::string& name, int fd, const store::FileStatus& status,
                  unsigned accepts) {
    const std::uint64_t size = std::uint64_t(status.size);
    KindSniffer sniffer;
    std::string piece(kPiece, '\0');
    // An image tells itself in its first bytes: a small first read, larger ones after
    // for a text whose format line follows many comment lines.
    std::size_t want = kFirstPiece;
    for (std::uint64_t offset = 0; offset < size && offset <= kLargestRead; want = kPiece) {
        const std::size_t got = readUpTo(ops, name, fd, piece.data(), want, off_t(offset));
        if (got == 0 || sniffer.feed(std::string_view(piece.data(), got)) || got < want)
            break;
        offset += got;
    }
    if (size == sniffer.head().size()) // all of it, a few bytes at most
        refuseCutPatch(name, sniffer.head());
    Input input;
    const FirstBytes first = sniffer.finish();
    refuseNotText(name, sniffer, first, size, accepts);
    input.kind = kindOf(first, size, accepts);
    refuseUnaccepted(name, input.kind, accepts);
    if (input.kind == InputKind::Image) {
        input.image = store::readImageTable(ops, name, fd, status);
        return input;
    }
    if (size > largestOf(input.kind))
        throw tooLarge(name, input.kind);
    input.bytes = readWhole(ops, name, fd, std::size_t(size));
    return input;
}

// A pipe, a device, a terminal: read once from its start. An image is handed to
// the image reader as soon as its kind is clear; anything else is read up to the
// largest text or patch, and a byte more to tell that it is larger.
Input readStream(FileOps& ops, const std::string& name, int fd, const store::FileStatus& status,
                 unsigned accepts) {
    KindSniffer sniffer;
    std::string bytes;
    bool decided = false, ended = false;
    while (bytes.size() <= kLargestRead) {
        const std::size_t before = bytes.size();
        const std::size_t want = std::min(kPiece, kLargestRead + 1 - before);
        if (bytes.capacity() < before + want)
            bytes.reserve(
                std::min(kLargestRead + 1, std::max(2 * bytes.capacity(), before + want)));
        bytes.resize(before + want);
        const std::size_t got = readUpTo(ops, name, fd, bytes.data() + before, want, std::nullopt);
        bytes.resize(before + got);
        // Fewer than asked: the stream has ended (a terminal is not read past it).
        ended = got < want;
        if (!decided && got != 0)
            decided = sniffer.feed(std::string_view(bytes.data() + before, got));
        if (ended)
            break;
        // Plainly an image where one is wanted: no need to hold more of it.
        if (decided && (accepts & kAcceptsImage)) {
            const FirstBytes first = sniffer.finish();
            if (!first.format && first.sniff == text::SourceKind::Image)
                break;
        }
    }
    const std::uint64_t size = ended ? bytes.size() : kLargestRead + 1;
    if (ended)
        refuseCutPatch(name, bytes);
    Input input;
    const FirstBytes first = sniffer.finish();
    refuseNotText(name, sniffer, first, size, accepts);
    // An image whose end is not yet read may be long enough for its table.
    input.kind = ended ? kindOf(first, size, accepts)
                       : ((accepts & kAcceptsImage) && !first.format &&
                                  first.sniff == text::SourceKind::Image
                              ? InputKind::Image
                              : kindOf(first, size, accepts));
    refuseUnaccepted(name, input.kind, accepts);
    if (input.kind == InputKind::Image) {
        input.image = store::readImageTable(ops, name, fd, status, bytes);
        return input;
    }
    if (!ended || bytes.size() > largestOf(input.kind))
        throw tooLarge(name, input.kind);
    input.bytes = std::move(bytes);
    return input;
}

} // namespace

store::ImageTable imageOfBytes(const std::string& name, std::span<const std::uint8_t> bytes) {
    store::ImageTable image;
    if (bytes.size() > std::size_t(store::kLargestImage))
        throw refusal(name, "more than " + std::to_string(store::kLargestImage >> 20) +
                                " MiB, larger than any ROM image");
    image.length = store::Offset(bytes.size());
    image.layout = store::layoutHoldingTable(name, image.length,
                                             store::layoutOfImageStart(bytes, image.length));
    image.table =
        store::tableFromBytes(bytes.subspan(std::size_t(store::tableOffset(image.layout))));
    return image;
}

std::size_t mostBytesRead(unsigned accepts) {
    return (accepts & kAcceptsImage ? std::size_t(store::kLargestImage) : kLargestRead) + 1;
}

Input inputOfBytes(const std::string& name, std::string_view bytes, unsigned accepts) {
    KindSniffer sniffer;
    sniffer.feed(bytes);
    if (bytes.size() == sniffer.head().size()) // all of it, a few bytes at most
        refuseCutPatch(name, sniffer.head());
    const FirstBytes first = sniffer.finish();
    refuseNotText(name, sniffer, first, bytes.size(), accepts);
    Input input;
    input.kind = kindOf(first, bytes.size(), accepts);
    refuseUnaccepted(name, input.kind, accepts);
    if (input.kind == InputKind::Image) {
        input.image = imageOfBytes(
            name, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        return input;
    }
    if (bytes.size() > largestOf(input.kind))
        throw tooLarge(name, input.kind);
    input.bytes = std::string(bytes);
    return input;
}

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.find_last_of("./");
    std::string extension =
        dot != std::string::npos && name[dot] == '.' ? name.substr(dot + 1) : std::string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

const char* kindName(InputKind kind) {
    switch (kind) {
    case InputKind::Text:
        return "a store table text";
    case InputKind::IpsPatch:
        return "an IPS patch";
    case InputKind::BpsPatch:
        return "a BPS patch";
    case InputKind::Image:
        break;
    }
    return "a ROM image";
}

const char* fileKindName(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO (a named pipe)";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "no regular file";
}

Input readInput(FileOps& ops, const std::string& name, int input, unsigned accepts) {
    const bool standardInput = name == kStandardStream && !(accepts & kForWindow);
    int fd = input;
    if (!standardInput) {
        // For a window, O_NONBLOCK: a FIFO opens at once, to be refused below.
        const int flags =
            O_RDONLY | O_NOCTTY | O_CLOEXEC | ((accepts & kForWindow) ? O_NONBLOCK : 0);
        fd = retryInterrupted([&] { return ops.open(name.c_str(), flags, 0); });
        if (fd < 0) {
            const int error = errno;
            // A socket cannot be opened at all: say what it is.
            store::FileStatus status{};
            if (error == ENXIO && (accepts & kForWindow) &&
                retryInterrupted([&] { return ops.stat(name.c_str(), &status); }) == 0 &&
                !S_ISREG(status.mode))
                throw refusal(name, std::string("is ") + fileKindName(status.mode) +
                                        ", not a regular file");
            throw callFailed(Failure::Open, name, error);
        }
    }
    Input read;
    try {
        store::FileStatus status{};
        if (store::fstatRetrying(ops, fd, &status) != 0)
            throw callFailed(Failure::Read, name, errno);
        if (S_ISDIR(status.mode))
            throw callFailed(Failure::Read, name, EISDIR);
        if ((accepts & kForWindow) && !S_ISREG(status.mode))
            throw refusal(name,
                          std::string("is ") + fileKindName(status.mode) + ", not a regular file");
        read = S_ISREG(status.mode) ? readRegular(ops, name, fd, status, accepts)
                                    : readStream(ops, name, fd, status, accepts);
        read.identity = store::FileIdentity::of(status);
    } catch (const FileError&) {
        if (!standardInput)
            ops.close(fd);
        throw;
    }
    // Only read: a failing close changes nothing that was read.
    if (!standardInput)
        ops.close(fd);
    return read;
}

} // namespace operands
