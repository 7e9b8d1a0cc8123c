#include "Patches.h"

#include "Crc32.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace patch {

namespace {

using store::TableBytes;

// The store table's place in an image of a layout, as 0-based offsets: [first, end).
struct TablePlace {
    std::uint64_t first = 0, end = 0;
    bool contains(std::uint64_t offset) const { return offset >= first && offset < end; }
    std::string text() const { return offsetText(first) + " to " + offsetText(end - 1); }
};

TablePlace placeIn(Layout layout) {
    return {std::uint64_t(store::tableFirst(layout) - 1), std::uint64_t(store::tableLast(layout))};
}

constexpr std::string_view kIpsHeader = "PATCH";
constexpr std::string_view kIpsTrailer = "EOF";
constexpr std::uint32_t kIpsTrailerAsOffset = 0x454F46; // "EOF" read as an offset
constexpr std::string_view kBpsHeader = "BPS1";
constexpr std::size_t kBpsFooter = 12; // three CRC-32s
// The most bytes a BPS patch holds besides the target's own: its header, sizes and
// footer, and each action's number and offset (ten bytes each at most).
constexpr std::uint64_t kLargestBpsOverhead = 64 + kMostBpsActions * 20;
// Checksums read an image a piece at a time, in few reads.
constexpr std::size_t kChunk = std::size_t(1) << 20;

enum BpsAction { kSourceRead = 0, kTargetRead = 1, kSourceCopy = 2, kTargetCopy = 3 };
constexpr const char* kActionNames[] = {"SourceRead", "TargetRead", "SourceCopy", "TargetCopy"};

std::uint32_t emptyCrc() {
    return kEmptyCrc;
}

// The runs [first, end) of table bytes (0-based within the table) that differ.
std::vector<std::pair<std::size_t, std::size_t>> differingRuns(const Table& source,
                                                               const Table& target) {
    const TableBytes a = store::bytesOfTable(source), b = store::bytesOfTable(target);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < a.size();) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        while (i < a.size() && a[i] != b[i])
            ++i;
        runs.emplace_back(first, i);
    }
    return runs;
}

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

// Reading a patch: every read checked against what remains before the limit.
class PatchReader {
public:
    PatchReader(std::string_view patch, std::size_t start, std::size_t limit)
        : patch_(patch), at_(start), limit_(limit) {}
    std::size_t at() const { return at_; }
    std::size_t left() const { return limit_ - at_; }
    bool atEnd() const { return at_ == limit_; }

    std::string_view take(std::size_t count, std::size_t recordAt, const char* what) {
        if (count > left())
            throw PatchError(recordAt, std::string("the patch is cut short: ") + what + " needs " +
                                           std::to_string(count) + " bytes, " +
                                           std::to_string(left()) + " remain");
        const std::string_view bytes = patch_.substr(at_, count);
        at_ += count;
        return bytes;
    }
    std::uint64_t bigEndian(std::size_t count, std::size_t recordAt, const char* what) {
        std::uint64_t value = 0;
        for (char c : take(count, recordAt, what))
            value = (value << 8) | std::uint8_t(c);
        return value;
    }
    // A BPS number; refused past 2^56, far beyond any image.
    std::uint64_t number(std::size_t recordAt, const char* what) {
        std::uint64_t value = 0, shift = 1;
        for (;;) {
            const std::uint8_t x = std::uint8_t(take(1, recordAt, what)[0]);
            value += (x & 0x7F) * shift;
            if (x & 0x80)
                return value;
            if (shift > (std::uint64_t(1) << 49))
                throw PatchError(recordAt, std::string(what) + " is too large a number");
            shift <<= 7;
            value += shift;
        }
    }

private:
    std::string_view patch_;
    std::size_t at_;
    std::size_t limit_;
};

// Refuses a BPS patch that is cut short or damaged (its own CRC-32 does not match).
void checkBpsFrame(std::string_view patch) {
    if (!patch.starts_with(kBpsHeader))
        throw PatchError(0, "expected the header \"BPS1\"");
    if (patch.size() < kBpsHeader.size() + 3 + kBpsFooter)
        throw PatchError(patch.size(), "the patch is cut short: a BPS patch holds at least " +
                                           std::to_string(kBpsHeader.size() + 3 + kBpsFooter) +
                                           " bytes");
    const std::uint32_t patchCrc =
        crcOf(emptyCrc(), reinterpret_cast<const std::uint8_t*>(patch.data()), patch.size() - 4);
    if (patchCrc != littleEndianAt(patch, patch.size() - 4))
        throw PatchError(patch.size() - 4,
                         "the patch's CRC-32 is " + hex(littleEndianAt(patch, patch.size() - 4)) +
                             ", but its bytes give " + hex(patchCrc) + ": the patch is damaged");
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

// The source size a BPS patch names, when its start can be read.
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

} // namespace

std::string offsetText(std::uint64_t offset) {
    char hexadecimal[24];
    std::snprintf(hexadecimal, sizeof hexadecimal, "0x%llX",
                  static_cast<unsigned long long>(offset));
    return std::to_string(offset) + " (" + hexadecimal + ")";
}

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

std::optional<Format> formatOf(std::string_view bytes) {
    if (bytes.starts_with(kIpsHeader))
        return Format::Ips;
    if (bytes.starts_with(kBpsHeader))
        return Format::Bps;
    return std::nullopt;
}

std::optional<Format> cutFormatOf(std::string_view whole) {
    if (whole.empty())
        return std::nullopt;
    if (whole.size() < kIpsHeader.size() && kIpsHeader.starts_with(whole))
        return Format::Ips;
    if (whole.size() < kBpsHeader.size() && kBpsHeader.starts_with(whole))
        return Format::Bps;
    return std::nullopt;
}

ImageChecksums checksumsOf(const ImageBytes& image, const Table& table, Layout layout) {
    const TableBytes replacement = store::bytesOfTable(table);
    const TablePlace place = placeIn(layout);
    ImageChecksums sums{emptyCrc(), emptyCrc()};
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

std::string writeIps(const Table& source, const Table& target, Layout layout) {
    const TableBytes bytes = store::bytesOfTable(target);
    const TablePlace place = placeIn(layout);
    std::string out(kIpsHeader);
    for (const auto& [first, end] : differingRuns(source, target)) {
        const std::uint64_t offset = place.first + first;
        if (offset == kIpsTrailerAsOffset)
            throw PatchError("a record at offset 0x454F46 would read as \"EOF\"");
        for (int shift : {16, 8, 0})
            out += char((offset >> shift) & 0xFF);
        const std::size_t size = end - first;
        out += char(size >> 8);
        out += char(size & 0xFF);
        out.append(reinterpret_cast<const char*>(bytes.data()) + first, size);
    }
    out += kIpsTrailer;
    return out;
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
        out, crcOf(emptyCrc(), reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
    return out;
}

IpsResult applyIps(std::string_view patch, const Table& table) {
    if (!patch.starts_with(kIpsHeader))
        throw PatchError(0, "expected the header \"PATCH\"");
    TableBytes bytes = store::bytesOfTable(table);
    IpsResult result;
    PatchReader reader(patch, kIpsHeader.size(), patch.size());
    for (std::size_t records = 0;; ++records) {
        const std::size_t recordAt = reader.at();
        if (reader.left() >= kIpsTrailer.size() &&
            patch.substr(recordAt, kIpsTrailer.size()) == kIpsTrailer) {
            reader.take(kIpsTrailer.size(), recordAt, "\"EOF\"");
            if (reader.left() == 3)
                throw PatchError(reader.at(), "a truncation size follows \"EOF\"; a store patch "
                                              "never changes the image's length");
            if (!reader.atEnd())
                throw PatchError(reader.at(),
                                 std::to_string(reader.left()) +
                                     (reader.left() == 1 ? " byte follows" : " bytes follow") +
                                     " \"EOF\"; expected the end");
            break;
        }
        if (records == kMostIpsRecords)
            throw PatchError(recordAt, "more than " + std::to_string(kMostIpsRecords) +
                                           " records; a store patch needs a few hundred at most");
        const std::uint64_t offset = reader.bigEndian(3, recordAt, "a record's offset");
        std::uint64_t length = reader.bigEndian(2, recordAt, "a record's size");
        std::optional<std::uint8_t> fill;
        std::string_view data;
        if (length == 0) {
            length = reader.bigEndian(2, recordAt, "a run-length record's count");
            fill = std::uint8_t(reader.take(1, recordAt, "a run-length record's byte")[0]);
            if (length == 0)
                throw PatchError(recordAt, "a run-length record of no bytes");
        } else {
            data = reader.take(std::size_t(length), recordAt, "a record's bytes");
        }
        const std::string writes = "the record writes bytes " + offsetText(offset) + " to " +
                                   offsetText(offset + length - 1) + " of the image";
        // The layout whose table holds the whole record, if either does.
        std::optional<Layout> layout;
        for (Layout candidate : {Layout::CopierHeader, Layout::NoHeader}) {
            const TablePlace place = placeIn(candidate);
            if (offset >= place.first && offset + length <= place.end)
                layout = candidate;
        }
        if (!layout)
            throw PatchError(recordAt, writes + "; expected bytes inside the store table of " +
                                           store::layoutName(Layout::CopierHeader) + ", " +
                                           placeIn(Layout::CopierHeader).text() + ", or of " +
                                           store::layoutName(Layout::NoHeader) + ", " +
                                           placeIn(Layout::NoHeader).text());
        if (result.madeFor && *result.madeFor != *layout)
            throw PatchError(recordAt, writes + ", inside the store table of " +
                                           store::layoutName(*layout) +
                                           "; the records before it write that of " +
                                           store::layoutName(*result.madeFor));
        result.madeFor = layout;
        const std::uint64_t first = offset - placeIn(*layout).first;
        for (std::uint64_t i = 0; i < length; ++i)
            bytes[std::size_t(first + i)] = fill ? *fill : std::uint8_t(data[std::size_t(i)]);
    }
    result.table = store::tableFromBytes(bytes);
    return result;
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
        crcBefore_ = crcOf(emptyCrc(), source_.data(), tableFrom_);
        crcAfter_ = crcOf(emptyCrc(), source_.data() + tableTo_, source_.size() - tableTo_);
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
        const std::uint32_t crcTable = crcOf(emptyCrc(), table, tableLength);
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

std::string makePatch(Format format, const ImageBytes& source, Layout layout, const Table& table,
                      const Table& target) {
    const SkippedImageBytes seen(source, std::uint64_t(store::headerBytes(layout)));
    const Layout seenLayout = patchedLayout(layout);
    if (format == Format::Ips)
        return writeIps(table, target, seenLayout);
    return writeBps(seen.size(), checksumsOf(seen, target, seenLayout), table, target, seenLayout);
}

Applied applyPatch(Format format, std::string_view patch, const ImageBytes& image, Layout layout,
                   const Table& table) {
    if (format == Format::Ips) {
        const IpsResult result = applyIps(patch, table);
        return {result.table, result.madeFor.value_or(layout)};
    }
    const std::uint64_t size = image.size();
    const std::uint64_t header = std::uint64_t(store::kCopierHeaderBytes);
    const std::optional<std::uint64_t> sourceSize = bpsSourceSize(patch);
    if (layout == Layout::CopierHeader && sourceSize == size - header) {
        const SkippedImageBytes seen(image, header);
        return {applyBps(patch, seen, table, Layout::NoHeader, header), Layout::NoHeader};
    }
    if (layout == Layout::NoHeader && sourceSize == size + header) {
        checkBpsFrame(patch);
        throw PatchError(kBpsHeader.size(),
                         "the patch was made for " +
                             std::string(store::layoutName(Layout::CopierHeader)) + " (" +
                             std::to_string(*sourceSize) + " bytes), and this image has none (" +
                             std::to_string(size) +
                             " bytes); apply it to the image with its header, or use a "
                             "patch made for an image without one");
    }
    return {applyBps(patch, image, table, layout), layout};
}

} // namespace patch
