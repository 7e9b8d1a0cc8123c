// The web page's core, natively: what the page shows of an image of either layout,
// every edit through the document's door with undo and redo, apply, exports, and
// the checks of a save in place (the file's size and its table's bytes, as read).
#include "patch/Crc32.h"
#include "patch/Patches.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Strings.h"
#include "text/TableText.h"
#include "web/core/Page.h"

#include <cstdio>
#include <doctest/doctest.h>
#include <regex>
#include <tuple>

using fixtures::contains;
using tools::Image;
using web::Bytes;
using web::Page;

namespace {

Bytes bytesOf(const Image& image) {
    return Bytes::copyOf(std::span<const std::uint8_t>(image.bytes));
}

// The ids the view shows of store s.
std::vector<int> shownIds(const Page& page, int s) {
    const std::string view = page.view();
    const std::regex row("\"store\":\"" + std::to_string(s) + " [^\"]*\"[^\\]]*\\]");
    std::smatch found;
    std::vector<int> ids;
    if (!std::regex_search(view, found, row))
        return ids;
    const std::string cells = found.str();
    const std::regex id("\"id\":(\\d+)");
    for (auto it = std::sregex_iterator(cells.begin(), cells.end(), id);
         it != std::sregex_iterator(); ++it)
        ids.push_back(std::stoi((*it)[1].str()));
    return ids;
}

std::vector<int> idsOf(const store::Record& record) {
    return std::vector<int>(record.begin(), record.end());
}

} // namespace

// An image of either layout is shown with its layout and CRC-32s; one too short or
// larger than any ROM image is refused in the window's words.
TEST_CASE("anImageIsShown") {
    for (const auto& layout : fixtures::kLayoutRows) {
        INFO(layout.name);
        Page page;
        const Image image = Image::random(51, layout.length);
        REQUIRE(page.open(bytesOf(image), "rom.smc"));
        CHECK_EQ(page.message(), "Opened rom.smc");
        const std::string view = page.view();
        CHECK(contains(view, "\"name\":\"rom.smc\""));
        for (int s : {0, 33, 64})
            CHECK(shownIds(page, s) == idsOf(image.record(s)));
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08X",
                      patch::crcOf(0, image.bytes.data(), image.bytes.size()));
        CHECK(contains(view, std::string("\"crc\":\"") + crc));
        CHECK_EQ(contains(view, "crcWithoutHeader"), image.layout() == store::Layout::CopierHeader);
    }
    Page page;
    CHECK(!page.open(bytesOf(Image(store::kTableEnd - 1)), "short.smc"));
    CHECK(contains(page.message(), "\"short.smc\" is too short to be the ROM image"));
    CHECK(contains(page.message(), "Nothing was written."));
    CHECK(!page.view().starts_with("{\"open\":true"));
}

// Edits through the door: a typed text, Delete, a paste, reverts; undone and redone
// in order; what names no item is refused and changes nothing.
TEST_CASE("editsUndoAndRedo") {
    Page page;
    const Image image = Image::random(52);
    page.open(bytesOf(image), "rom.smc");
    REQUIRE(page.setCell(3, 0, "cookie"));
    CHECK_EQ(shownIds(page, 3)[0], 88);
    CHECK(contains(page.message(), "Store 3, slot 1: ")); // slots numbered as people do
    CHECK(!page.setCell(3, 1, "256"));
    CHECK(contains(page.message(), "There is no item \"256\""));
    REQUIRE(page.clearCells(4, 5, 0, 6));
    CHECK(shownIds(page, 5) == std::vector<int>(7, 0));
    REQUIRE(page.paste("9 1 2 3 4 5 6 7\n", 0, 0));
    CHECK(shownIds(page, 9) == std::vector<int>({1, 2, 3, 4, 5, 6, 7}));
    CHECK(!page.paste("1\t300\n", 20, 0));
    CHECK(contains(page.message(), "Nothing was pasted."));
    CHECK_EQ(page.copy(9, 9, 0, 6), "1\t2\t3\t4\t5\t6\t7\n");
    REQUIRE(page.undo());
    CHECK(shownIds(page, 9) == idsOf(image.record(9)));
    REQUIRE(page.undo());
    CHECK(shownIds(page, 5) == idsOf(image.record(5)));
    REQUIRE(page.redo());
    CHECK(shownIds(page, 5) == std::vector<int>(7, 0));
    REQUIRE(page.revertAll());
    CHECK(contains(page.view(), "\"modified\":false"));
    REQUIRE(page.undo());
    CHECK(contains(page.view(), "\"modified\":true"));
}

// Find by the one rule, and the way from match to match and change to change.
TEST_CASE("findAndNext") {
    Page page;
    Image image(tools::kDemoImageLength);
    image.setRecord(3, {88, 0, 0, 0, 0, 0, 88});
    image.setRecord(40, {0, 88, 0, 0, 0, 0, 0});
    page.open(bytesOf(image), "rom.smc");
    page.find("$58", false);
    CHECK(contains(page.view(), "\"found\":\"3 slots in 2 stores match\""));
    CHECK_EQ(page.next(false, false, 0, 0), "{\"store\":3,\"slot\":0}");
    CHECK_EQ(page.next(false, false, 3, 0), "{\"store\":3,\"slot\":6}");
    CHECK_EQ(page.next(false, false, 40, 1), "{\"store\":3,\"slot\":0}");
    CHECK_EQ(page.message(), "Went round to the first match");
    CHECK_EQ(page.next(true, false, 0, 0), "{}");
    page.setCell(10, 3, "1");
    CHECK_EQ(page.next(true, true, 0, 0), "{\"store\":10,\"slot\":3}");
}

// A text or a patch applied sets the table shown; a BPS patch with a flipped byte is
// refused and changes nothing.
TEST_CASE("applyingTextsAndPatches") {
    for (const auto& layout : fixtures::kLayoutRows) {
        INFO(layout.name);
        Page page;
        const Image clean = Image::random(53, layout.length);
        page.open(bytesOf(clean), "rom.smc");
        REQUIRE(
            page.apply(Bytes::copyOf(std::string_view("quendle-stores-table 1\n5 1 2 3 4 5 6 7\n")),
                       "edit.txt"));
        CHECK(shownIds(page, 5) == std::vector<int>({1, 2, 3, 4, 5, 6, 7}));
        CHECK(!page.apply(
            Bytes::copyOf(std::string_view("quendle-stores-table 1\n5 1 2 3 4 5 6 300\n")),
            "bad.txt"));
        CHECK(
            contains(page.message(),
                     "\"bad.txt\": line 2: \"300\": expected an item id from 0 to 255 for slot 7"));
        page.undo();
        store::Table target{};
        for (int s = 0; s < store::kStoreCount; ++s)
            target[std::size_t(s)] = clean.record(s);
        target[12] = {9, 9, 9, 9, 9, 9, 9};
        store::Table table{};
        for (int s = 0; s < store::kStoreCount; ++s)
            table[std::size_t(s)] = clean.record(s);
        std::string bps = patch::makePatch(patch::Format::Bps, patch::MemoryImageBytes(clean.bytes),
                                           clean.layout(), table, target);
        std::string flipped = bps;
        flipped[flipped.size() / 2] ^= 0x20;
        const std::string before = page.view();
        CHECK(!page.apply(Bytes::copyOf(std::string_view(flipped)), "flipped.bps"));
        CHECK(contains(page.message(), "\"flipped.bps\""));
        CHECK(contains(page.message(), "Nothing was written."));
        CHECK_EQ(page.view().substr(page.view().find("\"rows\"")),
                 before.substr(before.find("\"rows\"")));
        // The patch is checked against the image as the page shows it: with an edit
        // it is not the clean image any more.
        page.setCell(40, 0, std::to_string((clean.record(40)[0] + 1) % 256));
        CHECK(!page.apply(Bytes::copyOf(std::string_view(bps)), "stores.bps"));
        CHECK(contains(page.message(), "CRC-32"));
        page.undo();
        REQUIRE(page.apply(Bytes::copyOf(std::string_view(bps)), "stores.bps"));
        CHECK(shownIds(page, 12) == std::vector<int>(7, 9));
    }
}

// Exports: the formats of dump, patches against the clean image, and the image with
// the table shown.
TEST_CASE("exports") {
    Page page;
    const Image clean = Image::random(54);
    page.open(bytesOf(clean), "hack.smc");
    page.setCell(7, 6, "1");
    REQUIRE(page.exportAs("text"));
    CHECK_EQ(page.output().name, "hack.txt");
    CHECK(page.output().bytes.starts_with("quendle-stores-table 1\n"));
    CHECK(!page.exportAs("ips"));
    CHECK(contains(page.message(), "Compare with a clean image first"));
    REQUIRE(page.compare(bytesOf(clean), "clean.smc"));
    REQUIRE(page.exportAs("ips"));
    CHECK_EQ(page.output().name, "hack.ips");
    CHECK(contains(page.message(), "patchers apply it 512 bytes early"));
    REQUIRE(page.exportAs("asm-against"));
    CHECK(contains(page.output().bytes, "store_07:"));
    CHECK(!contains(page.output().bytes, "store_06:"));
    REQUIRE(page.exportAs("image"));
    CHECK_EQ(page.output().name, "hack.smc");
    CHECK_EQ(page.output().type, "application/octet-stream");
    Image expected = clean;
    auto record = expected.record(7);
    record[6] = 1;
    expected.setRecord(7, record);
    CHECK(page.output().bytes == std::string(expected.bytes.begin(), expected.bytes.end()));
}

// Save in place: refused, with nothing to write, when the file's size or its
// table's bytes are not those read; otherwise the runs of changed stores at their
// offsets, and saved() makes them the table as read.
TEST_CASE("aSaveInPlaceIsChecked") {
    for (const auto& layout : fixtures::kLayoutRows) {
        INFO(layout.name);
        Page page;
        const Image image = Image::random(55, layout.length);
        page.open(bytesOf(image), "rom.smc");
        page.setCell(3, 0, "1");
        page.setCell(4, 0, "2");
        page.setCell(40, 6, "3");
        Image theirs = image;
        auto record = theirs.record(20);
        record[0] ^= 1;
        theirs.setRecord(20, record);
        CHECK(!page.prepareSave(bytesOf(theirs)));
        CHECK(contains(page.message(), "Store 20 in \"rom.smc\" is not as it was read"));
        CHECK(contains(page.message(), "Nothing was written."));
        Image longer(image.bytes.size() + 1024);
        CHECK(!page.prepareSave(bytesOf(longer)));
        CHECK(contains(page.message(), "changed size since it was read"));
        REQUIRE(page.prepareSave(bytesOf(image)));
        const std::int64_t first3 = store::recordOffset(image.layout(), 3);
        const std::int64_t first40 = store::recordOffset(image.layout(), 40);
        const std::string& runs = page.output().bytes;
        CHECK(contains(runs, "{\"offset\":" + std::to_string(first3) + ",\"bytes\":[1,"));
        CHECK(contains(runs, "{\"offset\":" + std::to_string(first40) + ",\"bytes\":["));
        CHECK(contains(runs, "\"stores\":3"));
        page.saved();
        CHECK_EQ(page.message(), "Saved 3 stores into rom.smc");
        CHECK(contains(page.view(), "\"modified\":false"));
        // The image the page holds is the file as saved: the CRC-32 it shows is the
        // written file's, its download is that file, and the next save's check takes
        // the stores written as read.
        Image written = image;
        for (const auto& [s, k, id] : {std::tuple{3, 0, 1}, {4, 0, 2}, {40, 6, 3}}) {
            auto record = written.record(s);
            record[std::size_t(k)] = std::uint8_t(id);
            written.setRecord(s, record);
        }
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08X",
                      patch::crcOf(patch::kEmptyCrc, written.bytes.data(), written.bytes.size()));
        CHECK(contains(page.view(), "\"crc\":\"" + std::string(crc) + "\""));
        REQUIRE(page.exportAs("image"));
        CHECK(page.output().bytes == std::string(written.bytes.begin(), written.bytes.end()));
        CHECK(page.prepareSave(bytesOf(written)));
    }
}

// Reload keeping my edits: the file's change is taken, the edits kept.
TEST_CASE("reloadKeepingEdits") {
    Page page;
    const Image image = Image::random(56);
    page.open(bytesOf(image), "rom.smc");
    page.setCell(3, 0, "1");
    Image theirs = image;
    theirs.setRecord(30, {7, 7, 7, 7, 7, 7, 7});
    REQUIRE(page.reloadKeepingEdits(bytesOf(theirs)));
    CHECK(contains(page.message(), "7 slots taken from the file"));
    CHECK(shownIds(page, 30) == std::vector<int>(7, 7));
    CHECK_EQ(shownIds(page, 3)[0], 1);
    REQUIRE(page.prepareSave(bytesOf(theirs))); // the file now is the one read now
}
