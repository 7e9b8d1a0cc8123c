#pragma once
// The bytes of an image as a patch sees them, read at any offset: the file itself,
// bytes in memory, the image without its copier header, or the image with the table
// a window shows in place of its own; and where the store table lies among them.

#include "store/ImageFile.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace patch {

using store::Layout;
using store::Table;

// The bytes of an image, read at any offset: the file itself for the command, bytes
// in memory for the web page, tests and the fuzzer.
class ImageBytes {
public:
    virtual ~ImageBytes() = default;
    virtual std::uint64_t size() const = 0;
    // Fills bytes from offset on; the range lies inside size().
    virtual void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const = 0;
};

// An image file's bytes, through the image handle.
class FileImageBytes : public ImageBytes {
public:
    explicit FileImageBytes(const store::ImageFile& image) : image_(image) {}
    std::uint64_t size() const override { return std::uint64_t(image_.length()); }
    void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const override {
        image_.read(store::Offset(offset), bytes);
    }

private:
    const store::ImageFile& image_;
};

// An image's bytes held in memory (tests, the fuzzer). A read outside them throws
// std::out_of_range: a reader that asks for one breaks ImageBytes' contract.
class MemoryImageBytes : public ImageBytes {
public:
    explicit MemoryImageBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const override {
        if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset)
            throw std::out_of_range("a read outside the image's bytes");
        std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), bytes.size(), bytes.begin());
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// The bytes of an image from skip on: an image as a patch sees it once the copier
// header is left out.
class SkippedImageBytes : public ImageBytes {
public:
    SkippedImageBytes(const ImageBytes& image, std::uint64_t skip) : image_(image), skip_(skip) {}
    std::uint64_t size() const override { return image_.size() - skip_; }
    void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const override {
        image_.read(offset + skip_, bytes);
    }

private:
    const ImageBytes& image_;
    std::uint64_t skip_;
};

// An image's bytes with its store table, where layout puts it, holding table
// instead: the image as a window shows it, whose edits are not saved yet.
class TableShownBytes : public ImageBytes {
public:
    TableShownBytes(const ImageBytes& image, const Table& table, Layout layout)
        : image_(image), table_(store::bytesOfTable(table)),
          first_(std::uint64_t(store::tableOffset(layout))) {}
    std::uint64_t size() const override { return image_.size(); }
    void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const override {
        image_.read(offset, bytes);
        const std::uint64_t from = std::max(offset, first_);
        const std::uint64_t to = std::min(offset + bytes.size(), first_ + table_.size());
        for (std::uint64_t at = from; at < to; ++at)
            bytes[std::size_t(at - offset)] = table_[std::size_t(at - first_)];
    }

private:
    const ImageBytes& image_;
    store::TableBytes table_;
    std::uint64_t first_;
};

// The store table's place in the bytes of an image of a layout: [first, end).
struct TablePlace {
    std::uint64_t first = 0, end = 0;
    bool contains(std::uint64_t offset) const { return offset >= first && offset < end; }
    // Its first and last byte, as messages give them: "N (0x...) to M (0x...)".
    std::string text() const;
};
TablePlace placeIn(Layout layout);

// The runs [first, end) of table bytes (counted within the table) in which two
// tables differ, in order.
std::vector<std::pair<std::size_t, std::size_t>> differingRuns(const Table& source,
                                                               const Table& target);

} // namespace patch
