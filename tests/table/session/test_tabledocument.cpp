// The table document: every change through its one door, each image with a
// history of its own; what the cell field, a paste and an applied text or patch
// set; and which format an export gets.
#include "patch/Patches.h"
#include "table/session/Clipboard.h"
#include "table/session/Exports.h"
#include "table/session/Items.h"
#include "table/session/TableDocument.h"
#include "table/session/TableFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Strings.h"

#include <doctest/doctest.h>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tablesession;
using fixtures::contains;
using fixtures::Folder;
using store::Table;
using tools::Image;

namespace {

store::ImageTable imageOf(const Table& table) {
    store::ImageTable image;
    image.layout = store::Layout::CopierHeader;
    image.table = table;
    return image;
}

Table numbered(int seed = 0) {
    Table table{};
    for (int s = 0; s < store::kStoreCount; ++s)
        for (int k = 0; k < store::kSlotsPerStore; ++k)
            table[std::size_t(s)][std::size_t(k)] = std::uint8_t(seed + s * 7 + k);
    return table;
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Every change goes through apply(), which gives the edit that undoes it; undoing
// it gives back the edit that redoes it, and a cell named twice ends as it was.
TEST_CASE("theOneDoorGivesTheUndo") {
    TableDocument document;
    document.open("rom.smc", imageOf(numbered()));
    const Table read = document.shown();
    const Edit edit = document.editOf({{5, 0, 99}, {5, 1, read[5][1]}, {6, 6, 1}, {6, 6, 2}});
    REQUIRE_EQ(edit.cells.size(), 3); // slot 1 of store 5 holds that id already
    const Edit undo = document.apply(edit);
    CHECK_EQ(document.shownId(5, 0), 99);
    CHECK_EQ(document.shownId(6, 6), 2);
    CHECK(document.isChanged(5, 0));
    CHECK_EQ(document.changedStores(), 2);
    const Edit redo = document.apply(undo);
    CHECK(document.shown() == read);
    CHECK(!document.hasChanges());
    document.apply(redo);
    CHECK_EQ(document.shownId(6, 6), 2);
    // Cells outside the table are no cells: an edit of one is not made, and one
    // handed to the door sets nothing (slot 7 of store 0 would be store 1's slot 0).
    CHECK(document.editOf({{65, 0, 1}, {0, -1, 1}, {0, 7, 1}, {-1, 0, 1}}).empty());
    const Table before = document.shown();
    CHECK(
        document.apply(Edit{document.history(), {{0, 7, std::uint8_t(before[1][0] ^ 1)}}}).empty());
    CHECK(document.shown() == before);
}

// A cell set back to what was read is no change; a save makes the table shown the
// table read.
TEST_CASE("changesAreWhatDiffersFromTheImage") {
    TableDocument document;
    document.open("rom.smc", imageOf(numbered()));
    document.apply(document.editOf({{3, 2, 200}}));
    CHECK(document.hasChanges());
    document.apply(document.editOf({{3, 2, document.readId(3, 2)}}));
    CHECK(!document.hasChanges());
    document.apply(document.editOf({{3, 2, 201}}));
    document.saved();
    CHECK(!document.hasChanges());
    CHECK_EQ(document.readId(3, 2), 201);
}

// An edit made on one image never reaches another: opening or reloading starts a
// new history, and an edit of the old one changes nothing.
TEST_CASE("eachImageHasAHistoryOfItsOwn") {
    TableDocument document;
    document.open("first.smc", imageOf(numbered(1)));
    const Edit undoFirst = document.apply(document.editOf({{10, 0, 77}}));
    for (const bool reload : {false, true}) {
        INFO(reload);
        if (reload)
            document.reload(imageOf(numbered(2)));
        else
            document.open("second.smc", imageOf(numbered(2)));
        const Table second = document.shown();
        CHECK(document.apply(undoFirst).empty());
        CHECK(document.shown() == second);
    }
    // Reloading keeps the clean image compared with; opening another forgets it.
    document.compareWith("clean.smc", numbered(3));
    document.reload(imageOf(numbered(2)));
    CHECK(document.clean().has_value());
    document.open("third.smc", imageOf(numbered(2)));
    CHECK(!document.clean().has_value());
}

// The cell field takes an id in any form, a cell's text, a whole name or a part of
// a name that one item alone holds; anything else keeps the field open and says why.
TEST_CASE("whatATypedTextNames") {
    struct Row {
        const char* typed;
        int id;              // -1: no item
        const char* problem; // a part of the problem said
    };
    const Row rows[] = {
        {"88", 88, ""},
        {"0x58", 88, ""},
        {" $58 ", 88, ""},
        {"\tcookie\t", 88, ""}, // a tab is trimmed as a space is
        {"Cookie (88)", 88, ""},
        {"cookie", 88, ""},
        {"franklin", 1, ""},                          // one item's name holds it
        {"256", -1, "There is no item \"256\""},      // past the last id
        {"0x100", -1, "item ids go from 0 to 255"},   //
        {"RIBBON", 78, ""},                           // a whole name, not a part
        {"ribb", -1, "6 items' names hold \"ribb\""}, // several items hold it
        {"Cookies", -1, "No item's name holds \"Cookies\""},
        {"", -1, "Type an item's name or its id"},
        {"a\x1b[2Jb", -1, "\\033"}, // a control is escaped in the problem
    };
    for (const Row& row : rows) {
        INFO(std::string(row.typed));
        const ItemFound found = itemFor(row.typed);
        CHECK_EQ(found.id ? int(*found.id) : -1, row.id);
        CHECK(contains(found.problem, row.problem));
        CHECK_EQ(found.problem.empty(), row.id >= 0);
    }
}

// Copy puts the block that holds the selection, in the rows' shown order, an
// unselected cell an empty field; whole stores too are blocks of ids.
TEST_CASE("copyPutsTheSelectedBlock") {
    const Table table = numbered();
    CHECK_EQ(copiedText(table, {{0, 7, 1}, {0, 7, 2}, {1, 8, 1}, {1, 8, 2}}), "50\t51\n57\t58\n");
    // Stores 3 and 9 shown one below the other (a filter hides those between).
    CHECK_EQ(copiedText(table, {{1, 9, 0}, {0, 3, 1}}), "\t22\n63\t\n");
    std::vector<SelectedCell> store;
    for (int slot = 0; slot < store::kSlotsPerStore; ++slot)
        store.push_back({4, 7, slot});
    CHECK_EQ(copiedText(table, store), "49\t50\t51\t52\t53\t54\t55\n");
    CHECK_EQ(copiedText(table, {}), "");
}

// A paste lands at the current cell, on the stores shown from it down; an empty
// field leaves its cell; seven fields (whole stores) land on the first slot; lines of the
// text set the stores they name. Anything refused sets nothing and says why.
TEST_CASE("pasteSetsWhatTheRuleSays") {
    struct Row {
        const char* name;
        std::string text;
        int slot;                  // the current cell's slot (0 to 6), on store 20
        std::vector<CellId> cells; // what is set
        const char* problem = "";  // a part of the problem, when refused
    };
    const std::vector<int> shown = {20, 21, 22, 40};
    const std::vector<Row> rows = {
        {"a block at the cursor",
         "1\t2\n3\t4\n",
         4,
         {{20, 4, 1}, {20, 5, 2}, {21, 4, 3}, {21, 5, 4}}},
        {"on the stores shown",
         "1\n2\n3\n4\n",
         1,
         {{20, 1, 1}, {21, 1, 2}, {22, 1, 3}, {40, 1, 4}}},
        {"a leading tab keeps its column", "\t7\n", 2, {{20, 3, 7}}},
        {"fields trimmed, not rows", " 5 \t 6\r\n", 0, {{20, 0, 5}, {20, 1, 6}}},
        {"CR line ends", "1\r2\r", 0, {{20, 0, 1}, {21, 0, 2}}},
        {"blanks between ids", "9 8", 5, {{20, 5, 9}, {20, 6, 8}}},
        {"names and hex", "cookie\t$0A", 0, {{20, 0, 88}, {20, 1, 10}}},
        {"a whole store lands on the first slot",
         "1\t2\t3\t4\t5\t6\t7\n",
         3,
         {{20, 0, 1}, {20, 1, 2}, {20, 2, 3}, {20, 3, 4}, {20, 4, 5}, {20, 5, 6}, {20, 6, 7}}},
        {"text lines set their stores",
         "5 1 2 3 4 5 6 7\n",
         2,
         {{5, 0, 1}, {5, 1, 2}, {5, 2, 3}, {5, 3, 4}, {5, 4, 5}, {5, 5, 6}, {5, 6, 7}}},
        {"a dump's line, with its comment",
         " 6 1 1 1 1 1 1 1  # name | a | b\n",
         0,
         {{6, 0, 1}, {6, 1, 1}, {6, 2, 1}, {6, 3, 1}, {6, 4, 1}, {6, 5, 1}, {6, 6, 1}}},
        {"store 99", "99 1 2 3 4 5 6 7\n", 0, {}, "line 1: \"99\": expected a store number"},
        {"eight ids", "5 1 2 3 4 5 6 7 8\n", 0, {}, "line 1: \"8\""},
        {"a bad id in a line", "5 1 2 3 x 5 6 7\n", 0, {}, "line 1: \"x\""},
        {"a bad id in a block", "1\t300\n", 0, {}, "There is no item \"300\""},
        {"past slot 7", "1\t2\t3\n", 5, {}, "would reach past slot 7"},
        {"past the last row shown", "1\n2\n3\n4\n5\n", 0, {}, "only 4 are shown"},
        {"nothing", "\n\n", 0, {}},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        const Pasted pasted = pastedCells(row.text, shown, row.slot);
        CHECK(pasted.cells == row.cells);
        CHECK(contains(pasted.problem, row.problem));
        CHECK_EQ(pasted.problem.empty(), std::string_view(row.problem).empty());
        if (!pasted.problem.empty())
            CHECK(contains(pasted.problem, "Nothing was pasted."));
    }
}

// A clipboard larger than any text of the table is refused before it is read.
TEST_CASE("aHugeClipboardIsRefused") {
    const std::string huge(kLargestPaste + 1, '1');
    const Pasted pasted = pastedCells(huge, {0}, 0);
    CHECK(pasted.cells.empty());
    CHECK(contains(pasted.problem, "more than any store table text"));
}

// An export's format is its name's extension's, else the filter's, whose suffix a
// bare name gets.
TEST_CASE("anExportsFormat") {
    struct Row {
        const char* path;
        ExportFormat chosen;
        const char* written;
        ExportFormat format;
    };
    const Row tables[] = {
        {"/x/t.csv", ExportFormat::Text, "/x/t.csv", ExportFormat::Csv},
        {"/x/t.ASM", ExportFormat::Text, "/x/t.ASM", ExportFormat::Asm},
        {"/x/t", ExportFormat::Csv, "/x/t.csv", ExportFormat::Csv},
        {"/x.d/t", ExportFormat::Text, "/x.d/t.txt", ExportFormat::Text},
        {"/x/t.dat", ExportFormat::Asm, "/x/t.dat", ExportFormat::Asm},
    };
    for (const Row& row : tables) {
        INFO(std::string(row.path));
        const ExportTarget target = exportTarget(row.path, row.chosen, kTableFormats);
        CHECK_EQ(target.path, row.written);
        CHECK(target.format == row.format);
    }
    const Row patches[] = {
        {"/x/p", ExportFormat::Ips, "/x/p.ips", ExportFormat::Ips},
        {"/x/p.bps", ExportFormat::Ips, "/x/p.bps", ExportFormat::Bps},
        {"/x/p.ips", ExportFormat::Bps, "/x/p.ips", ExportFormat::Ips},
    };
    for (const Row& row : patches) {
        INFO(std::string(row.path));
        const ExportTarget target = exportTarget(row.path, row.chosen, kPatchFormats);
        CHECK_EQ(target.path, row.written);
        CHECK(target.format == row.format);
    }
    CHECK(contains(tableTextIn(ExportFormat::Csv, numbered()), "store,store name"));
    CHECK(contains(tableTextIn(ExportFormat::Asm, numbered()), "org $"));
    CHECK(tableTextIn(ExportFormat::Text, numbered()).starts_with("quendle-stores-table 1"));
}

// A text or a patch applied sets the table shown, as load would set an image that
// holds it: an edit of the text's own store is set back, and another program's
// change of the file never shows up as applied.
TEST_CASE("appliedToTheTableShown") {
    for (const auto& layout : fixtures::kLayoutRows) {
        INFO(layout.name);
        Folder folder;
        ScriptedFileOps files;
        const Image image = Image::random(3, layout.length);
        const std::string path = folder.write("rom.smc", image);
        TableDocument document;
        document.open(path, tablefiles::readImage(files, path));
        const Table asRead = document.shown();
        document.apply(document.editOf({{5, 0, std::uint8_t(asRead[5][0] ^ 1)}}));

        // A text whose line for store 5 holds the file's own ids.
        std::string line = "quendle-stores-table 1\n5";
        for (std::uint8_t id : asRead[5])
            line += " " + std::to_string(id);
        writeFile(folder.path("own.txt"), line + "\n");
        Table applied = tablefiles::applied(files, document, folder.path("own.txt"));
        CHECK(applied == asRead);
        CHECK_EQ(document.editTo(applied).cells.size(), 1);

        // Another program changes store 7 in the file. Patches of store 9, made from a
        // clean copy of the image as read, leave store 7 as shown.
        Image theirs = image;
        auto record = theirs.record(7);
        record[0] ^= 0x40;
        theirs.setRecord(7, record);
        theirs.save(path);
        Table target = asRead;
        target[9] = {1, 2, 3, 4, 5, 6, 7};
        const std::string clean = folder.write("clean.smc", image);
        tablefiles::exportPatch(files, clean, folder.path("stores.ips"), patch::Format::Ips, target,
                                {});
        tablefiles::exportPatch(files, clean, folder.path("stores.bps"), patch::Format::Bps, target,
                                {});
        applied = tablefiles::applied(files, document, folder.path("stores.ips"));
        CHECK(applied[5] == document.shown()[5]); // the edit stays
        CHECK(applied[7] == asRead[7]);
        CHECK(applied[9] == target[9]);
        // An IPS patch cut short is refused in words that name it.
        std::string cut = readFile(folder.path("stores.ips"));
        cut.resize(cut.size() - 4);
        writeFile(folder.path("cut.ips"), cut);
        try {
            tablefiles::applied(files, document, folder.path("cut.ips"));
            FAIL("a patch cut short applied");
        } catch (const store::FileError& error) {
            CHECK(error.failure == store::Failure::Refused);
            CHECK(error.file == folder.path("cut.ips"));
        }
        // A BPS patch checks the whole image as the window shows it: with store 5
        // edited it is not the clean image, and the patch is refused; set back, it is.
        CHECK_THROWS_AS(tablefiles::applied(files, document, folder.path("stores.bps")),
                        store::FileError);
        document.apply(document.editTo(asRead));
        CHECK(tablefiles::applied(files, document, folder.path("stores.bps")) == target);
        // A file whose size has moved it to the other layout since it was read is not
        // patched as if it had not.
        std::filesystem::resize_file(path, layout.length == tools::kDemoImageLength
                                               ? tools::kHeaderlessImageLength
                                               : tools::kDemoImageLength);
        try {
            tablefiles::applied(files, document, folder.path("stores.bps"));
            FAIL("a BPS patch applied to an image of the other layout");
        } catch (const store::FileError& error) {
            CHECK(error.failure == store::Failure::ChangedLayoutSinceRead);
        }
    }
}

// Reload keeping my edits: a three-way merge of the table as read, the file now and
// the table shown, slot by slot.
TEST_CASE("theMergeOfAnotherProgramsChanges") {
    struct Row {
        const char* name;
        std::uint8_t read, file, shown;
        std::uint8_t merged;
        bool changed;  // still an unsaved change against the file
        bool conflict; // kept against the file's own change
    };
    const Row rows[] = {
        {"untouched", 5, 5, 5, 5, false, false},
        {"only the file changed it", 5, 6, 5, 6, false, false},
        {"only the edits changed it", 5, 5, 7, 7, true, false},
        {"both changed it alike", 5, 7, 7, 7, false, false},
        {"both changed it, each otherwise", 5, 6, 7, 7, true, true},
    };
    Table read{}, file{}, shown{};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        read[i][0] = rows[i].read;
        file[i][0] = rows[i].file;
        shown[i][0] = rows[i].shown;
    }
    TableDocument document;
    document.open("rom.smc", imageOf(read));
    const std::uint64_t history = document.history();
    document.apply(document.editTo(shown));
    store::ImageTable now = imageOf(file);
    now.identity.inode = 7; // another file, or the same rewritten: the one read now
    const Edit taken = document.mergeWith(now);
    CHECK_EQ(document.history(), history); // one history: the merge is a step of it
    CHECK(document.read().identity == now.identity);
    const Edit undo = document.apply(taken);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        INFO(std::string(rows[i].name));
        const int s = int(i);
        CHECK_EQ(document.shownId(s, 0), rows[i].merged);
        CHECK_EQ(document.isChanged(s, 0), rows[i].changed);
        CHECK_EQ(document.isConflict(s, 0), rows[i].conflict);
    }
    CHECK_EQ(document.conflicts(), (std::vector<std::pair<int, int>>{{4, 0}}));
    // One step: undone, the edits are as they were, over the file read now.
    document.apply(undo);
    CHECK(document.shown() == shown);
    CHECK(document.read().table == file);
    // A conflict ends when its slot is set again, or saved.
    document.apply(taken);
    document.apply(document.editOf({{4, 0, 9}}));
    CHECK(!document.isConflict(4, 0));
    document.mergeWith(imageOf(read));
    CHECK(!document.conflicts().empty());
    document.saved();
    CHECK(document.conflicts().empty());
}
