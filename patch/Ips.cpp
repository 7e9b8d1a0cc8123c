/*
 * Writes and reads IPS patches that change only an image's store table. writeIps turns each run of
 * differing table bytes into one record at the table's offset for a layout, then ends the patch
 * with "EOF". applyIps reads the records through PatchReader and requires each one to lie wholly
 * inside one layout's table, with every record in the same layout. It writes the records into a
 * copy of the given table's bytes and reports which layout the patch was made for.
 */
#include "patch/Ips.h"

#include "patch/PatchReader.h"

namespace patch {

namespace {

constexpr std::string_view kIpsTrailer = "EOF";
constexpr std::uint32_t kIpsTrailerAsOffset = 0x454F46; // "EOF" read as an offset

} // namespace

std::string writeIps(const Table& source, const Table& target, Layout layout) {
    const store::TableBytes bytes = store::bytesOfTable(target);
    const TablePlace place = placeIn(layout);
    std::string out(kIpsHeader);
    for (const auto& [first, end] : differingRuns(source, target)) {
        const std::uint64_t offset = place.first + first;
        // A record whose offset bytes spell "EOF" would be read back as the trailer and end the
        // patch there, so it is refused rather than written.
        if (offset == kIpsTrailerAsOffset)
            throw PatchError("a record at offset 0x454F46 would read as \"EOF\"");
        // The offset is three bytes, big-endian: 0x7FC0 gives 00 7F C0.
        for (int shift : {16, 8, 0})
            out += char((offset >> shift) & 0xFF);
        const std::size_t size = end - first;
        // The size is two bytes, big-endian, so 300 gives 01 2C. A run is never empty, so this is
        // never the 0 that marks a run-length record.
        out += char(size >> 8);
        out += char(size & 0xFF);
        out.append(reinterpret_cast<const char*>(bytes.data()) + first, size);
    }
    out += kIpsTrailer;
    return out;
}

IpsResult applyIps(std::string_view patch, const Table& table) {
    if (!patch.starts_with(kIpsHeader))
        throw PatchError(0, "expected the header \"PATCH\"");
    store::TableBytes bytes = store::bytesOfTable(table);
    IpsResult result;
    PatchReader reader(patch, kIpsHeader.size(), patch.size());
    for (std::size_t records = 0;; ++records) {
        const std::size_t recordAt = reader.at();
        // The trailer is looked for only where a record would start and at least three bytes
        // remain.
        if (reader.left() >= kIpsTrailer.size() &&
            patch.substr(recordAt, kIpsTrailer.size()) == kIpsTrailer) {
            reader.take(kIpsTrailer.size(), recordAt, "\"EOF\"");
            // Exactly three bytes after "EOF" would be a truncation size. It gets its own message
            // because a store patch keeps the image's length.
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
        // The count is checked before each record is read, so a patch is refused at the start of
        // the record after the kMostIpsRecords-th.
        if (records == kMostIpsRecords)
            throw PatchError(recordAt, "more than " + std::to_string(kMostIpsRecords) +
                                           " records; a store patch needs a few hundred at most");
        const std::uint64_t offset = reader.bigEndian(3, recordAt, "a record's offset");
        std::uint64_t length = reader.bigEndian(2, recordAt, "a record's size");
        std::optional<std::uint8_t> fill;
        std::string_view data;
        // A size of 0 marks a run-length record: a two-byte count follows, then one byte that is
        // written count times. A count of 0 is refused.
        if (length == 0) {
            length = reader.bigEndian(2, recordAt, "a run-length record's count");
            fill = std::uint8_t(reader.take(1, recordAt, "a run-length record's byte")[0]);
            if (length == 0)
                throw PatchError(recordAt, "a run-length record of no bytes");
        } else {
            data = reader.take(std::size_t(length), recordAt, "a record's bytes");
        }
        // length is at least 1 here, so offset + length - 1 is the last byte written.
        const std::string writes = "the record writes bytes " + offsetText(offset) + " to " +
                                   offsetText(offset + length - 1) + " of the image";
        // The layout whose table holds the whole record, if either does.
        std::optional<Layout> layout;
        // Both layouts are tried. When both tables hold the record, the later one, NoHeader, is
        // kept.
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
        // Every record must fall in the same layout's table, so madeFor names the one layout the
        // whole patch was made for.
        if (result.madeFor && *result.madeFor != *layout)
            throw PatchError(recordAt, writes + ", inside the store table of " +
                                           store::layoutName(*layout) +
                                           "; the records before it write that of " +
                                           store::layoutName(*result.madeFor));
        result.madeFor = layout;
        // The containment check above keeps first + i inside the table's place.
        const std::uint64_t first = offset - placeIn(*layout).first;
        for (std::uint64_t i = 0; i < length; ++i)
            bytes[std::size_t(first + i)] = fill ? *fill : std::uint8_t(data[std::size_t(i)]);
    }
    // A patch with no records gives back the table unchanged, with madeFor left empty.
    result.table = store::tableFromBytes(bytes);
    return result;
}

} // namespace patch
