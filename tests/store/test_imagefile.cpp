/*
 * Tests the store's image file: the layout picked from a file's size, the offsets of its store
 * table and marker, opening that refuses bad files, bounded reads, writes kept inside the table,
 * the all-or-nothing write of table runs, closing and file identity. Most cases run twice through
 * overBothFileOps, once over the real POSIX calls and once over scripted calls that count
 * descriptors, so each pass must leave none open. The file cases write an Image into a fresh
 * Folder, and several reload it afterwards to prove what was or was not written.
 */
#include "store/FileError.h"
#include "store/ImageFile.h"
#include "store/TableWrite.h"
#include "tests/support/BadFiles.h"
#include "tests/support/Fixtures.h"

#include <doctest/doctest.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace store;
using fixtures::BadFile;
using fixtures::FileOpsUnderTest;
using fixtures::Folder;
using tools::Image;

namespace {

// Runs test over the real file calls, then over the scripted ones, which count the
// descriptors left open: none may be.
template <typename Test> void overBothFileOps(const Test& test) {
    store::PosixFileOps posix;
    ScriptedFileOps scripted;
    {
        // The block ends this INFO's scope, so a failure in the scripted pass is not labelled as a
        // real-file one.
        INFO("over the real file calls");
        test(FileOpsUnderTest{posix});
    }
    INFO("over the scripted file calls");
    test(FileOpsUnderTest{scripted, &scripted});
    // Checked after the whole test body returns, so a file left open by any row, even one that
    // threw, fails here.
    CHECK_EQ(scripted.openDescriptors(), 0);
}

struct SlotOffsetsRow {
    std::string name;
    int store;
    int slot;
    std::int64_t offset;
};

std::vector<SlotOffsetsRow> slotOffsets_rows() {
    std::vector<SlotOffsetsRow> rows;
    // Slots are one byte each and seven to a store: store 1 starts at 0x1578B9 + 7 = 0x1578C0,
    // store 5 at + 35 = 0x1578DC, store 64 at + 448 = 0x157A79.
    rows.push_back({"store 0, first slot", 0, 0, std::int64_t(0x1578B9)});
    rows.push_back({"store 0, last slot", 0, 6, std::int64_t(0x1578BF)});
    rows.push_back({"store 1, first slot", 1, 0, std::int64_t(0x1578C0)});
    rows.push_back({"store 5, first slot", 5, 0, std::int64_t(0x1578DC)});
    rows.push_back({"store 64, first slot", 64, 0, std::int64_t(0x157A79)});
    rows.push_back({"store 64, last slot", 64, 6, std::int64_t(0x157A7F)});
    return rows;
}

TEST_CASE("slotOffsets") {
    for (const SlotOffsetsRow& row : slotOffsets_rows()) {
        INFO(row.name);
        // The two-argument slotOffset and one-argument inTable take no layout; these offsets match
        // the headered rows in layouts.
        REQUIRE_EQ(slotOffset(row.store, row.slot), row.offset);
        REQUIRE(inTable(row.offset));
    }
}

// The layout from the size alone, and where it puts the table and the marker.
struct LayoutsRow {
    std::string name;
    std::int64_t size;
    int layout;
    std::int64_t tableOffset;
    std::int64_t tableEnd; // just past the table's last byte
    std::int64_t marker;
};

std::vector<LayoutsRow> layouts_rows() {
    std::vector<LayoutsRow> rows;
    const auto headered = int(Layout::CopierHeader), headerless = int(Layout::NoHeader),
               other = int(Layout::OtherSize);
    // A headered image puts everything 512 bytes later than a headerless one: tables at 0x1578B9
    // and 0x1576B9, markers at 0x101D0 and 0xFFD0.
    rows.push_back({"4 MiB + 512", std::int64_t(4194816), headered, std::int64_t(0x1578B9),
                    std::int64_t(0x157A7F + 1), std::int64_t(0x101D0)});
    // 1375 KiB + 512 = 1408512 bytes reaches past the table's end at 1407616, while 1374 KiB + 512
    // = 1407488 would stop short.
    rows.push_back({"the fewest headered bytes that hold the table",
                    std::int64_t(1375 * 1024 + 512), headered, std::int64_t(1407161),
                    std::int64_t(1407616), std::int64_t(66000)});
    rows.push_back({"3 MiB", std::int64_t(3145728), headerless, std::int64_t(0x1576B9),
                    std::int64_t(0x15787F + 1), std::int64_t(0xFFD0)});
    // 43 banks of 32 KiB make 1409024 bytes; the headerless table ends 512 bytes before the
    // headered one, at 1407104.
    rows.push_back({"43 banks", std::int64_t(43 * 32768), headerless, std::int64_t(1406649),
                    std::int64_t(1407104), std::int64_t(65488)});
    // Every OtherSize row expects the headered layout's offsets.
    rows.push_back({"exactly the table's end", std::int64_t(1407616), other, std::int64_t(1407161),
                    std::int64_t(1407616), std::int64_t(66000)});
    rows.push_back({"4 MiB + 1", std::int64_t(4194305), other, std::int64_t(1407161),
                    std::int64_t(1407616), std::int64_t(66000)});
    // These sizes fall on 1 KiB and 16 KiB boundaries, yet are neither a whole number of 32 KiB
    // banks, as the headerless rows are, nor 512 past a KiB, as the headered rows are.
    rows.push_back({"a multiple of 1024, not of 32 KiB", std::int64_t(2049 * 1024), other,
                    std::int64_t(1407161), std::int64_t(1407616), std::int64_t(66000)});
    rows.push_back({"a multiple of 16 KiB, not of 32 KiB", std::int64_t(129 * 16384), other,
                    std::int64_t(1407161), std::int64_t(1407616), std::int64_t(66000)});
    return rows;
}

TEST_CASE("layouts") {
    for (const LayoutsRow& row : layouts_rows()) {
        INFO(row.name);
        const Layout found = layoutOfSize(row.size);
        REQUIRE_EQ(int(found), row.layout);
        REQUIRE_EQ(tableOffset(found), row.tableOffset);
        REQUIRE_EQ(slotOffset(found, 0, 0), row.tableOffset);
        REQUIRE_EQ(recordOffset(found, 0), row.tableOffset);
        REQUIRE_EQ(tableEnd(found), row.tableEnd);
        // Store 64's last slot is the table's last byte, so no store follows it.
        REQUIRE_EQ(slotOffset(found, 64, kSlotsPerStore - 1), row.tableEnd - 1);
        REQUIRE_EQ(markerOffset(found), row.marker);
        REQUIRE(inTable(found, row.tableOffset));
        REQUIRE(inTable(found, row.tableEnd - 1));
        // One byte on either side must fall outside the table, which pins both ends exactly.
        REQUIRE((!inTable(found, row.tableOffset - 1) && !inTable(found, row.tableEnd)));
    }
}

TEST_CASE("bytesAroundTableBelongToNoStore") {
    REQUIRE(!inTable(0x1578B9 - 1));
    REQUIRE(!inTable(0x157A7F + 1));
    // 455 = 65 stores of 7 slots, store 0 to store 64.
    REQUIRE_EQ(kTableEnd - kTableOffset, Offset(455));
}

// Reads see the byte at the offset, counted from 0.
TEST_CASE("readsAtOffsets") {
    overBothFileOps([&](FileOpsUnderTest files_) {
        Folder folder;
        Image image;
        // Offsets count from 0, so the last byte is at size - 1; one past it and -1 must both
        // throw instead of reading.
        const auto lastByte = Offset(image.bytes.size()) - 1;
        image.set(0, 0xA1);
        image.set(kTableOffset, 0xB2);
        image.set(kTableEnd - 1, 0xC3);
        image.set(lastByte, 0xD4);
        const auto path = folder.write("rom.smc", image);
        auto file = ImageFile::open(files_.ops, path);
        const auto byteAt = [&](Offset offset) {
            std::uint8_t byte = 0;
            file.read(offset, {&byte, 1});
            return byte;
        };
        REQUIRE_EQ(byteAt(0), std::uint8_t(0xA1));
        REQUIRE_EQ(byteAt(kTableOffset), std::uint8_t(0xB2));
        REQUIRE_EQ(byteAt(kTableEnd - 1), std::uint8_t(0xC3));
        REQUIRE_EQ(byteAt(lastByte), std::uint8_t(0xD4));
        REQUIRE_THROWS_AS(byteAt(lastByte + 1), FileError);
        REQUIRE_THROWS_AS(byteAt(-1), FileError);
    });
}

// Opening refuses what is not a whole image; it never creates a file.
TEST_CASE("openRefuses") {
    overBothFileOps([&](FileOpsUnderTest files_) {
        for (const fixtures::BadFileCase& bad : fixtures::badFileCases(
                 {BadFile::EmptyName, BadFile::Missing, BadFile::Directory, BadFile::Fifo,
                  BadFile::Empty, BadFile::MarkerShort, BadFile::TableShort})) {
            INFO(bad.row);
            const BadFile badFile = bad.kind;
            const std::string reason = bad.reason;
            Folder folder;
            std::string path = folder.path("rom.smc");
            // makeBadFile must succeed, or the case would test nothing.
            REQUIRE(fixtures::makeBadFile(BadFile(badFile), path));
            try {
                ImageFile::open(files_.ops, path);
                FAIL("open accepted it");
            } catch (const FileError& error) {
                const std::string message = error.what();
                REQUIRE_MESSAGE(message.find(reason) != std::string::npos, message);
                // error.file must be the path as given, for every kind of bad file, the empty name
                // included.
                REQUIRE_EQ(error.file, path);
            }
            if (BadFile(badFile) == BadFile::Missing)
                REQUIRE(!std::filesystem::exists(path));
        }
    });
}

TEST_CASE("openRefusesReadOnlyFile") {
    overBothFileOps([&](FileOpsUnderTest files_) {
        Folder folder;
        const auto path = folder.write("rom.smc", Image());
        std::filesystem::permissions(path, std::filesystem::perms::owner_read);
        // A superuser can write whatever the mode bits say, which would let open succeed, so
        // access() detects that and the case is skipped.
        if (::access(path.c_str(), W_OK) == 0) {
            MESSAGE("skipped: this user may write to read-only files (root); scripts/test runs "
                    "this test again as an unprivileged user");
            return;
        }
        REQUIRE_THROWS_AS(ImageFile::open(files_.ops, path), FileError);
    });
}

TEST_CASE("fileOfExactlyTheTableEndOpens") {
    overBothFileOps([&](FileOpsUnderTest files_) {
        Folder folder;
        // An image of exactly kTableEnd bytes has nothing after the table.
        const auto path = folder.write("rom.smc", Image(kTableEnd));
        auto file = ImageFile::open(files_.ops, path);
        REQUIRE_EQ(file.length(), kTableEnd);
        const std::uint8_t byte = 9;
        file.write(kTableEnd - 1, {&byte, 1});
        file.close();
        // The write at the table's last byte neither grows the file nor is missing after close().
        REQUIRE_EQ(std::filesystem::file_size(path), std::uintmax_t(kTableEnd));
        REQUIRE_EQ(Image::load(path).at(kTableEnd - 1), byte);
    });
}

// Writes land only inside the store table where the image's layout puts it: a
// write that reaches outside it, even by one byte, changes nothing. The other
// layout's table is outside it too.
struct WritesOutsideTableAreRefusedRow {
    std::string name;
    std::int64_t length;
    std::int64_t first;
    int count;
};

std::vector<WritesOutsideTableAreRefusedRow> writesOutsideTableAreRefused_rows() {
    std::vector<WritesOutsideTableAreRefusedRow> rows;
    for (const auto& layout : fixtures::kLayoutRows) {
        const std::int64_t length = layout.length;
        const Layout is = layoutOfSize(length);
        const Layout other = is == Layout::NoHeader ? Layout::CopierHeader : Layout::NoHeader;
        // before and end are the first bytes just outside the table on each side.
        const std::int64_t before = tableOffset(is) - 1, end = tableEnd(is);
        rows.push_back(
            {fixtures::rowName("%s, first byte", layout.name), length, std::int64_t(0), 1});
        rows.push_back({fixtures::rowName("%s, marker", layout.name), length,
                        std::int64_t(markerOffset(is)), 3});
        rows.push_back(
            {fixtures::rowName("%s, just before the table", layout.name), length, before, 1});
        // Seven bytes from before cover six table bytes plus one outside, and the whole write is
        // refused.
        rows.push_back({fixtures::rowName("%s, a record starting one before", layout.name), length,
                        before, 7});
        // Seven bytes from end - 6 reach end, one past the table's last byte.
        rows.push_back(
            {fixtures::rowName("%s, a record ending one after", layout.name), length, end - 6, 7});
        rows.push_back(
            {fixtures::rowName("%s, just after the table", layout.name), length, end, 1});
        // The two layouts' tables lie 512 bytes apart and each is 455 bytes long, so the other
        // layout's store 0 lies wholly outside this table.
        rows.push_back({fixtures::rowName("%s, the other layout's store 0", layout.name), length,
                        std::int64_t(recordOffset(other, 0)), 7});
        rows.push_back({fixtures::rowName("%s, past the end", layout.name), length, length, 1});
    }
    return rows;
}

TEST_CASE("writesOutsideTableAreRefused") {
    overBothFileOps([&](FileOpsUnderTest files_) {
        for (const WritesOutsideTableAreRefusedRow& row : writesOutsideTableAreRefused_rows()) {
            INFO(row.name);
            const std::int64_t length = row.length;
            const std::int64_t first = row.first;
            const int count = row.count;
            Folder folder;
            // Random contents make any stray write show up when the file is reloaded and compared.
            const Image image = Image::random(7, length);
            const auto path = folder.write("rom.smc", image);
            {
                auto file = ImageFile::open(files_.ops, path);
                const std::vector<std::uint8_t> bytes(count, 0x55);
                REQUIRE_THROWS_AS(file.write(first, bytes), FileError);
            }
            REQUIRE_EQ(Image::load(path).bytes, image.bytes);
        }
    });
}

// The write transaction checks every run before it writes any byte: a run that
// overlaps another, reaches outside the table or holds no whole number of records
// is refused with nothing written, even when it comes after good runs.
struct BadRunsWriteNothingRow {
    std::string name;
    int secondStore;
    int secondBytes;
    int failure;
    std::string reason;
};

std::vector<BadRunsWriteNothingRow> badRunsWriteNothing_rows() {
    std::vector<BadRunsWriteNothingRow> rows;
    const int refused = int(Failure::Refused), outside = int(Failure::WriteOutsideTable);
    // The first run covers stores 3 and 4 (14 bytes, two records), so 14 bytes from store 4
    // overlap it.
    rows.push_back({"overlapping the first", 4, 14, refused, "runs to write hold store 4"});
    // From store 64, 14 bytes reach store 65, past the last store; an empty reason matches any
    // message, since find("") returns 0.
    rows.push_back({"past store 64", 64, 14, outside, ""});
    rows.push_back({"before store 0", -1, 7, outside, ""});
    // Neither 6 nor 0 is a positive multiple of 7, the record size.
    rows.push_back({"a part of a record", 20, 6, refused, "not a whole number"});
    rows.push_back({"no bytes", 20, 0, refused, "not a whole number"});
    return rows;
}

TEST_CASE("badRunsWriteNothing") {
    overBothFileOps([&](FileOpsUnderTest files_) {
        for (const BadRunsWriteNothingRow& row : badRunsWriteNothing_rows()) {
            INFO(row.name);
            const int secondStore = row.secondStore;
            const int secondBytes = row.secondBytes;
            const int failure = row.failure;
            const std::string reason = row.reason;
            Folder folder;
            const Image image = Image::random(11);
            const auto path = folder.write("rom.smc", image);
            const auto runOf = [&](int store, int bytes) {
                // expected holds the records as they now are, so only the refusal, not a mismatch
                // with the file, can stop the write.
                std::vector<std::uint8_t> expected(std::size_t(bytes), 0);
                // The guard keeps image.record within the table, so a run that starts at -1 or
                // reaches past store 64 leaves zeros instead of reading out of range.
                for (int i = 0; i < bytes && store >= 0 && store + i / 7 < kStoreCount; ++i)
                    expected[std::size_t(i)] = image.record(store + i / 7)[std::size_t(i % 7)];
                return TableRun{store, expected,
                                std::vector<std::uint8_t>(std::size_t(bytes), 0x55)};
            };
            // The temporary ImageFile closes at the end of this statement, leaving only its
            // identity and the layout for writeTableRuns.
            const ReadImage read{ImageFile::open(files_.ops, path).identity(), image.layout()};
            try {
                writeTableRuns(files_.ops, path, read,
                               {runOf(3, 14), runOf(secondStore, secondBytes)});
                FAIL("bad runs were written");
            } catch (const FileError& error) {
                REQUIRE_EQ(int(error.failure), failure);
                REQUIRE_MESSAGE(error.reason.find(reason) != std::string::npos, error.what());
                // Every refusal must report that nothing was written, and the reload below
                // confirms it byte for byte.
                REQUIRE_EQ(int(error.aftermath), int(Aftermath::NothingWritten));
            }
            REQUIRE_EQ(Image::load(path).bytes, image.bytes);
        }
    });
}

TEST_CASE("closedOnEveryPath") {
    overBothFileOps([&](FileOpsUnderTest files_) {
        Folder folder;
        const auto path = folder.write("rom.smc", Image());
        { auto file = ImageFile::open(files_.ops, path); } // the destructor closes it
        auto file = ImageFile::open(files_.ops, path);
        file.close();
        // A second close must be harmless, and a read after it must throw FileError.
        file.close();
        std::uint8_t byte = 0;
        REQUIRE_THROWS_AS(file.read(1, {&byte, 1}), FileError);
    });
}

// The identity names the file, not the path: another file renamed over the path
// has another one.
TEST_CASE("identityFollowsTheFile") {
    overBothFileOps([&](FileOpsUnderTest files_) {
        Folder folder;
        const auto path = folder.write("rom.smc", Image());
        const auto first = ImageFile::open(files_.ops, path).identity();
        // Opening the same file twice gives equal identities.
        REQUIRE(ImageFile::open(files_.ops, path).identity() == first);
        const auto other = folder.write("other.smc", Image());
        std::filesystem::rename(other, path);
        REQUIRE(!(ImageFile::open(files_.ops, path).identity() == first));
    });
}

} // namespace

// An output that is also an input is refused in one phrase, which names the input
// when it is known; nothing was written.
TEST_CASE("inputIsOutputNamesTheInput") {
    const FileError named = inputIsOutput("rom.smc", "edit.ips");
    // Given the second name, sameFile() adds it in parentheses, while what() keeps the short
    // phrase.
    REQUIRE_EQ(named.sameFile(), "input file is output file (it is also edit.ips)");
    REQUIRE_EQ(std::string(named.what()), "input file is output file");
    REQUIRE_EQ(named.file, "rom.smc");
    REQUIRE_EQ(int(named.aftermath), int(Aftermath::NothingWritten));
    // With only one name, sameFile() is the bare phrase.
    REQUIRE_EQ(inputIsOutput("-").sameFile(), "input file is output file");
}
