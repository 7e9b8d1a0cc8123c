#include "patch/Bps.h"

#include "patch/Crc32.h"
#include "patch/PatchReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace patch {

namespace {

using store::TableBytes;

constexpr std::size_t kBpsFooter = 12; // three CRC-32s
// The most bytes a BPS patch holds besides the target's own: its header, sizes and
// footer, and each action's number and offset (ten bytes each at most).
constexpr std::uint64_t kLargestBpsOverhead = 64 + kMostBpsActions * 20;
// Checksums read an image a piece at a time, in few reads.
constexpr std::size_t kChunk = std::size_t(1) << 20;

enum BpsAction { kSourceRead = 0, kTargetRead = 1, kSourceCopy = 2, kTargetCopy = 3 };
constexpr const char* kActionNames[] = {"SourceRead", "TargetRead", "SourceCopy", "TargetCopy"};

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

void putLittleEndian(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

std::uint32_t littleEndianAt(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

// Where a BPS patch's action past the most a store patch may hold starts, found
// before anything else is done with the patch: counting reads no more than that
// many actions. Nothing when there are no more, or when the actions cannot be read
// that far (the full reading then says what is wrong).
std::optional<std::size_t> actionPastTheMost(std::string_view patch) {
    if (patch.size() < kBpsHeader.size() + 3 + kBpsFooter)
        return std::nullopt;
    try {
        PatchReader reader(patch, kBpsHeader.size(), patch.size() - kBpsFooter);
        reader.number(0, "the source size");
        reader.number(0, "the target size");
        const std::uint64_t metadataSize = reader.number(0, "the metadata size");
        if (metadataSize > reader.left())
            return std::nullopt;
        reader.take(std::size_t(metadataSize), 0, "the metadata");
        for (std::size_t actions = 0; !reader.atEnd(); ++actions) {
            const std::size_t actionAt = reader.at();
            if (actions == kMostBpsActions)
                return actionAt;
            const std::uint64_t data = reader.number(actionAt, "an action");
            const std::uint64_t length = (data >> 2) + 1;
            if ((data & 3) == kTargetRead) {
                if (length > reader.left())
                    return std::nullopt;
                reader.take(std::size_t(length), actionAt, "a TargetRead's bytes");
            } else if ((data & 3) != kSourceRead) {
                reader.number(actionAt, "a copy's offset");
            }
        }
    } catch (const PatchError&) {
    }
    return std::nullopt;
}

PatchError tooManyActions(std::size_t actionAt) {
    return PatchError(actionAt, "more than " + std::to_string(kMostBpsActions) +
                                    " actions; a store patch needs a few hundred at most");
}

} // namespace

void putBpsNumber(std::string& out, std::uint64_t value) {
    for (;;) {
        const std::uint8_t low = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out += char(0x80 | low);
            return;
        }
        out += char(low);
        --value;
    }
}

void checkBpsFrame(std::string_view patch) {
    if (!patch.starts_with(kBpsHeader))
        throw PatchError(0, "expected the header \"BPS1\"");
    if (patch.size() < kBpsHeader.size() + 3 + kBpsFooter)
        throw PatchError(patch.size(), "the patch is cut short: a BPS patch holds at least " +
                                           std::to_string(kBpsHeader.size() + 3 + kBpsFooter) +
                                           " bytes");
    const std::uint32_t patchCrc =
        crcOf(kEmptyCrc, reinterpret_cast<const std::uint8_t*>(patch.data()), patch.size() - 4);
    if (patchCrc != littleEndianAt(patch, patch.size() - 4))
        throw PatchError(patch.size() - 4,
                         "the patch's CRC-32 is " + hex(littleEndianAt(patch, patch.size() - 4)) +
                             ", but its bytes give " + hex(patchCrc) + ": the patch is damaged");
}

std::optional<std::uint64_t> bpsSourceSize(std::string_view patch) {
    if (!patch.starts_with(kBpsHeader))
        return std::nullopt;
    try {
        PatchReader reader(patch, kBpsHeader.size(), patch.size());
        return reader.number(kBpsHeader.size(), "the source size");
    } catch (const PatchError&) {
        return std::nullopt;
    }
}

ImageChecksums checksumsOf(const ImageBytes& image, const Table& table, Layout layout) {
    const TableBytes replacement = store::bytesOfTable(table);
    const TablePlace place = placeIn(layout);
    ImageChecksums sums{kEmptyCrc, kEmptyCrc};
    std::vector<std::uint8_t> chunk(kChunk);
    for (std::uint64_t first = 0; first < image.size();) {
        const std::size_t length =
            std::size_t(std::min<std::uint64_t>(kChunk, image.size() - first));
        image.read(first, std::span(chunk.data(), length));
        sums.image = crcOf(sums.image, chunk.data(), length);
        // The part of the table inside this chunk, replaced.
        const std::uint64_t from = std::max(first, place.first);
        const std::uint64_t to = std::min(first + length, place.end);
        for (std::uint64_t p = from; p < to; ++p)
            chunk[std::size_t(p - first)] = replacement[std::size_t(p - place.first)];
        sums.withTable = crcOf(sums.withTable, chunk.data(), length);
        first += length;
    }
    return sums;
}

std::string writeBps(std::uint64_t imageSize, const ImageChecksums& checksums, const Table& source,
                     const Table& target, Layout layout) {
    const TableBytes bytes = store::bytesOfTable(target);
    const TablePlace place = placeIn(layout);
    std::string out(kBpsHeader);
    putBpsNumber(out, imageSize);
    putBpsNumber(out, imageSize);
    putBpsNumber(out, 0); // no metadata
    std::uint64_t written = 0;
    const auto action = [&](BpsAction mode, std::uint64_t length) {
        putBpsNumber(out, ((length - 1) << 2) | mode);
        written += length;
    };
    for (const auto& [first, end] : differingRuns(source, target)) {
        const std::uint64_t offset = place.first + first;
        if (offset > written)
            action(kSourceRead, offset - written);
        action(kTargetRead, end - first);
        out.append(reinterpret_cast<const char*>(bytes.data()) + first, end - first);
    }
    if (imageSize > written)
        action(kSourceRead, imageSize - written);
    putLittleEndian(out, checksums.image);
    putLittleEndian(out, checksums.withTable);
    putLittleEndian(
        out, crcOf(kEmptyCrc, reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
    return out;
}

namespace {

// A BPS patch's frame, checked before any of its actions is read: the header, the
// count of actions, the patch's size for an image of this size, and its own CRC-32.
// Gives where its footer starts.
std::size_t checkedBpsFooter(std::string_view patch, const ImageBytes& image) {
    if (!patch.starts_with(kBpsHeader))
        throw PatchError(0, "expected the header \"BPS1\"");
    if (const auto pastTheMost = actionPastTheMost(patch))
        throw tooManyActions(*pastTheMost);
    // A patch of this image holds at most the image's bytes, besides its numbers.
    const std::uint64_t largest = image.size() + kLargestBpsOverhead;
    if (patch.size() > largest)
        throw PatchError(patch.size(), "the patch holds " + std::to_string(patch.size()) +
                                           " bytes, more than any store patch of an image of " +
                                           std::to_string(image.size()) + " bytes (at most " +
                                           std::to_string(largest) + ")");
    checkBpsFrame(patch);
    return patch.size() - kBpsFooter;
}

// One application of a BPS patch to an image's table, in the order it is checked:
// the frame (on construction), the sizes, the source's CRC-32, the actions, and the
// target's CRC-32. Outside the table the target must be the source, byte for byte;
// inside it the actions write the new table.
class BpsApplication {
public:
    BpsApplication(std::string_view patch, const ImageBytes& image, const Table& table,
                   Layout layout, std::uint64_t header)
        : patch_(patch), image_(image), place_(placeIn(layout)), header_(header),
          footer_(checkedBpsFooter(patch, image)), reader_(patch, kBpsHeader.size(), footer_),
          bytes_(store::bytesOfTable(table)) {}

    Table apply() {
        readSizes();
        readSource();
        while (!reader_.atEnd())
            readAction();
        if (written_ != targetSize_)
            throw PatchError(footer_, "the actions make " + std::to_string(written_) +
                                          " bytes; the target holds " +
                                          std::to_string(targetSize_));
        // Every byte outside the table is the source's, so the target is the source
        // with the new table.
        const std::uint32_t targetCrc = crcWithTable(bytes_.data());
        if (targetCrc != littleEndianAt(patch_, footer_ + 4))
            throw PatchError(footer_ + 4, "the target's CRC-32 is " +
                                              hex(littleEndianAt(patch_, footer_ + 4)) +
                                              ", but the actions make " + hex(targetCrc));
        return store::tableFromBytes(bytes_);
    }

private:
    // The source and target sizes, which must be the image's, and the metadata.
    void readSizes() {
        sourceSize_ = reader_.number(kBpsHeader.size(), "the source size");
        const std::size_t targetSizeAt = reader_.at();
        targetSize_ = reader_.number(targetSizeAt, "the target size");
        const std::size_t metadataAt = reader_.at();
        const std::uint64_t metadataSize = reader_.number(metadataAt, "the metadata size");
        if (metadataSize > reader_.left())
            throw PatchError(metadataAt, "the metadata runs past the patch's actions");
        reader_.take(std::size_t(metadataSize), metadataAt, "the metadata");
        if (sourceSize_ != image_.size())
            throw PatchError(kBpsHeader.size(),
                             "the patch is for an image of " + std::to_string(sourceSize_) +
                                 " bytes; this image holds " + std::to_string(image_.size()));
        if (targetSize_ != sourceSize_)
            throw PatchError(targetSizeAt, "the target holds " + std::to_string(targetSize_) +
                                               " bytes, the source " + std::to_string(sourceSize_) +
                                               "; a store patch never changes the image's length");
        if (image_.size() > kLargestBpsImage)
            throw PatchError(kBpsHeader.size(),
                             "the image holds " + std::to_string(image_.size()) +
                                 " bytes; a BPS patch is applied to images of at most " +
                                 std::to_string(kLargestBpsImage >> 20) + " MiB");
    }

    // The whole source, read once (every action then costs what its bytes cost,
    // wherever it reads), and checked against the patch's CRC-32 of it. The CRC-32s
    // of its bytes before and after the table are kept, so that the target's (the
    // same but for the table) needs no second pass over the image.
    void readSource() {
        source_.resize(std::size_t(image_.size()));
        image_.read(0, source_);
        tableFrom_ = std::size_t(std::min(place_.first, sourceSize_));
        tableTo_ = std::size_t(std::min(place_.end, sourceSize_));
        crcBefore_ = crcOf(kEmptyCrc, source_.data(), tableFrom_);
        crcAfter_ = crcOf(kEmptyCrc, source_.data() + tableTo_, source_.size() - tableTo_);
        const std::uint32_t sourceCrc = crcWithTable(source_.data() + tableFrom_);
        if (sourceCrc != littleEndianAt(patch_, footer_))
            throw PatchError(footer_, "the patch is for an image whose CRC-32 is " +
                                          hex(littleEndianAt(patch_, footer_)) +
                                          (header_ == 0 ? "; this image's is "
                                                        : "; this image without its " +
                                                              std::to_string(header_) +
                                                              "-byte copier header has ") +
                                          hex(sourceCrc));
    }

    // The CRC-32 of the source with table's bytes in place of its table.
    std::uint32_t crcWithTable(const std::uint8_t* table) const {
        const std::size_t tableLength = tableTo_ - tableFrom_;
        const std::uint32_t crcTable = crcOf(kEmptyCrc, table, tableLength);
        return crcCombined(crcCombined(crcBefore_, crcTable, tableLength), crcAfter_,
                           source_.size() - tableTo_);
    }

    void readAction() {
        actionAt_ = reader_.at();
        if (++actions_ > kMostBpsActions)
            throw tooManyActions(actionAt_);
        const std::uint64_t data = reader_.number(actionAt_, "an action");
        const auto mode = BpsAction(data & 3);
        const std::uint64_t length = (data >> 2) + 1;
        if (length > targetSize_ - written_)
            throw PatchError(actionAt_,
                             std::string("the ") + kActionNames[mode] + " writes bytes " +
                                 offsetText(written_) + " to " + offsetText(written_ + length - 1) +
                                 ", past the target's end at " + offsetText(targetSize_));
        switch (mode) {
        case kSourceRead:
            // The image's own bytes at the same place: the table keeps them too.
            for (std::uint64_t p = std::max(written_, place_.first);
                 p < std::min(written_ + length, place_.end); ++p)
                bytes_[std::size_t(p - place_.first)] = source_[std::size_t(p)];
            break;
        case kTargetRead: {
            const auto* read = reinterpret_cast<const std::uint8_t*>(
                reader_.take(std::size_t(length), actionAt_, "a TargetRead's bytes").data());
            produce(length, written_, [&](std::uint64_t i) { return read + i; });
            break;
        }
        case kSourceCopy: {
            sourceAt_ = moved(sourceAt_, sourceSize_, "a SourceCopy's offset");
            if (length > sourceSize_ - sourceAt_)
                throw PatchError(actionAt_, "the SourceCopy reads past the source's end");
            const std::uint8_t* from = source_.data() + sourceAt_;
            produce(length, written_, [&](std::uint64_t i) { return from + i; });
            sourceAt_ += length;
            break;
        }
        case kTargetCopy: {
            targetAt_ = moved(targetAt_, written_, "a TargetCopy's offset");
            if (targetAt_ >= written_)
                throw PatchError(actionAt_, "the TargetCopy reads target bytes not yet written");
            // The target's bytes: the new table's inside it, the source's outside it.
            const std::uint64_t from = targetAt_;
            produce(length, from, [&](std::uint64_t i) {
                const std::uint64_t offset = from + i;
                return place_.contains(offset) ? bytes_.data() + (offset - place_.first)
                                               : source_.data() + offset;
            });
            targetAt_ += length;
            break;
        }
        }
        written_ += length;
    }

    // A relative offset: a number whose lowest bit is the sign.
    std::uint64_t moved(std::uint64_t from, std::uint64_t limit, const char* what) {
        const std::uint64_t encoded = reader_.number(actionAt_, what);
        const std::uint64_t distance = encoded >> 1;
        if (encoded & 1) {
            if (distance > from)
                throw PatchError(actionAt_, std::string(what) + " moves before the start");
            return from - distance;
        }
        if (distance > limit - from)
            throw PatchError(actionAt_, std::string(what) + " moves past the end");
        return from + distance;
    }

    // The bytes from offset `from` on that lie on the same side of the table's
    // bounds: outside it up to its start, inside it up to its end.
    std::uint64_t sameSide(std::uint64_t from) const {
        if (from < place_.first)
            return place_.first - from;
        if (from < place_.end)
            return place_.end - from;
        return std::numeric_limits<std::uint64_t>::max();
    }

    // Target bytes [written, written + length) := the byte at valuesAt(i) for i = 0
    // to length - 1. The values of a run of i that keeps readFrom + i on one side of
    // the table's bounds lie one after another; outside the table such a run is
    // compared with the source in one go, inside it each byte is written in turn,
    // since a copy may read what it has just written.
    template <typename ValuesAt>
    void produce(std::uint64_t length, std::uint64_t readFrom, const ValuesAt& valuesAt) {
        for (std::uint64_t i = 0; i < length;) {
            const std::uint64_t at = written_ + i;
            const std::uint64_t run = std::min({length - i, sameSide(at), sameSide(readFrom + i)});
            if (!place_.contains(at)) {
                const std::uint8_t* values = valuesAt(i);
                const std::uint8_t* own = source_.data() + at;
                if (std::memcmp(values, own, std::size_t(run)) != 0)
                    throw changed(
                        at +
                        std::uint64_t(std::mismatch(values, values + run, own).first - values));
            } else {
                for (std::uint64_t k = 0; k < run; ++k)
                    bytes_[std::size_t(at + k - place_.first)] = *valuesAt(i + k);
            }
            i += run;
        }
    }

    // The refusal of a change outside the table, in offsets of the file the image was
    // read from.
    PatchError changed(std::uint64_t offset) const {
        const TablePlace placeInFile{place_.first + header_, place_.end + header_};
        return PatchError(actionAt_, "the action changes byte " + offsetText(offset + header_) +
                                         " of the image, outside the store table (bytes " +
                                         placeInFile.text() + ")");
    }

    std::string_view patch_;
    const ImageBytes& image_;
    const TablePlace place_;
    const std::uint64_t header_;
    const std::size_t footer_;
    PatchReader reader_;
    std::uint64_t sourceSize_ = 0, targetSize_ = 0;
    std::vector<std::uint8_t> source_;
    std::size_t tableFrom_ = 0, tableTo_ = 0;
    std::uint32_t crcBefore_ = 0, crcAfter_ = 0;
    TableBytes bytes_;
    std::uint64_t written_ = 0, sourceAt_ = 0, targetAt_ = 0;
    std::size_t actionAt_ = 0, actions_ = 0;
};

} // namespace

Table applyBps(std::string_view patch, const ImageBytes& image, const Table& table, Layout layout,
               std::uint64_t header) {
    return BpsApplication(patch, image, table, layout, header).apply();
}

std::optional<std::string> tooLargeForBps(const store::ImageFile& image) {
    const auto seen = std::uint64_t(image.length() - store::headerBytes(image.layout()));
    if (seen <= kLargestBpsImage)
        return std::nullopt;
    return "holds " + std::to_string(seen) +
           " bytes; a BPS patch is applied to images of at most " +
           std::to_string(kLargestBpsImage >> 20) + " MiB";
}

} // namespace patch
