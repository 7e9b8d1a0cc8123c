/*
 * Tests the stores table's text, CSV and assembler forms, along with the reader `parseTableText`,
 * the id reader `parseItemId`, the store differ, and the sniffer that tells a text from an image.
 * Most cases are table-driven: a `*_rows` function builds named rows, and its `TEST_CASE` loops
 * over them under `INFO(row.name)`, so a failing check names its row. `randomTable` seeds
 * `std::mt19937`, so one seed gives the same table on every run and platform. Some tests rebuild a
 * seed's table to compare two forms of it, so the seeds must match.
 */
#include "text/Assembler.h"
#include "text/NotText.h"
#include "text/Spreadsheet.h"
#include "text/TableText.h"

#include "tests/support/Strings.h"

#include <algorithm>
#include <doctest/doctest.h>
#include <random>
#include <regex>

using namespace text;
using fixtures::contains;
using fixtures::replaced;
using fixtures::split;
using store::kStoreCount;
using store::TableBytes;

namespace {

// The kind the sniffer tells of bytes fed whole, as the command feeds a short file.
SourceKind kindOfWhole(std::string_view bytes) {
    // `feed` gives a kind once the bytes decide one. Otherwise `finish` gives the verdict on what
    // was seen. C++17 runs `feed` before `finish`, and `finish` is called in either case.
    SourceSniffer sniffer;
    return sniffer.feed(bytes).value_or(sniffer.finish());
}

// Every id is the low 8 bits of one `mt19937` draw, filled store by store and slot by slot, so
// equal seeds give equal tables.
Table randomTable(std::uint32_t seed) {
    std::mt19937 rng(seed);
    Table table{};
    for (auto& record : table)
        for (auto& id : record)
            id = static_cast<std::uint8_t>(rng());
    return table;
}

} // namespace

// Its own output reads back as the same 65 records, in store order.
TEST_CASE("formattedTextReadsBack") {
    // Three tables of varied ids, so the check does not rest on one set of bytes.
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        const Table table = randomTable(seed);
        const std::string written = formatTableText(table);
        const TableText read = parseTableText(written);
        REQUIRE(read.errors.empty());
        // Every store comes back exactly once, and in store order, not just as a set.
        REQUIRE_EQ(int(read.stores.size()), kStoreCount);
        for (int s = 0; s < kStoreCount; ++s) {
            REQUIRE_EQ(read.stores[s].store, s);
            REQUIRE(read.stores[s].ids == table[s]);
        }
        // The reader's input is also sniffed as a text, so a file written by `formatTableText` is
        // never taken for an image.
        REQUIRE(kindOfWhole(written) == SourceKind::Text);
    }
}

// One line a store, names in the comment: a changed store changes one line.
TEST_CASE("aChangedStoreChangesOneLine") {
    Table table = randomTable(4);
    const auto before = split(formatTableText(table), '\n');
    // XOR with 1 changes the byte whatever its value. Store 12, index 2 is slot 3.
    table[12][2] = table[12][2] ^ 1;
    const auto after = split(formatTableText(table), '\n');
    // Equal line counts show that no line was added or dropped, so comparing line by line is fair.
    REQUIRE_EQ(after.size(), before.size());
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed.push_back(after[i]);
    REQUIRE_EQ(changed.size(), 1u);
    // The changed line starts with its store number and a space, and its comment holds the store
    // name before a '|'.
    REQUIRE(changed[0].starts_with("12 "));
    REQUIRE(contains(changed[0], "# Burglin Park Egg Stand | "));
}

// One readable layout: the text, and the store numbers expected in `read.stores` in that order.
struct LayoutsThatReadRow {
    std::string name;
    std::string text;
    std::vector<int> stores;
};

std::vector<LayoutsThatReadRow> layoutsThatRead_rows() {
    std::vector<LayoutsThatReadRow> rows;
    // Blank lines, a tab-only line, an indented format line and comments in any place are skipped.
    // Stores keep file order, 7 before 3, not sorted.
    rows.push_back({"comments and blanks anywhere",
                    "# a dump\n\n   quendle-stores-table 1   # the format\n\n# stores\n7 1 2 3 4 5 "
                    "6 7 # names\n\t\n3 0 0 0 0 0 0 255\n",
                    std::vector<int>{7, 3}});
    rows.push_back(
        {"CRLF line ends", "quendle-stores-table 1\r\n0 1 2 3 4 5 6 7\r\n", std::vector<int>{0}});
    // A last line without a line end is still read.
    rows.push_back({"no line end at the end", "quendle-stores-table 1\n64 1 1 1 1 1 1 1",
                    std::vector<int>{64}});
    // Leading zeros are decimal: "05" is store 5 and "001" is id 1. A tab separates words as a
    // space does.
    rows.push_back({"tabs and leading zeros", "quendle-stores-table 1\n05\t001 2 3 4 5 6 7\n",
                    std::vector<int>{5}});
    rows.push_back({"CR line ends, as old spreadsheets save them",
                    "quendle-stores-table 1\r# c\r0 1 2 3 4 5 6 7\r2 1 2 3 4 5 6 7\r",
                    std::vector<int>{0, 2}});
    // CR LF, lone CR and LF may be mixed in one text, and each ends one line.
    rows.push_back({"line ends of every kind",
                    "quendle-stores-table 1\r\n0 1 2 3 4 5 6 7\r1 1 1 1 1 "
                    "1 1 1\n2 1 2 3 4 5 6 7",
                    std::vector<int>{0, 1, 2}});
    // Whatever follows '#', digits and '|' included, is not read as ids.
    rows.push_back({"names after # are not read",
                    "quendle-stores-table 1\n1 1 2 3 4 5 6 7 # 9 9 9 | 12 | #\n",
                    std::vector<int>{1}});
    return rows;
}

TEST_CASE("layoutsThatRead") {
    for (const LayoutsThatReadRow& row : layoutsThatRead_rows()) {
        INFO(row.name);
        const std::string text = row.text;
        const std::vector<int> stores = row.stores;
        const TableText read = parseTableText(text);
        // On failure the message shows what the first error expected.
        REQUIRE_MESSAGE(read.errors.empty(),
                        (read.errors.empty() ? "" : read.errors.front().expected));
        std::vector<int> got;
        for (const auto& store : read.stores)
            got.push_back(store.store);
        REQUIRE_EQ(got, stores);
    }
}

// Every kind of bad line, with its line number, the text at fault and what was
// expected; the good lines around it are still read.
struct BadLinesRow {
    std::string name;
    std::string text;
    int line;
    std::string atFault;
    std::string expected;
};

std::vector<BadLinesRow> badLines_rows() {
    std::vector<BadLinesRow> rows;
    const std::string head = "quendle-stores-table 1\n1 1 1 1 1 1 1 1\n";
    rows.push_back({"empty text", "", 1, "", "the format line"});
    rows.push_back({"only comments", "# x\n\n", 2, "", "the format line"});
    rows.push_back({"wrong format name", "quendle-items 1\n", 1, "quendle-items 1",
                    "the format line \"quendle-stores-table 1\""});
    rows.push_back({"wrong version", "# v2\nquendle-stores-table 2\n", 2, "quendle-stores-table 2",
                    "version 1"});
    rows.push_back({"format line missing its version", "quendle-stores-table\n", 1,
                    "quendle-stores-table", "version 1"});
    rows.push_back({"unknown store number", head + "65 1 2 3 4 5 6 7\n", 3, "65",
                    "a store number from 0 to 64"});
    // Twenty digits, too many for a 64-bit integer, are still reported as out of range.
    rows.push_back({"a store number far too big", head + "99999999999999999999 1 2 3 4 5 6 7\n", 3,
                    "99999999999999999999", "a store number from 0 to 64"});
    // A sign is not part of a store number, so the fault is the word itself.
    rows.push_back(
        {"negative store number", head + "-1 1 2 3 4 5 6 7\n", 3, "-1", "a store number"});
    rows.push_back({"a name instead of a number", head + "Onett 1 2 3 4 5 6 7\n", 3, "Onett",
                    "a store number"});
    // With too few ids, the whole line is the text at fault.
    rows.push_back(
        {"a missing id", head + "2 1 2 3 4 5 6\n", 3, "2 1 2 3 4 5 6", "slot 7 is missing"});
    // With too many, only the extra word is at fault.
    rows.push_back({"an extra id", head + "2 1 2 3 4 5 6 7 8\n", 3, "8", "this is an extra one"});
    rows.push_back({"an id past 255", head + "2 1 2 3 256 5 6 7\n", 3, "256",
                    "an item id from 0 to 255 for slot 4"});
    // An out-of-range id written in hex gets a hint naming the accepted forms.
    rows.push_back({"a hex id past $FF", head + "2 1 2 3 0x100 5 6 7\n", 3, "0x100",
                    "for slot 4 (decimal, 0x58 or $58)"});
    rows.push_back({"a hex id of no digits", head + "2 1 2 3 $ 5 6 7\n", 3, "$",
                    "for slot 4 (decimal, 0x58 or $58)"});
    // A bad hex digit gets the range message instead of the forms hint.
    rows.push_back({"a hex id of a bad digit", head + "2 1 2 3 0x5G 5 6 7\n", 3, "0x5G",
                    "an item id from 0 to 255 for slot 4"});
    rows.push_back({"a fraction", head + "2 1 2 3 4.5 5 6 7\n", 3, "4.5",
                    "an item id from 0 to 255 for slot 4"});
    rows.push_back({"a store listed twice", head + "# again\n1 2 2 2 2 2 2 2\n", 4, "1",
                    "store 1 is listed on line 2 already"});
    // After the first format line, another is taken as a store line, and only its first word is at
    // fault.
    rows.push_back({"the format line again", head + "quendle-stores-table 1\n", 3,
                    "quendle-stores-table", "a store number"});
    rows.push_back({"no store at all", "quendle-stores-table 1\n# nothing\n", 2, "",
                    "a line that lists a store"});
    rows.push_back({"a lone CR ends a line", "quendle-stores-table 1\r70 1 2 3 4 5 6 7\r", 2, "70",
                    "a store number"});
    return rows;
}

TEST_CASE("badLines") {
    for (const BadLinesRow& row : badLines_rows()) {
        INFO(row.name);
        const std::string text = row.text;
        const int line = row.line;
        const std::string atFault = row.atFault;
        const std::string expected = row.expected;
        const TableText read = parseTableText(text);
        // Exactly one error per row shows that the good lines around the bad one add none.
        REQUIRE_EQ(int(read.errors.size()), 1);
        const TextError& error = read.errors.front();
        REQUIRE_EQ(error.line, line);
        REQUIRE_EQ(error.text, atFault);
        REQUIRE_MESSAGE(contains(error.expected, expected), error.expected);
    }
}

// An id may be written in decimal or in hexadecimal after 0x or $, in any case,
// with leading zeros.
struct ItemIdsInEveryFormRow {
    std::string name;
    std::string word;
    int id;
};

std::vector<ItemIdsInEveryFormRow> itemIdsInEveryForm_rows() {
    std::vector<ItemIdsInEveryFormRow> rows;
    rows.push_back({"decimal", "88", 88});
    rows.push_back({"0x", "0x58", 88});
    rows.push_back({"0X, upper case", "0X5A", 90});
    rows.push_back({"$, lower case", "$ff", 255});
    rows.push_back({"leading zeros", "$0000c", 12});
    rows.push_back({"zero", "0x0", 0});
    // `parseItemId` returns values above 255, so the range check is left to the caller.
    rows.push_back({"past 255", "$100", 256});
    // An id far too big comes back as 256, not wrapped, so it still fails the range check.
    rows.push_back({"far past 255", "0x123456789", 256});
    // `value_or(-1)` turns "no id" into -1. Rows expecting -1 expect the word to be refused, as a
    // sign is here.
    rows.push_back({"a sign", "-1", -1});
    rows.push_back({"0x alone", "0x", -1});
    rows.push_back({"a space inside", "$5 8", -1});
    return rows;
}

TEST_CASE("itemIdsInEveryForm") {
    for (const ItemIdsInEveryFormRow& row : itemIdsInEveryForm_rows()) {
        INFO(row.name);
        const std::string word = row.word;
        const int id = row.id;
        REQUIRE_EQ(parseItemId(word).value_or(-1), id);
    }
}

// The CSV form reads back as the text does, whatever a spreadsheet did to it:
// quoted fields, CR LF, a byte order mark, empty rows; and a diff of the two
// forms of one table is empty.
struct CsvReadsBackRow {
    std::string name;
    std::string csv;
};

std::vector<CsvReadsBackRow> csvReadsBack_rows() {
    std::vector<CsvReadsBackRow> rows;
    // Seed 9 is also used at the comparison below, so both sides describe one table.
    const Table table = randomTable(9);
    const std::string made = formatTableCsv(table);
    rows.push_back({"as written", made});
    // `formatTableCsv` ends rows with CR LF. This row turns them into bare LF.
    rows.push_back({"LF line ends", replaced(made, "\r\n", "\n")});
    rows.push_back({"a byte order mark", "\xEF\xBB\xBF" + made});
    std::string quoted;
    // Splitting on '\n' leaves each line's CR, which is dropped before the fields are quoted.
    for (std::string line : split(made, '\n')) {
        if (line.ends_with('\r'))
            line.pop_back();
        std::string joined;
        for (const std::string& field : split(line, ','))
            joined += (joined.empty() ? "\"" : ",\"") + replaced(field, "\"", "\"\"") + '"';
        quoted += joined + "\r\n";
    }
    rows.push_back({"every field quoted", quoted});
    // An all-empty row is put before the row of store 0, which must be skipped rather than read as
    // a store.
    rows.push_back({"an empty row", replaced(made, "\r\n0,", "\r\n,,,\r\n0,")});
    rows.push_back({"CR line ends (CSV for old Macs)", replaced(made, "\r\n", "\r")});
    // A spreadsheet where the comma is the decimal point separates fields by ';'.
    rows.push_back({"semicolons", replaced(replaced(made, ",", ";"), "\"", "\"")});
    return rows;
}

TEST_CASE("csvReadsBack") {
    for (const CsvReadsBackRow& row : csvReadsBack_rows()) {
        INFO(row.name);
        const std::string csv = row.csv;
        const TableText read = parseTableText(csv);
        // Uses `errorCount` and not `errors`, so errors counted but not kept would also fail.
        REQUIRE_MESSAGE(read.errorCount == 0,
                        (read.errors.empty() ? "" : read.errors.front().expected));
        REQUIRE_EQ(int(read.stores.size()), store::kStoreCount);
        // Both sides are laid out by store number, so the comparison does not depend on listing
        // order.
        Stores fromCsv{};
        for (const ListedStore& listed : read.stores)
            fromCsv[std::size_t(listed.store)] = listed.ids;
        const TableText text = parseTableText(formatTableText(randomTable(9)));
        Stores fromText{};
        for (const ListedStore& listed : text.stores)
            fromText[std::size_t(listed.store)] = listed.ids;
        // An empty difference means every store has the same ids in both forms.
        REQUIRE(differences(fromCsv, fromText).empty());
        REQUIRE(kindOfWhole(csv) == SourceKind::Text);
    }
}

struct CsvFaultsNameTheirLineRow {
    std::string name;
    std::string rows;
    int line;
    std::string expected;
};

std::vector<CsvFaultsNameTheirLineRow> csvFaultsNameTheirLine_rows() {
    std::vector<CsvFaultsNameTheirLineRow> rows;
    // The tail of a valid row: for each of 7 slots, an id and a name column.
    const std::string ids = ",1,a,2,b,3,c,4,d,5,e,6,f,7,g\r\n";
    rows.push_back({"a bad id", std::string("4,name,1,a,2,b,300,c,4,d,5,e,6,f,7,g\r\n"), 2,
                    "for slot 3 (decimal, 0x58 or $58)"});
    rows.push_back(
        {"too few columns", std::string("4,name,1,a,2\r\n"), 2, "the row has 5 columns"});
    rows.push_back(
        {"a store twice", "4,x" + ids + "4,y" + ids, 3, "store 4 is listed on line 2 already"});
    rows.push_back({"a quoted line end counts", "4,\"two\nlines\"" + ids + "70,x" + ids, 4,
                    "a store number from 0 to 64"});
    rows.push_back({"an unclosed quote", "4,\"name" + ids, 2, "a closing quote"});
    rows.push_back({"no row at all", ",,,\r\n", 2, "a row that lists a store"});
    return rows;
}

TEST_CASE("csvFaultsNameTheirLine") {
    for (const CsvFaultsNameTheirLineRow& row : csvFaultsNameTheirLine_rows()) {
        INFO(row.name);
        const std::string rows = row.rows;
        const int line = row.line;
        const std::string expected = row.expected;
        // The header row is prepended to each row set.
        const std::string csv = "store,store name,slot 1 id\r\n" + rows;
        const TableText read = parseTableText(csv);
        REQUIRE_EQ(int(read.errorCount), 1);
        REQUIRE_EQ(read.errors.front().line, line);
        REQUIRE_MESSAGE(contains(read.errors.front().expected, expected),
                        read.errors.front().expected);
    }
}

// Each db line's bytes, placed at the org address mapped back to the image
// without its header (bank $C0 upward), give the table there; no assembler needed.
TEST_CASE("assemblerSourcePlacesTheTable") {
    const Table table = randomTable(12);
    const std::string source = formatTableAsm(table);
    // The source switches to HiROM mapping and starts at `$D576B9`.
    REQUIRE(contains(source, "\nhirom\norg $D576B9\n"));
    std::smatch org;
    REQUIRE(std::regex_search(source, org, std::regex("\norg \\$([0-9A-F]{6})\n")));
    const auto address = std::uint32_t(std::stoul(org[1].str(), nullptr, 16));
    std::vector<std::uint8_t> placed;
    // One line per store: a two-digit label, then `$`-prefixed bytes up to the `;` comment.
    const std::regex db("\nstore_(\\d\\d): db ([^;]*);");
    int expectedStore = 0;
    for (auto line = std::sregex_iterator(source.begin(), source.end(), db);
         line != std::sregex_iterator(); ++line) {
        // Labels run `store_00` upward without gaps, so byte order follows store order.
        REQUIRE_EQ(std::stoi((*line)[1].str()), expectedStore++);
        for (const std::string& byte : split((*line)[2].str(), ','))
            placed.push_back(
                std::uint8_t(std::stoul(byte.substr(byte.find('$') + 1), nullptr, 16)));
    }
    REQUIRE_EQ(expectedStore, store::kStoreCount);
    // Taking away `kHiRomBase` maps the org address to a file offset. It must match the table's
    // place in an image without a header.
    const std::uint32_t offset = address - kHiRomBase;
    REQUIRE_EQ(std::int64_t(offset), std::int64_t(store::tableOffset(store::Layout::NoHeader)));
    const TableBytes bytes = store::bytesOfTable(table);
    // The bytes gathered from all `db` lines, in order, equal the table's own bytes.
    REQUIRE(std::equal(bytes.begin(), bytes.end(), placed.begin(), placed.end()));
}

TEST_CASE("everyErrorIsReported") {
    const TableText read = parseTableText(
        "quendle-stores-table 1\n70 1 2 3 4 5 6 7\n1 1 1\n2 1 2 3 4 5 6 7\n3 x 1 1 1 1 1 1\n");
    REQUIRE_EQ(int(read.errors.size()), 3);
    REQUIRE_EQ(read.errors[0].line, 2);
    REQUIRE_EQ(read.errors[1].line, 3);
    REQUIRE_EQ(read.errors[2].line, 5);
}

TEST_CASE("differencesAreSlotLines") {
    Table a = randomTable(5), b = a;
    // The two copies now differ in two slots: store 12 slot 3 and store 64 slot 7.
    b[12][2] = 5;
    a[12][2] = 213;
    b[64][6] = 254;
    a[64][6] = 0;
    // `a` is the left side, so each change reads left value -> right value.
    Stores left = allStores(a), right = allStores(b);
    const auto changes = differences(left, right);
    REQUIRE_EQ(int(changes.size()), 2);
    // Changes come in store order. Slots are numbered from 1, so index 2 shows as slot 3, with the
    // item name after each id.
    REQUIRE_EQ(describe(changes[0]),
               "store 12 (Burglin Park Egg Stand) slot 3: 213 Big league bat -> 5 "
               "Broken gadget");
    REQUIRE_EQ(describe(changes[1]),
               "store 64 (Dr. Andonut's Caveman Store) slot 7: 0 Null -> 254 null");
    right[12].reset(); // a text that does not list store 12 says nothing of it
    // Only the store-64 change remains.
    REQUIRE_EQ(int(differences(left, right).size()), 1);
}

// Text or image: the first line that is neither blank nor a comment decides,
// fed whole or a byte at a time.
struct TextOrImageRow {
    std::string name;
    std::string bytes;
    bool isText;
};

std::vector<TextOrImageRow> textOrImage_rows() {
    std::vector<TextOrImageRow> rows;
    rows.push_back({"the format line", std::string("quendle-stores-table 1\n"), true});
    rows.push_back(
        {"another version is still a text", std::string("quendle-stores-table 9"), true});
    rows.push_back({"the name alone", std::string("quendle-stores-table"), true});
    rows.push_back({"after comments and blank lines",
                    std::string("\n  \t\r\n# a comment\n#\n   quendle-stores-table 1 # x\n"),
                    true});
    rows.push_back(
        {"after a byte order mark", std::string("\xEF\xBB\xBFquendle-stores-table 1"), true});
    // '#' ends the word right away, so the name is still matched.
    rows.push_back({"a comment right after the name", std::string("quendle-stores-table#1"), true});
    // The name must be the whole first word, not just its start.
    rows.push_back({"a longer word", std::string("quendle-stores-tables 1"), false});
    rows.push_back({"a store line first", std::string("0 1 2 3 4 5 6 7\n"), false});
    rows.push_back({"zeros", std::string(4096, '\0'), false});
    rows.push_back({"empty", std::string(), false});
    rows.push_back({"only comments", std::string("# a\n# b\n"), false});
    // An incomplete byte order mark is not skipped, so the line does not start with the name.
    rows.push_back(
        {"half a byte order mark", std::string("\xEF\xBBquendle-stores-table 1"), false});
    // A CSV header beginning with the store column is also taken as a text.
    rows.push_back({"a CSV table's header", std::string("store,store name,slot 1 id\r\n"), true});
    rows.push_back({"a quoted CSV header", std::string("\"store\",\"store name\""), true});
    rows.push_back({"a CSV of something else", std::string("stores,name\n"), false});
    // The length 23 is given so the leading NUL is kept; building from a plain C string would stop
    // at it.
    rows.push_back({"a NUL before the name", std::string("\0quendle-stores-table 1", 23), false});
    return rows;
}

TEST_CASE("textOrImage") {
    for (const TextOrImageRow& row : textOrImage_rows()) {
        INFO(row.name);
        const std::string bytes = row.bytes;
        const bool isText = row.isText;
        const std::string_view view(bytes);
        REQUIRE_EQ(kindOfWhole(view) == SourceKind::Text, isText);
        SourceSniffer sniffer;
        std::optional<SourceKind> kind;
        // Feeding one byte at a time must reach the same verdict as feeding the bytes whole.
        for (std::size_t i = 0; i < view.size() && !kind; ++i)
            kind = sniffer.feed(view.substr(i, 1));
        // If no byte decided, `finish` decides, as in `kindOfWhole`.
        REQUIRE_EQ(kind.value_or(sniffer.finish()) == SourceKind::Text, isText);
    }
}

// A byte order mark before the format line is read past; errors past the first
// 100 are counted and not kept.
TEST_CASE("byteOrderMarkAndErrorCount") {
    const TableText marked =
        parseTableText("\xEF\xBB\xBFquendle-stores-table 1\r\n3 1 2 3 4 5 6 7\r\n");
    // After the byte order mark, the format line reads with no error and store 3 is listed.
    REQUIRE_EQ(marked.errorCount, std::size_t(0));
    REQUIRE_EQ(int(marked.stores.size()), 1);
    std::string many = "quendle-stores-table 1\n";
    // Every "x" line is one bad store line, so 1000 errors are made.
    for (int i = 0; i < 1000; ++i)
        many += "x\n";
    const TableText bad = parseTableText(many);
    REQUIRE_EQ(bad.errorCount, std::size_t(1000));
    // All 1000 are counted, but only `kKeptErrors` are kept.
    REQUIRE_EQ(bad.errors.size(), kKeptErrors);
    REQUIRE_EQ(bad.errors.back().line, int(kKeptErrors) + 1);
}

// Files given as texts that are none are told by their first bytes, so that one
// line can say what they are: a spreadsheet's own file, UTF-16, assembler source.
TEST_CASE("filesThatAreNoText") {
    struct Row {
        std::string name;
        std::string start;
        std::string said; // a part of what is said; empty: nothing is
    };
    const std::string text = formatTableText(randomTable(3));
    std::string utf16;
    // A NUL after each of the first 40 characters gives little-endian UTF-16 with no byte order
    // mark.
    for (char c : text.substr(0, 40))
        utf16 += std::string(1, c) + '\0';
    const std::vector<Row> rows = {
        {"an XLSX or ODS file", std::string("PK\x03\x04\x14\0\x06\0", 8), "save it as CSV"},
        {"an old XLS workbook", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "XLS workbook"},
        {"UTF-16 with a byte order mark", "\xFF\xFE" + utf16, "UTF-16"},
        {"UTF-16 without one", utf16, "UTF-16"},
        {"big-endian UTF-16", std::string("\0q\0u", 4), "UTF-16"},
        {"dump's assembler source", formatTableAsm(randomTable(4)), "assembler source"},
        {"a label and db first", "store_00: db $01,$02\n", "assembler source"},
        {"a text", text, ""},
        {"a CSV table", formatTableCsv(randomTable(5)), ""},
        {"a text with a bad first line", "hello 1 2 3\n", ""},
        {"bytes of an image", std::string("\x78\x9C\x01\x02\x03\x04", 6), ""},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        const auto said = notATextBut(row.start);
        // Some note is given just when the row expects one, and it must contain the expected
        // words.
        REQUIRE_EQ(said.has_value(), !row.said.empty());
        if (said)
            REQUIRE_MESSAGE(contains(*said, row.said), *said);
    }
}
