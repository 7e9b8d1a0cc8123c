#include "BadFiles.h"
#include "FileError.h"
#include "Fixtures.h"
#include "ImageFile.h"
#include "TableWrite.h"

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
        INFO("over the real file calls");
        test(FileOpsUnderTest{posix});
    }
    INFO("over the scripted file calls");
    test(FileOpsUnderTest{scripted, &scripted});
    CHECK_EQ(scripted.openDescriptors(), 0);
}

struct SlotPositionsRow {
    std::string name;
    int store;
    int slot;
    std::int64_t position;
};

std::vector<SlotPositionsRow> slotPositions_rows() {
    std::vector<SlotPositionsRow> rows;
    rows.push_back({"store 0 slot 1", 0, 1, std::int64_t(1407162)});
    rows.push_back({"store 0 slot 7", 0, 7, std::int64_t(1407168)});
    rows.push_back({"store 1 slot 1", 1, 1, std::int64_t(1407169)});
    rows.push_back({"store 5 slot 1", 5, 1, std::int64_t(1407197)});
    rows.push_back({"store 64 slot 1", 64, 1, std::int64_t(1407610)});
    rows.push_back({"store 64 slot 7", 64, 7, std::int64_t(1407616)});
    return rows;
}

TEST_CASE("slotPositions") {
    for (const SlotPositionsRow& row : slotPositions_rows()) {
        INFO(row.name);
        const int store = row.store;
        const int slot = row.slot;
        const std::int64_t position = row.position;
        REQUIRE_EQ(slotPosition(store, slot), position);
        REQUIRE(inTable(position));
    }
}

// The layout from the size alone, and where it puts the table and the marker.
struct LayoutsRow {
    std::string name;
    std::int64_t size;
    int layout;
    std::int64_t tableFirst;
    std::int64_t tableLast;
    std::int64_t marker;
};

std::vector<LayoutsRow> layouts_rows() {
    std::vector<LayoutsRow> rows;
    const auto headered = int(Layout::CopierHeader), headerless = int(Layout::NoHeader),
               other = int(Layout::OtherSize);
    // 1-based positions: the hexadecimal offsets plus one.
    rows.push_back({"4 MiB + 512", std::int64_t(4194816), headered, std::int64_t(0x1578B9 + 1),
                    std::int64_t(0x157A7F + 1), std::int64_t(0x101D0 + 1)});
    rows.push_back({"the fewest headered bytes that hold the table",
                    std::int64_t(1375 * 1024 + 512), headered, std::int64_t(1407162),
                    std::int64_t(1407616), std::int64_t(66001)});
    rows.push_back({"3 MiB", std::int64_t(3145728), headerless, std::int64_t(0x1576B9 + 1),
                    std::int64_t(0x15787F + 1), std::int64_t(0xFFD0 + 1)});
    rows.push_back({"43 banks", std::int64_t(43 * 32768), headerless, std::int64_t(1406650),
                    std::int64_t(1407104), std::int64_t(65489)});
    rows.push_back({"exactly the table's end", std::int64_t(1407616), other, std::int64_t(1407162),
                    std::int64_t(1407616), std::int64_t(66001)});
    rows.push_back({"4 MiB + 1", std::int64_t(4194305), other, std::int64_t(1407162),
                    std::int64_t(1407616), std::int64_t(66001)});
    rows.push_back({"a multiple of 1024, not of 32 KiB", std::int64_t(2049 * 1024), other,
                    std::int64_t(1407162), std::int64_t(1407616), std::int64_t(66001)});
    rows.push_back({"a multiple of 16 KiB, not of 32 KiB", std::int64_t(129 * 16384), other,
                    std::int64_t(1407162), std::int64_t(1407616), std::int64_t(66001)});
    return rows;
}

TEST_CASE("layouts") {
    for (const LayoutsRow& row : layouts_rows()) {
        INFO(row.name);
        const std::int64_t size = row.size;
        const int layout = row.layout;
        const std::int64_t tableFirst = row.tableFirst;
        const std::int64_t tableLast = row.tableLast;
        const std::int64_t marker = row.marker;
        const Layout found = layoutOfSize(size);
        REQUIRE_EQ(int(found), layout);
        REQUIRE_EQ(store::tableFirst(found), tableFirst);
        REQUIRE_EQ(slotPosition(found, 0, 1), tableFirst);
        REQUIRE_EQ(store::tableLast(found), tableLast);
        REQUIRE_EQ(slotPosition(found, 64, 7), tableLast);
        REQUIRE_EQ(markerFirst(found), marker);
        REQUIRE((!inTable(found, tableFirst - 1) && !inTable(found, tableLast + 1)));
    }
}

TEST_CASE("bytesAroundTableBelongToNoStore") {
    REQUIRE(!inTable(1407161));
    REQUIRE(!inTable(1407617));
    REQUIRE_EQ(kTableLast - kTableFirst + 1, Position(455));
}

// Reads see the byte at the 1-based position, i.e. the 0-based offset minus one.
TEST_CASE("readsOneBasedPositions") {
    overBothFileOps([&](FileOpsUnderTest files_) {
        Folder folder;
        Image image;
        image.set(1, 0xA1);
        image.set(kTableFirst, 0xB2);
        image.set(kTableLast, 0xC3);
        image.set(image.bytes.size(), 0xD4);
        const auto path = folder.write("rom.smc", image);
        auto file = ImageFile::open(files_.ops, path);
        const auto byteAt = [&](Position position) {
            std::uint8_t byte = 0;
            file.read(position, {&byte, 1});
            return byte;
        };
        REQUIRE_EQ(byteAt(1), std::uint8_t(0xA1));
        REQUIRE_EQ(byteAt(kTableFirst), std::uint8_t(0xB2));
        REQUIRE_EQ(byteAt(kTableLast), std::uint8_t(0xC3));
        REQUIRE_EQ(byteAt(Position(image.bytes.size())), std::uint8_t(0xD4));
        REQUIRE_THROWS_AS(byteAt(Position(image.bytes.size()) + 1), FileError);
        REQUIRE_THROWS_AS(byteAt(0), FileError);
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
            REQUIRE(fixtures::makeBadFile(BadFile(badFile), path));
            try {
                ImageFile::open(files_.ops, path);
                FAIL("open accepted it");
            } catch (const FileError& error) {
                const std::string message = error.what();
                REQUIRE_MESSAGE(message.find(reason) != std::string::npos, message);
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
        const auto path = folder.write("rom.smc", Image(kTableLast));
        auto file = ImageFile::open(files_.ops, path);
        REQUIRE_EQ(file.length(), kTableLast);
        const std::uint8_t byte = 9;
        file.write(kTableLast, {&byte, 1});
        file.close();
        REQUIRE_EQ(std::filesystem::file_size(path), std::uintmax_t(kTableLast));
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
        const std::int64_t base = tableFirst(is) - 1, last = tableLast(is);
        rows.push_back(
            {fixtures::rowName("%s, first byte", layout.name), length, std::int64_t(1), 1});
        rows.push_back({fixtures::rowName("%s, marker", layout.name), length,
                        std::int64_t(markerFirst(is)), 3});
        rows.push_back(
            {fixtures::rowName("%s, just before the table", layout.name), length, base, 1});
        rows.push_back(
            {fixtures::rowName("%s, a record starting one before", layout.name), length, base, 7});
        rows.push_back(
            {fixtures::rowName("%s, a record ending one after", layout.name), length, last - 5, 7});
        rows.push_back(
            {fixtures::rowName("%s, just after the table", layout.name), length, last + 1, 1});
        rows.push_back({fixtures::rowName("%s, the other layout's store 0", layout.name), length,
                        std::int64_t(slotPosition(other, 0, 1)), 7});
        rows.push_back({fixtures::rowName("%s, past the end", layout.name), length, length + 1, 1});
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
    rows.push_back({"overlapping the first", 4, 14, refused, "runs to write hold store 4"});
    rows.push_back({"past store 64", 64, 14, outside, ""});
    rows.push_back({"before store 0", -1, 7, outside, ""});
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
                std::vector<std::uint8_t> expected(std::size_t(bytes), 0);
                for (int i = 0; i < bytes && store >= 0 && store + i / 7 < kStoreCount; ++i)
                    expected[std::size_t(i)] = image.record(store + i / 7)[std::size_t(i % 7)];
                return TableRun{store, expected,
                                std::vector<std::uint8_t>(std::size_t(bytes), 0x55)};
            };
            const ReadImage read{ImageFile::open(files_.ops, path).identity(), image.layout()};
            try {
                writeTableRuns(files_.ops, path, read,
                               {runOf(3, 14), runOf(secondStore, secondBytes)});
                FAIL("bad runs were written");
            } catch (const FileError& error) {
                REQUIRE_EQ(int(error.failure), failure);
                REQUIRE_MESSAGE(error.reason.find(reason) != std::string::npos, error.what());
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
    REQUIRE_EQ(named.sameFile(), "input file is output file (it is also edit.ips)");
    REQUIRE_EQ(std::string(named.what()), "input file is output file");
    REQUIRE_EQ(named.file, "rom.smc");
    REQUIRE_EQ(int(named.aftermath), int(Aftermath::NothingWritten));
    REQUIRE_EQ(inputIsOutput("-").sameFile(), "input file is output file");
}
