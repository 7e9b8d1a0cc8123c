// Reading the whole table, and loading stores into an image: only the listed
// stores' bytes change, in one write per run of consecutive stores; and under every
// single failing file call of a load, the image is as it was or the message says
// truthfully what it holds.
#include "messages/TerminalLines.h"
#include "store/FileError.h"
#include "store/ImageReader.h"
#include "store/TableLoad.h"
#include "tests/support/BadFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Strings.h"
#include "text/TableText.h"

#include <algorithm>
#include <doctest/doctest.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace store;
using fixtures::BadFile;
using fixtures::Folder;
using messages::lineFor;
using text::ListedStore;
using tools::Image;
using Call = ScriptedFileOps::Call;
using Fault = ScriptedFileOps::Fault;

namespace {

// Three runs of consecutive stores: 3 to 5, 20, 64.
std::vector<ListedStore> listedStores() {
    std::vector<ListedStore> stores;
    for (int s : {20, 4, 64, 3, 5})
        stores.push_back({s, {std::uint8_t(s), 1, 2, 3, 4, 5, std::uint8_t(255 - s)}});
    return stores;
}

// The load command's sequence once its text is read: the table read, the listed
// stores set, the changed ones written.
int loadStores(FileOps& ops, const std::string& path, const std::vector<ListedStore>& stores) {
    const TableChange change = readTableChange(ops, path, [&](const ImageFile&, Table table) {
        for (const ListedStore& store : stores)
            table[store.store] = store.ids;
        return table;
    });
    return writeTableChange(ops, path, change);
}

Image loaded(Image image, const std::vector<ListedStore>& stores) {
    for (const auto& store : stores)
        image.setRecord(store.store, store.ids);
    return image;
}

} // namespace

// Each test case runs over a fresh scripted file layer, which must have every
// descriptor closed at its end.
struct TableLoadSuite {
    ~TableLoadSuite() { CHECK_EQ(files_.openDescriptors(), 0); }

    std::string failure(const std::string& path) {
        try {
            loadStores(files_, path, listedStores());
        } catch (const FileError& error) {
            return lineFor(error);
        }
        return {};
    }

    Folder folder_;
    ScriptedFileOps files_;
};

struct ReadsTheWholeTableInOneReadRow {
    std::string label;
    std::int64_t length;
};

std::vector<ReadsTheWholeTableInOneReadRow> readsTheWholeTableInOneRead_rows() {
    std::vector<ReadsTheWholeTableInOneReadRow> rows;
    for (const auto& row : fixtures::kLayoutRows)
        rows.push_back({row.name, std::int64_t(row.length)});
    rows.push_back({"neither layout's size", std::int64_t(kTableEnd + 100)});
    return rows;
}

TEST_CASE_FIXTURE(TableLoadSuite, "readsTheWholeTableInOneRead") {
    for (const ReadsTheWholeTableInOneReadRow& row : readsTheWholeTableInOneRead_rows()) {
        INFO(row.label);
        const std::int64_t length = row.length;
        const Image image = Image::random(1, length);
        files_.reset();
        const ImageTable read = readImageTableOf(files_, folder_.write("rom.smc", image));
        REQUIRE_EQ(read.layout, image.layout());
        REQUIRE_EQ(read.length, Offset(length));
        for (int s = 0; s < kStoreCount; ++s)
            REQUIRE(read.table[s] == image.record(s));
        // Four calls: open, its size, one read of the 455 bytes, close; an image of
        // neither layout's size first reads where its internal header may lie.
        if (image.layout() == Layout::OtherSize)
            REQUIRE_EQ(files_.log, (std::vector<Call>{Call::Open, Call::Fstat, Call::Pread,
                                                      Call::Pread, Call::Close}));
        else
            REQUIRE_EQ(files_.log,
                       (std::vector<Call>{Call::Open, Call::Fstat, Call::Pread, Call::Close}));
    }
}

// An image of neither layout's size is read where its internal header's checksum
// pair lies, when exactly one of the two places holds a valid one; else at the
// positions of an image with a copier header, as before.
TEST_CASE_FIXTURE(TableLoadSuite, "anImageOfNeitherSizeByItsInternalHeader") {
    struct Row {
        std::string name;
        bool pairWithHeader, pairWithoutHeader;
        Layout layout;
    };
    const Row rows[] = {
        {"a pair where a header-less image has it", false, true, Layout::OtherSizeNoHeader},
        {"a pair where a headered image has it", true, false, Layout::OtherSize},
        {"pairs at both places", true, true, Layout::OtherSize},
        {"no pair", false, false, Layout::OtherSize},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        Image image = Image::random(31, kTableEnd + 100);
        const auto setPair = [&](Layout at, bool valid) {
            const Offset first = checksumPairOffset(at);
            image.set(first, 0x34), image.set(first + 1, 0x12);
            image.set(first + 2, 0xCB), image.set(first + 3, valid ? 0xED : 0xEE);
        };
        setPair(Layout::CopierHeader, row.pairWithHeader);
        setPair(Layout::NoHeader, row.pairWithoutHeader);
        const std::string path = folder_.write("odd.bin", image);
        const ImageTable read = readImageTableOf(files_, path);
        REQUIRE_EQ(read.layout, row.layout);
        for (int s : {0, 33, 64})
            for (int k : {0, 6})
                REQUIRE_EQ(read.table[s][k], image.at(slotOffset(row.layout, s, k)));
        // A load writes where it read.
        loadStores(files_, path, listedStores());
        Image expected = image;
        for (const ListedStore& store : listedStores())
            for (int k = 0; k < kSlotsPerStore; ++k)
                expected.set(slotOffset(row.layout, store.store, k), store.ids[k]);
        REQUIRE(Image::load(path).bytes == expected.bytes);
    }
}

// Two of our programs never interleave a save's check and write: the image is
// locked from the open for writing to the close. A save waits for another's lock,
// and refuses, writing nothing, when it is not let go.
TEST_CASE_FIXTURE(TableLoadSuite, "savesHoldALock") {
    const Image image = Image::random(32);
    const std::string path = folder_.write("rom.smc", image);
    files_.reset();
    loadStores(files_, path, listedStores());
    const auto lock = std::find(files_.log.begin(), files_.log.end(), Call::Lock);
    REQUIRE(lock != files_.log.end());
    // Taken after the open for writing, before the bytes are checked.
    const auto pwrite = std::find(files_.log.begin(), files_.log.end(), Call::Pwrite);
    REQUIRE(lock < pwrite);
    REQUIRE_EQ(std::count(lock, pwrite, Call::Pread), 3); // the three runs checked

    // Another holds the lock for a moment: the save waits, then writes.
    const Image fresh = Image::random(33);
    fresh.save(path);
    const int holder = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    REQUIRE(holder >= 0);
    struct flock held {};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    REQUIRE_EQ(::fcntl(holder, F_OFD_SETLK, &held), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::usleep(300 * 1000);
        ::_exit(0); // its copy of the descriptor goes; the parent's keeps the lock
    }
    ::close(holder); // the lock is the child's alone now, until it ends
    loadStores(files_, path, listedStores());
    ::waitpid(child, nullptr, 0);
    REQUIRE(Image::load(path).bytes == loaded(fresh, listedStores()).bytes);

    // Held on: refused after the wait, nothing written.
    fresh.save(path);
    const int keeper = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    REQUIRE_EQ(::fcntl(keeper, F_OFD_SETLK, &held), 0);
    const std::string said = failure(path);
    ::close(keeper);
    REQUIRE_MESSAGE(fixtures::contains(said, "cannot lock it to write it: another program is "
                                             "saving it and still holds its lock"),
                    said);
    REQUIRE_MESSAGE(fixtures::contains(said, "nothing was written"), said);
    REQUIRE(Image::load(path).bytes == fresh.bytes);
}

// Another file renamed over the image, or the image removed, between the check and
// the end of the load: the stores went into the file that was there, and the line
// says so rather than that the load was done.
TEST_CASE_FIXTURE(TableLoadSuite, "replacedWhileLoaded") {
    for (const bool removed : {false, true}) {
        INFO(removed);
        const Image image = Image::random(34);
        const Image other = Image::random(35);
        const std::string path = folder_.write("rom.smc", image);
        const std::string kept = folder_.path("kept.smc");
        std::filesystem::remove(kept);
        REQUIRE_EQ(::link(path.c_str(), kept.c_str()), 0);
        const std::string otherPath = folder_.write("other.smc", other);
        files_.reset();
        files_.beforeCall(Call::Fsync, 1, [&] {
            if (removed)
                ::unlink(path.c_str());
            else
                ::rename(otherPath.c_str(), path.c_str());
        });
        const std::string said = failure(path);
        REQUIRE_MESSAGE(fixtures::contains(said, "stores 3 to 5, 20, 64 were written into the file "
                                                 "that was at this path when the load began"),
                        said);
        REQUIRE_MESSAGE(fixtures::contains(said, "the file there now is unchanged"), said);
        REQUIRE(Image::load(kept).bytes == loaded(image, listedStores()).bytes);
        if (!removed)
            REQUIRE(Image::load(path).bytes == other.bytes);
    }
}

// The twin of the other layout holds the same table, 512 bytes away.
TEST_CASE_FIXTURE(TableLoadSuite, "twinsHoldTheSameTable") {
    const Image headered = Image::random(11);
    const Image headerless = headered.withoutHeader();
    REQUIRE_EQ(headered.layout(), Layout::CopierHeader);
    REQUIRE_EQ(headerless.layout(), Layout::NoHeader);
    const Table a = readImageTableOf(files_, folder_.write("a.smc", headered)).table;
    const Table b = readImageTableOf(files_, folder_.write("b.sfc", headerless)).table;
    REQUIRE(a == b);
    for (int s = 0; s < kStoreCount; ++s)
        REQUIRE(a[s] == headered.record(s));
}

// A header-less image must reach its own table's end, 512 bytes earlier; one of
// a whole number of banks that does not is refused.
TEST_CASE_FIXTURE(TableLoadSuite, "aShortHeaderlessImageIsRefused") {
    const Offset banks42 = 42 * kBankBytes;
    const auto path = folder_.write("short.sfc", Image(banks42));
    try {
        readImageTableOf(files_, path);
        FAIL("the table was read");
    } catch (const FileError& error) {
        REQUIRE_MESSAGE(
            fixtures::contains(lineFor(error),
                               "holds 1376256 bytes, and the store table of an image without "
                               "a copier header ends at byte 1407104"),
            error.what());
    }
}

// Reading the table and loading into it refuse what open() refuses, and say it
// the same way; the load writes nothing, and creates and extends nothing.
TEST_CASE_FIXTURE(TableLoadSuite, "readingRefuses") {
    for (const fixtures::BadFileCase& bad :
         fixtures::badFileCases({BadFile::EmptyName, BadFile::Missing, BadFile::Directory,
                                 BadFile::Fifo, BadFile::Empty, BadFile::TableShort})) {
        INFO(bad.row);
        const BadFile badFile = bad.kind;
        const std::string reason = bad.reason;
        Folder folder;
        std::string path = folder.path("bad.smc");
        REQUIRE(fixtures::makeBadFile(BadFile(badFile), path));
        try {
            readImageTableOf(files_, path);
            FAIL("the table was read");
        } catch (const FileError& error) {
            REQUIRE_MESSAGE(fixtures::contains(lineFor(error), reason), lineFor(error));
        }
        const std::string message = failure(path);
        REQUIRE_MESSAGE(fixtures::contains(message, reason), message);
        REQUIRE_MESSAGE(fixtures::contains(message, "nothing was written"), message);
        if (BadFile(badFile) == BadFile::Missing)
            REQUIRE(!std::filesystem::exists(path));
        if (BadFile(badFile) == BadFile::TableShort)
            REQUIRE_EQ(std::filesystem::file_size(path), std::uintmax_t(kTableEnd - 1));
    }
}

// A read-only image is read through a read-only handle, which takes no write; a
// load that changes nothing needs no more (as an unprivileged user, opening it
// for writing would be refused).
TEST_CASE_FIXTURE(TableLoadSuite, "readOnlyImagesRead") {
    Folder folder;
    const Image before = Image::random(2);
    const auto path = folder.write("rom.smc", before);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    auto image = ImageFile::open(files_, path, ImageFile::Access::ReadOnly);
    const Table table = image.readTable();
    for (int s = 0; s < kStoreCount; ++s)
        REQUIRE(table[s] == before.record(s));
    const std::uint8_t byte = before.at(kTableOffset) ^ 1;
    REQUIRE_THROWS_AS(image.write(kTableOffset, {&byte, 1}), FileError);
    image.close();
    REQUIRE(Image::load(path).bytes == before.bytes);

    std::vector<ListedStore> same;
    for (int s : {3, 40})
        same.push_back({s, before.record(s)});
    files_.reset();
    REQUIRE_EQ(loadStores(files_, path, same), 0);
    REQUIRE_EQ(files_.openFlags.size(), std::size_t(1));
    REQUIRE_EQ(files_.openFlags[0] & O_ACCMODE, O_RDONLY);
}

struct ALoadChangesOnlyTheListedStoresRow {
    std::string label;
    std::int64_t length;
};

std::vector<ALoadChangesOnlyTheListedStoresRow> aLoadChangesOnlyTheListedStores_rows() {
    std::vector<ALoadChangesOnlyTheListedStoresRow> rows;
    for (const auto& row : fixtures::kLayoutRows)
        rows.push_back({row.name, std::int64_t(row.length)});
    return rows;
}

TEST_CASE_FIXTURE(TableLoadSuite, "aLoadChangesOnlyTheListedStores") {
    for (const ALoadChangesOnlyTheListedStoresRow& row : aLoadChangesOnlyTheListedStores_rows()) {
        INFO(row.label);
        const std::int64_t length = row.length;
        const Image before = Image::random(3, length);
        const auto path = folder_.write("rom.smc", before);
        files_.reset();
        REQUIRE_EQ(loadStores(files_, path, listedStores()), 5);
        REQUIRE_EQ(std::count(files_.log.begin(), files_.log.end(), Call::Pwrite), 3);
        REQUIRE(Image::load(path).bytes == loaded(before, listedStores()).bytes);

        files_.reset(); // the same again changes nothing and writes nothing
        REQUIRE_EQ(loadStores(files_, path, listedStores()), 0);
        REQUIRE_EQ(std::count(files_.log.begin(), files_.log.end(), Call::Pwrite), 0);
    }
}

TEST_CASE_FIXTURE(TableLoadSuite, "aWholeTableIsOneWrite") {
    const Image before = Image::random(4), other = Image::random(5);
    const auto path = folder_.write("rom.smc", before);
    std::vector<ListedStore> all;
    for (int s = 0; s < kStoreCount; ++s)
        all.push_back({s, other.record(s)});
    files_.reset();
    REQUIRE_EQ(loadStores(files_, path, all), kStoreCount);
    REQUIRE_EQ(std::count(files_.log.begin(), files_.log.end(), Call::Pwrite), 1);
    Image expected = before;
    for (int s = 0; s < kStoreCount; ++s)
        expected.setRecord(s, other.record(s));
    REQUIRE(Image::load(path).bytes == expected.bytes);
}

// Every call of a load, failing (or shortened) in turn.
struct EveryFailingCallRow {
    std::string label;
    int call;
    int fault;
};

std::vector<EveryFailingCallRow> everyFailingCall_rows() {
    std::vector<EveryFailingCallRow> rows;
    Folder folder;
    ScriptedFileOps files;
    const auto path = folder.write("count.smc", Image::random(6));
    loadStores(files, path, listedStores());
    const auto calls = files.log;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const char* name = ScriptedFileOps::name(calls[i]);
        rows.push_back({fixtures::rowName("call %d (%s) fails", int(i + 1), name), int(i + 1),
                        int(Fault::Error)});
        if (ScriptedFileOps::canBeShort(calls[i]))
            rows.push_back({fixtures::rowName("call %d (%s) is short", int(i + 1), name),
                            int(i + 1), int(Fault::Short)});
    }
    return rows;
}

TEST_CASE_FIXTURE(TableLoadSuite, "everyFailingCall") {
    for (const EveryFailingCallRow& row : everyFailingCall_rows()) {
        INFO(row.label);
        const int call = row.call;
        const int fault = row.fault;
        const Image before = Image::random(7);
        const Image after = loaded(before, listedStores());
        const auto path = folder_.write("rom.smc", before);
        files_.reset();
        files_.add({call, {}, Fault(fault), EIO});
        const std::string message = failure(path);
        REQUIRE(files_.fired);
        const auto now = Image::load(path).bytes;
        REQUIRE_EQ(now.size(), before.bytes.size());
        if (message.empty()) { // a short read is read on
            REQUIRE(now == after.bytes);
            continue;
        }
        REQUIRE_MESSAGE(fixtures::contains(message, path), message);
        if (now == before.bytes)
            REQUIRE_MESSAGE((fixtures::contains(message, "nothing was written") ||
                             fixtures::contains(message, "as it was")),
                            message);
        else if (now == after.bytes)
            REQUIRE_MESSAGE(fixtures::contains(message, "written and flushed"), message);
        else
            FAIL((std::string("the image holds neither the old records nor the new: ") + message));
    }
}

// A put back that fails too, in its write or in its flush, says which stores may
// hold new records: the bytes put back are as it was only once flushed.
struct AFailedPutBackNamesTheStoresRow {
    std::string label;
    int call;
    int number;
};

std::vector<AFailedPutBackNamesTheStoresRow> aFailedPutBackNamesTheStores_rows() {
    std::vector<AFailedPutBackNamesTheStoresRow> rows;
    rows.push_back({"the put back's write", int(Call::Pwrite), 3}); // after run 1, 2
    rows.push_back({"the put back's flush", int(Call::Fsync), 1});
    return rows;
}

TEST_CASE_FIXTURE(TableLoadSuite, "aFailedPutBackNamesTheStores") {
    for (const AFailedPutBackNamesTheStoresRow& row : aFailedPutBackNamesTheStores_rows()) {
        INFO(row.label);
        const int call = row.call;
        const int number = row.number;
        const Image before = Image::random(8);
        const auto path = folder_.write("rom.smc", before);
        files_.reset();
        files_.add({2, Call::Pwrite, Fault::Error, EIO}); // the second run
        files_.add({number, Call(call), Fault::Error, EIO});
        const std::string message = failure(path);
        REQUIRE_MESSAGE(fixtures::contains(message, "stores 3 to 5 may be only partly written"),
                        message);
        Image outside = Image::load(path);
        for (int s : {3, 4, 5})
            outside.setRecord(s, before.record(s));
        REQUIRE(outside.bytes == before.bytes);
    }
}

// Another program changes the image between the load's read and its write: the
// load writes nothing, and the image holds what the other program left.
struct ChangedBetweenReadAndWriteRow {
    std::string label;
    std::int64_t length;
    std::string change;
    std::string reason;
};

std::vector<ChangedBetweenReadAndWriteRow> changedBetweenReadAndWrite_rows() {
    std::vector<ChangedBetweenReadAndWriteRow> rows;
    for (const auto& row : fixtures::kLayoutRows) {
        const std::int64_t length = row.length;
        rows.push_back({fixtures::rowName("%s, a listed store rewritten", row.name), length,
                        "rewrite", "store 4 is not as it was read"});
        rows.push_back({fixtures::rowName("%s, another file renamed over it", row.name), length,
                        "rename", "another file has taken its place"});
        rows.push_back({fixtures::rowName("%s, removed and made anew, reusing the inode", row.name),
                        length, "recreate", "another file has taken its place"});
        rows.push_back(
            {fixtures::rowName("%s, made anew with the same inode, another birth time", row.name),
             length, "reborn", "another file has taken its place"});
        rows.push_back({fixtures::rowName("%s, its size moved to the other layout", row.name),
                        length, "relayout", "changed size since it was read: it is now an image"});
    }
    return rows;
}

TEST_CASE_FIXTURE(TableLoadSuite, "changedBetweenReadAndWrite") {
    for (const ChangedBetweenReadAndWriteRow& row : changedBetweenReadAndWrite_rows()) {
        INFO(row.label);
        const std::int64_t length = row.length;
        const std::string change = row.change;
        const std::string reason = row.reason;
        const Image before = Image::random(10, length);
        const auto path = folder_.write("rom.smc", before);
        Image theirs = before;
        theirs.set(before.slotAt(4, 1), before.at(before.slotAt(4, 1)) ^ 0x55);
        if (change == "relayout") // the other layout's length, bytes as they were
            theirs.bytes.resize(before.layout() == Layout::NoHeader
                                    ? before.bytes.size() + kCopierHeaderBytes
                                    : before.bytes.size() - kCopierHeaderBytes);
        files_.reset();
        if (change == "reborn") {
            // The file system hands the inode to a new file: the same device and
            // inode, born a second later. Only the birth time tells them apart.
            theirs = before;
            files_.editStatus = [](int number, FileStatus& status) {
                status.hasBirthTime = true;
                status.birthTime.tv_sec = number == 1 ? 1000 : 1001;
            };
        }
        files_.beforeCall(Call::Open, 2, [&] {
            if (change == "rewrite" || change == "relayout") {
                theirs.save(path);
            } else if (change == "rename") {
                theirs.save(folder_.path("other.smc"));
                std::filesystem::rename(folder_.path("other.smc"), path);
            } else if (change == "recreate") {
                std::filesystem::remove(path);
                theirs.save(path);
            }
        });
        const std::string message = failure(path);
        REQUIRE_MESSAGE((fixtures::contains(message, reason) &&
                         fixtures::contains(message, "nothing was written")),
                        message);
        REQUIRE(Image::load(path).bytes == theirs.bytes);
    }
}

// Another program truncates the image during the load.
TEST_CASE_FIXTURE(TableLoadSuite, "truncatedDuringTheLoad") {
    const Image before = Image::random(9);
    const auto path = folder_.write("rom.smc", before);
    files_.reset();
    files_.beforeCall(Call::Fstat, 3, [path] { std::filesystem::resize_file(path, 1000000); });
    const std::string message = failure(path);
    REQUIRE_MESSAGE((fixtures::contains(message, "changed size") &&
                     fixtures::contains(message, "nothing was written")),
                    message);
    REQUIRE_EQ(std::filesystem::file_size(path), std::uintmax_t(1000000));
}
