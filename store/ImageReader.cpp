/*
 * Reads an image's length, layout and table from an open descriptor. A regular file is read by
 * position through ImageFile's helpers, and any other file except a character device is read as a
 * stream in 64 KiB pieces to its end, keeping only the bytes up to kTableEnd. Both paths tell the
 * layout and check that the table fits before parsing it, then take the identity from the status
 * given. readImageTableOf opens the path read-only through ImageFile instead.
 */
#include "store/ImageReader.h"

#include "store/FileError.h"

#include <cerrno>
#include <vector>

namespace store {

namespace {

// A stream is kept up to the end of the farthest table of any layout.
constexpr std::size_t kStreamKept = std::size_t(kTableEnd);
// 64 << 10 = 65536 bytes per read.
constexpr std::size_t kStreamPiece = std::size_t(64) << 10;

static_assert(tableEnd(Layout::NoHeader) <= kTableEnd);

ImageTable readStream(FileOps& ops, const std::string& name, int fd, std::string_view start) {
    std::vector<std::uint8_t> kept(start.begin(),
                                   start.begin() + std::min(start.size(), kStreamKept));
    Offset length = Offset(start.size());
    std::vector<std::uint8_t> piece(kStreamPiece);
    for (bool ended = false; !ended;) {
        const FullRead read = fullRead(ops, fd, piece.data(), piece.size());
        if (read.error != 0)
            throw callFailed(Failure::Read, name, read.error);
        const std::size_t got = read.count;
        // fullRead stops early only at the end or on a failure, and a failure has thrown above.
        ended = got < piece.size();
        // This is what still fits below kStreamKept; once kept is full it is 0, and pieces are
        // only counted.
        const std::size_t keep = std::min(got, kStreamKept - std::min(kept.size(), kStreamKept));
        kept.insert(kept.end(), piece.begin(), piece.begin() + std::ptrdiff_t(keep));
        length += Offset(got);
        // The check follows each piece, so at most one piece past 64 MiB is read.
        if (length > kLargestImage)
            throw FileError(Failure::Refused, name,
                            "more than " + std::to_string(kLargestImage >> 20) +
                                " MiB, larger than any ROM image; it was read no further");
    }
    ImageTable image;
    image.length = length;
    image.layout = layoutHoldingTable(name, length, layoutOfImageStart(kept, length));
    // layoutHoldingTable made length at least this layout's table end, which is at most kTableEnd,
    // so kept holds all 455 table bytes.
    image.table = tableFromBytes(
        std::span<const std::uint8_t>(kept).subspan(std::size_t(tableOffset(image.layout))));
    return image;
}

} // namespace

ImageTable readImageTable(FileOps& ops, const std::string& name, int fd, const FileStatus& status,
                          std::string_view start) {
    ImageTable image;
    // A device of endless bytes (/dev/zero, /dev/urandom) or a terminal holds no image.
    if (S_ISCHR(status.mode))
        throw FileError(Failure::Refused, name, "is a character device, not a ROM image");
    if (S_ISREG(status.mode)) {
        image.length = status.size;
        image.layout =
            layoutHoldingTable(name, image.length, layoutOfImage(ops, name, fd, image.length));
        image.table = readTableAt(ops, name, fd, image.layout);
    } else {
        // The descriptor stands after start, which readStream counts in the length.
        image = readStream(ops, name, fd, start);
    }
    image.identity = FileIdentity::of(status);
    return image;
}

ImageTable readImageTableOf(FileOps& ops, const std::string& path) {
    ImageFile image = ImageFile::open(ops, path, ImageFile::Access::ReadOnly);
    ImageTable read{image.length(), image.layout(), image.readTable(), image.identity()};
    image.close();
    return read;
}

} // namespace store
