/*
 * Implements the read loop declared beside FileOps: each pass asks only for the bytes still
 * missing, at offset plus the count so far when an offset is given.
 */
#include "store/FileOps.h"

namespace store {

FullRead fullRead(FileOps& ops, int fd, void* buffer, std::size_t count,
                  std::optional<off_t> offset) {
    auto* bytes = static_cast<char*>(buffer);
    FullRead read;
    while (read.count < count) {
        const ssize_t got = retryInterrupted([&] {
            return offset ? ops.pread(fd, bytes + read.count, count - read.count,
                                      *offset + off_t(read.count))
                          : ops.read(fd, bytes + read.count, count - read.count);
        });
        if (got < 0)
            read.error = errno;
        // A failure (-1) or the end of the file (0) ends the loop, and the count keeps what was
        // read before it.
        if (got <= 0)
            break;
        read.count += std::size_t(got);
    }
    return read;
}

} // namespace store
