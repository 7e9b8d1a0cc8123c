/*
 * Opens an existing image through FileOps, checks that it is a regular file, tells its layout from
 * its size or its checksum pairs, and checks that its length reaches the table. It then serves
 * bounded reads, writes inside the table, a waiting lock, fsync and close on the one descriptor.
 * The length and layout fixed at open bound every later read and write. A closed or moved-from
 * handle holds fd_ -1, and each method checks that first. The free helpers here are also what
 * ImageReader uses to read a descriptor it did not open.
 */
#include "store/ImageFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>

namespace store {

namespace {

// The message of the FileError that reads and locks throw once the handle is closed.
constexpr char kClosed[] = "the image is closed";

// No O_CREAT and no O_TRUNC: the file must exist and keeps every byte it holds.
// O_NONBLOCK: a FIFO named by mistake must not wait for a writer; for a regular file
// it changes nothing.
int openRetrying(FileOps& ops, const std::string& path, int accessMode) {
    return retryInterrupted(
        [&] { return ops.open(path.c_str(), accessMode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0); });
}

// Reads all of bytes from offset on, or throws FileError saying why not: the read's
// error, or the end of the file.
void readAllOf(FileOps& ops, const std::string& name, int fd, Offset offset,
               std::span<std::uint8_t> bytes) {
    // fullRead with an offset uses pread, so the descriptor's position is left where it was.
    const FullRead read = fullRead(ops, fd, bytes.data(), bytes.size(), off_t(offset));
    const std::size_t done = read.count;
    if (read.error != 0)
        throw callFailed(Failure::Read, name, read.error);
    // A short count with no error means the file ended early, and the message names the first
    // missing byte: offset 100 with 4 of 7 bytes read names byte 104.
    if (done < bytes.size())
        throw FileError(Failure::Read, name,
                        "byte " + offsetText(offset + Offset(done)) +
                            " lies past the end of the file");
}

} // namespace

ImageFile ImageFile::open(FileOps& ops, const std::string& path, Access access) {
    // An empty path is reported as no image chosen, apart from an open that fails.
    if (path.empty())
        throw FileError(Failure::NoImageChosen, "");

    const bool writable = access == Access::ReadWrite;
    const int fd = openRetrying(ops, path, writable ? O_RDWR : O_RDONLY);
    if (fd < 0) {
        const int error = errno;
        // A directory opened for writing fails with EISDIR. It is reported as not a regular file,
        // the same as the S_ISREG check below reports a directory opened read-only.
        if (error == EISDIR)
            throw FileError(Failure::NotRegularFile, path);
        throw callFailed(writable ? Failure::OpenForReadingAndWriting : Failure::OpenForReading,
                         path, error);
    }

    FileStatus info{};
    if (fstatRetrying(ops, fd, &info) != 0) {
        const int error = errno;
        // No ImageFile owns fd yet, so each failure from here on closes it before throwing.
        ops.close(fd);
        throw callFailed(Failure::Open, path, error);
    }
    if (!S_ISREG(info.mode)) {
        ops.close(fd);
        throw FileError(Failure::NotRegularFile, path);
    }
    Layout layout = Layout::OtherSize;
    try {
        // layoutOfImage may read the checksum pairs and throw. layoutHoldingTable throws TooShort
        // when the length ends before the layout's table does.
        layout = layoutHoldingTable(path, info.size, layoutOfImage(ops, path, fd, info.size));
    } catch (const FileError&) {
        ops.close(fd);
        throw;
    }
    // The identity and length come from this one fstat, and length_ bounds every later read and
    // write even if the file changes.
    return ImageFile(ops, path, fd, FileIdentity::of(info), info.size, layout);
}

ImageFile::ImageFile(FileOps& ops, std::string path, int fd, FileIdentity identity, Offset length,
                     Layout layout)
    : ops_(&ops), path_(std::move(path)), fd_(fd), identity_(identity), length_(length),
      layout_(layout) {}

ImageFile::ImageFile(ImageFile&& other) noexcept
    : ops_(other.ops_), path_(std::move(other.path_)), fd_(other.fd_), identity_(other.identity_),
      length_(other.length_), layout_(other.layout_) {
    // The moved-from handle gets -1, so its destructor and close do nothing and the descriptor is
    // closed only once.
    other.fd_ = -1;
}

ImageFile::~ImageFile() {
    // A close error is dropped, because a destructor is noexcept and cannot report it.
    if (fd_ >= 0)
        ops_->close(fd_);
}

namespace {

// The bytes from the checksum pair of an image without a copier header to the end
// of the pair of one with it, which one read takes: [kPairsOffset, kPairsEnd).
constexpr Offset kPairsOffset = checksumPairOffset(Layout::NoHeader);
// The CopierHeader pair lies 512 bytes after the NoHeader one. One read from 0xFFDC to 0x101E0,
// 516 bytes, therefore covers both.
constexpr Offset kPairsEnd = checksumPairOffset(Layout::CopierHeader) + kChecksumPairBytes;
constexpr std::size_t kPairsBytes = std::size_t(kPairsEnd - kPairsOffset);

Layout layoutOfPairs(std::span<const std::uint8_t> pairs, Offset length) {
    const auto pairAt = [&](Layout layout) {
        // A pair's place within that read is 0 for NoHeader and 512 for CopierHeader.
        return isChecksumPair(pairs.subspan(std::size_t(checksumPairOffset(layout) - kPairsOffset),
                                            std::size_t(kChecksumPairBytes)));
    };
    return layoutOf(length, pairAt(Layout::CopierHeader), pairAt(Layout::NoHeader));
}

} // namespace

Layout layoutOfImage(FileOps& ops, const std::string& name, int fd, Offset length) {
    // A size that tells the layout needs no read. A file ending before the farther pair's end is
    // given OtherSize unread.
    if (layoutOfSize(length) != Layout::OtherSize || length < kPairsEnd)
        return layoutOfSize(length);
    std::array<std::uint8_t, kPairsBytes> pairs{};
    readAllOf(ops, name, fd, kPairsOffset, pairs);
    return layoutOfPairs(pairs, length);
}

Layout layoutOfImageStart(std::span<const std::uint8_t> start, Offset length) {
    if (layoutOfSize(length) != Layout::OtherSize || Offset(start.size()) < kPairsEnd)
        return layoutOfSize(length);
    // start counts from the file's first byte, so the pairs are taken from kPairsOffset on.
    return layoutOfPairs(start.subspan(std::size_t(kPairsOffset), kPairsBytes), length);
}

Layout layoutHoldingTable(const std::string& name, Offset length, Layout layout) {
    if (length >= minimumLength(layout))
        return layout;
    // The thrown error carries the length and the layout it fell short of.
    FileError error(Failure::TooShort, name);
    error.length = length;
    error.layout = layout;
    throw error;
}

Table readTableAt(FileOps& ops, const std::string& name, int fd, Layout layout) {
    TableBytes bytes{};
    // One positioned read of kTableBytes (65 × 7 = 455) bytes at the layout's table offset.
    readAllOf(ops, name, fd, tableOffset(layout), bytes);
    return tableFromBytes(bytes);
}

Table ImageFile::readTable() const {
    if (fd_ < 0)
        throw FileError(Failure::Read, path_, kClosed);
    return readTableAt(*ops_, path_, fd_, layout_);
}

Record ImageFile::readRecord(int store) const {
    Record record{};
    // read() checks the record's range against the length seen at open.
    read(recordOffset(layout_, store), record);
    return record;
}

MarkerBytes ImageFile::readMarker() const {
    MarkerBytes marker{};
    read(markerOffset(layout_), marker);
    return marker;
}

Offset ImageFile::currentLength() const {
    if (fd_ < 0)
        throw FileError(Failure::Read, path_, kClosed);
    FileStatus info{};
    // Unlike length(), this fstats again each call.
    if (fstatRetrying(*ops_, fd_, &info) != 0)
        throw callFailed(Failure::ReadLength, path_, errno);
    return info.size;
}

void ImageFile::read(Offset offset, std::span<std::uint8_t> bytes) const {
    if (fd_ < 0)
        throw FileError(Failure::Read, path_, kClosed);
    const Offset end = offset + static_cast<Offset>(bytes.size());
    // An offset of 100 with 7 bytes gives an end of 107 and names bytes 100 to 106.
    if (offset < 0 || end > length_)
        throw FileError(Failure::Read, path_,
                        "bytes " + offsetText(offset) + " to " + offsetText(end - 1) +
                            " lie outside the file");
    readAllOf(*ops_, path_, fd_, offset, bytes);
}

void ImageFile::write(Offset offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        throw FileError(Failure::Write, path_, kClosed);
    const Offset end = offset + static_cast<Offset>(bytes.size());
    // Only a non-empty range that starts in this layout's table and ends by the table's end and by
    // the length at open is written. For NoHeader, 7 bytes at 0x1576B9 pass, but 0x1578B9, the
    // CopierHeader table, does not.
    if (bytes.empty() || !inTable(layout_, offset) || end > tableEnd(layout_) || end > length_) {
        FileError error(Failure::WriteOutsideTable, path_);
        error.first = offset;
        error.last = end - 1;
        throw error;
    }
    // A short count is not completed by a second write, so the caller learns of it.
    const ssize_t put = retryInterrupted(
        [&] { return ops_->pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
    if (put < 0)
        throw WriteError(callFailed(Failure::Write, path_, errno), false);
    // The second argument is false on failure and true when a short write wrote some bytes.
    if (static_cast<std::size_t>(put) != bytes.size())
        throw WriteError(FileError(Failure::Write, path_,
                                   "only " + std::to_string(put) + " of " +
                                       std::to_string(bytes.size()) + " bytes were written"),
                         put > 0);
}

void ImageFile::lock() {
    if (fd_ < 0)
        throw FileError(Failure::Lock, path_, kClosed);
    constexpr int kPauseMilliseconds = 10;
    // The lock is tried at waited 0, 10 and so on up to 2000: 201 tries with 200 pauses before the
    // throw.
    for (int waited = 0;; waited += kPauseMilliseconds) {
        if (retryInterrupted([&] { return ops_->lockWhole(fd_); }) == 0)
            return;
        const int error = errno;
        // These errors are taken as a file system without locks, and the save goes on unlocked.
        if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP)
            return; // a file system without locks: no other of our programs locks it either
        // Only EAGAIN or EACCES mean another open holds the lock; any other error is thrown at
        // once.
        if (error != EAGAIN && error != EACCES)
            throw callFailed(Failure::Lock, path_, error);
        if (waited >= kLockWaitMilliseconds)
            throw FileError(Failure::Lock, path_,
                            "another program is saving it and still holds its lock after " +
                                std::to_string(kLockWaitMilliseconds / 1000) + " s");
        // 10 ms as nanoseconds: 10 × 1000000 = 10000000.
        const timespec pause{0, kPauseMilliseconds * 1000000L};
        // The result is ignored, so a signal only shortens this pause.
        nanosleep(&pause, nullptr);
    }
}

void ImageFile::flush() {
    // Unlike read and write, flush on a closed handle does nothing.
    if (fd_ < 0)
        return;
    if (retryInterrupted([&] { return ops_->fsync(fd_); }) != 0)
        throw callFailed(Failure::Flush, path_, errno);
}

void ImageFile::close() {
    if (fd_ < 0)
        return;
    const int fd = fd_;
    // fd_ is cleared before the call, so a throw still leaves the handle closed and the destructor
    // makes no second close.
    fd_ = -1;
    // Never retried on EINTR: on Linux the descriptor is gone either way.
    if (ops_->close(fd) != 0)
        throw callFailed(Failure::Close, path_, errno);
}

} // namespace store
