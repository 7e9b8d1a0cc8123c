// The quendle-stores program, run as a script runs it: its output, its exit status,
// and every byte of the images it was given.
#include "store/StoreTable.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Process.h"
#include "tests/support/Strings.h"

#include <doctest/doctest.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>

using fixtures::Folder;
using Words = std::vector<std::string>;
using tools::Image;

namespace {

// The exit statuses the program is expected to return: 0 when a command succeeds or two tables
// match, 1 when diff finds a difference, and 2 for every refusal or failure, including write
// errors on standard output.
constexpr int kEqual = 0, kDifferent = 1, kTrouble = 2;

// What one run of the program leaves behind: its exit status, and its standard output and standard
// error captured whole as strings.
struct Outcome {
    // -1 marks an Outcome no run has filled in; run and runWith overwrite it with the real status.
    int status = -1;
    std::string out, err;
};

// Runs the program with the given arguments and feeds input to its standard input as raw bytes;
// input defaults to empty, for commands that read no standard input.
Outcome run(const Words& arguments, const std::string& input = {}) {
    fixtures::ProcessInput given;
    given.bytes = input;
    const fixtures::ProcessResult result = fixtures::runProcess(QUENDLE_STORES, arguments, given);
    return {result.status, result.out, result.err};
}

// A run whose standard input and output are the files named (empty: a pipe), output
// appended to when append is set.
Outcome runWith(const Words& arguments, const std::string& inputFile, const std::string& outputFile,
                bool append = false) {
    // Unlike run, standard input can come from a named file and standard output can go to one, so
    // the program sees real files on its descriptors and can compare them with its operands; the
    // tests of "input file is output file" depend on this.
    fixtures::ProcessInput given;
    given.file = inputFile;
    given.outputFile = outputFile;
    given.append = append;
    const fixtures::ProcessResult result = fixtures::runProcess(QUENDLE_STORES, arguments, given);
    return {result.status, result.out, result.err};
}

// A folder entry's path as a std::string, so it can go straight into a Words list or be joined
// with other text in expected messages.
std::string at(const Folder& folder, const char* name) {
    return std::string(folder.path(name));
}

// Truncates and writes the bytes as given, embedded zeros included; the REQUIRE stops the test
// when a fixture is not fully written, so a later check does not fail for the wrong reason.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    REQUIRE(file.good());
}

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string rather
// than failing here.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The lines of text, without the empty ones.
Words linesOf(const std::string& text) {
    // Dropping empty entries means a trailing newline or a blank line adds nothing, so counts of
    // report lines are counts of real lines.
    Words lines;
    for (const std::string& line : fixtures::split(text, '\n'))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Appends more to a copy of words, so a base command line can take extra options as in arguments +
// Words{"-o", name}.
Words operator+(Words words, const Words& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// Whether text may reach a terminal: valid UTF-8 with no control character but
// the line end (no C0 or C1 control, no DEL).
bool safeForTerminal(const std::string& text) {
    // Steps through the text one UTF-8 sequence at a time, i always pointing at a lead byte.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = std::uint8_t(text[i]);
        // The sequence length comes from the lead byte: below 0x80 one byte, 0xF0 and up four,
        // 0xE0 and up three, anything else two; the bytes 0x80 to 0xC1 also get two here but are
        // refused on the next line.
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        // Refuses C0 controls other than newline, DEL, a continuation byte or 0xC0/0xC1 in lead
        // position, leads above 0xF4, and a sequence that would run past the end; that last check
        // also keeps the reads of text[i + k] and text[i + 1] below in bounds.
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || (byte >= 0x80 && byte < 0xC2) ||
            byte > 0xF4 || i + length > text.size())
            return false;
        // Each byte after the lead must be of the form 10xxxxxx, or the text is not valid UTF-8.
        for (std::size_t k = 1; k < length; ++k)
            if ((std::uint8_t(text[i + k]) & 0xC0) != 0x80)
                return false;
        // The C1 controls U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F, so a 0xC2
        // lead with a second byte under 0xA0 is one of them: "\xC2\x9B" is refused, while
        // "\xC2\xA0" passes.
        if (byte == 0xC2 && std::uint8_t(text[i + 1]) < 0xA0)
            return false; // a C1 control
        i += length;
    }
    return true;
}

// The number of times c occurs in text; with '\n' it counts the lines of a program's output.
int countOf(const std::string& text, char c) {
    return int(std::count(text.begin(), text.end(), c));
}

} // namespace

// dump of a random image, loaded into another random image: the table arrives,
// and every other byte of the other image stays as it was.
struct RoundTripsRow {
    // The name INFO prints, so a failing check says which seed it was run with.
    std::string label;
    // The seed of the source image; the target image uses seed + 100, so the two tables differ.
    uint seed;
};

// Four rows, seeds 1 to 4, each a full dump-and-load round trip in its own folder.
std::vector<RoundTripsRow> roundTrips_rows() {
    std::vector<RoundTripsRow> rows;
    for (uint seed : {1u, 2u, 3u, 4u})
        rows.push_back({fixtures::rowName("seed %u", seed), seed});
    return rows;
}

TEST_CASE("roundTrips") {
    for (const RoundTripsRow& row : roundTrips_rows()) {
        INFO(row.label);
        const uint seed = row.seed;
        Folder folder;
        // Two images from different seeds, so the load has real changes to make and the count of
        // changed stores can be checked.
        const Image source = Image::random(seed), target = Image::random(seed + 100);
        folder.write("source.smc", source);
        folder.write("target.smc", target);
        // dump writes the source's whole table as text to dump.txt through -o, and must succeed
        // with status 0.
        const Outcome dump = run({"dump", at(folder, "source.smc"), "-o", at(folder, "dump.txt")});
        REQUIRE_EQ(dump.status, kEqual);
        const Outcome load = run({"load", at(folder, "target.smc"), at(folder, "dump.txt")});
        REQUIRE_EQ(load.status, kEqual);
        // A full dump lists all 65 stores, and the test expects each of them to differ between the
        // two random images, hence "65 of 65"; the message shows standard error on failure.
        REQUIRE_MESSAGE(fixtures::contains(load.err, "65 of 65 listed stores changed"), load.err);
        // The expected result is the target with each store's record taken from the source and
        // every other byte left as it was.
        Image expected = target;
        for (int s = 0; s < store::kStoreCount; ++s)
            expected.setRecord(s, source.record(s));
        // The whole byte arrays are compared, so a stray write outside the table fails the test as
        // surely as a wrong record.
        REQUIRE(Image::load(folder.path("target.smc")).bytes == expected.bytes);
        // diff of the source and the loaded target must return 0, since their tables now match
        // even though the rest of the two images differs.
        REQUIRE_EQ(run({"diff", at(folder, "source.smc"), at(folder, "target.smc")}).status,
                   kEqual);
        // Its own dump loaded back changes nothing, byte for byte.
        const Outcome again = run({"load", at(folder, "source.smc"), at(folder, "dump.txt")});
        // Loading a dump into the image it came from finds nothing to change, and the program says
        // nothing was written.
        REQUIRE_MESSAGE(fixtures::contains(again.err, "nothing was written"), again.err);
        REQUIRE(Image::load(folder.path("source.smc")).bytes == source.bytes);
    }
}

// Assembler source placed as an assembler places it: each db line's bytes at the
// address its org (or the line before) leaves, mapped back to the image without its
// header (HiROM maps it from bank $C0 up), onto image.
Image assembled(const std::string& source, Image image) {
    // Images with a copier header carry 512 bytes before the mapped contents, so every offset
    // computed from an org gets 512 added before it is written.
    const std::int64_t header = image.layout() == store::Layout::CopierHeader ? 512 : 0;
    // -1 means no org has been seen yet; the REQUIRE in the db branch fails a db line that comes
    // before any org.
    std::int64_t address = -1;
    // org matches a whole line "org $" plus six upper-case hex digits; db matches an optional
    // lower-case label with an optional colon and space, then "db " and everything up to a ';'
    // comment.
    const std::regex org("^org \\$([0-9A-F]{6})$"), db("^[a-z_0-9]*:? ?db ([^;]*)");
    std::smatch match;
    for (const std::string& line : fixtures::split(source, '\n')) {
        // Each org resets the position, and each db line continues from where the one before it
        // stopped.
        if (std::regex_search(line, match, org)) {
            // The org address minus 0xC00000, the start of bank $C0, is the offset into the mapped
            // contents: "org $C01000" gives 0x1000, written at file offset 0x1200 when the image
            // has a copier header.
            address = std::int64_t(std::stoul(match[1].str(), nullptr, 16)) - 0xC00000;
        } else if (std::regex_search(line, match, db)) {
            REQUIRE(address >= 0);
            // Each comma-separated item is one byte; find('$') + 1 skips past the dollar sign and
            // is 0 when there is none, so a bare item is read whole as hex, and address moves on
            // by one per byte.
            for (const std::string& byte : fixtures::split(match[1].str(), ','))
                image.set(header + address++,
                          std::uint8_t(std::stoul(byte.substr(byte.find('$') + 1), nullptr, 16)));
        }
    }
    return image;
}

// dump --format asm --against CLEAN writes the stores that differ from CLEAN alone,
// each at its own org: assembled onto CLEAN it gives the hack's table, and CLEAN's
// bytes elsewhere; of a text, the stores it lists.
TEST_CASE("assemblerSourceStoreByStore") {
    // Runs once for each layout row in fixtures::kLayoutRows, with random images of that row's
    // length.
    for (const auto& layout : fixtures::kLayoutRows) {
        INFO(layout.name);
        Folder folder;
        const Image clean = Image::random(40, layout.length);
        Image hack = clean;
        // Changes four stores, among them 0 and 64, with the store number as the first id, so each
        // changed record differs from the others.
        for (int s : {0, 5, 6, 64})
            hack.setRecord(s, {std::uint8_t(s), 1, 2, 3, 4, 5, 6});
        folder.write("clean.smc", clean);
        folder.write("hack.smc", hack);
        // With --against, the source should hold only the stores that differ from clean.
        const Outcome against = run({"dump", at(folder, "hack.smc"), "--format", "asm", "--against",
                                     at(folder, "clean.smc")});
        REQUIRE_EQ(against.status, kEqual);
        // Counts the lines that begin with "org ": four are expected, one for each changed store,
        // so each store is placed by its own org and no gap between them is filled.
        const std::regex orgLine("(^|\n)org ");
        REQUIRE_EQ(
            std::distance(std::sregex_iterator(against.out.begin(), against.out.end(), orgLine),
                          std::sregex_iterator()),
            4);
        // Assembled onto clean, the source must rebuild the hack byte for byte, bytes outside the
        // table included.
        REQUIRE(assembled(against.out, clean).bytes == hack.bytes);
        // Only the stores that differ: assembled onto another image, the others stay.
        const Image other = Image::random(41, layout.length);
        // A different image shows that the source holds only the changed stores: any extra store
        // in it would overwrite one of other's records.
        const Image onOther = assembled(against.out, other);
        for (int s = 0; s < store::kStoreCount; ++s)
            REQUIRE(onOther.record(s) ==
                    (s == 0 || s == 5 || s == 6 || s == 64 ? hack.record(s) : other.record(s)));
        // Of a text: the stores it lists.
        writeFile(at(folder, "two.txt"), "quendle-stores-table 1\n9 9 9 9 9 9 9 9\n"
                                         "10 1 2 3 4 5 6 7\n");
        // Given a text rather than an image, dump in assembler form should place exactly the
        // stores the text lists, 9 and 10.
        const Outcome listed = run({"dump", at(folder, "two.txt"), "--format=asm"});
        REQUIRE_EQ(listed.status, kEqual);
        // Onto clean, stores 9 and 10 take the text's ids and every other store keeps clean's
        // record.
        const Image placed = assembled(listed.out, clean);
        for (int s = 0; s < store::kStoreCount; ++s)
            REQUIRE(placed.record(s) == (s == 9    ? store::Record{9, 9, 9, 9, 9, 9, 9}
                                         : s == 10 ? store::Record{1, 2, 3, 4, 5, 6, 7}
                                                   : clean.record(s)));
        // The whole table's source, assembled, gives the image's table.
        REQUIRE(
            assembled(run({"dump", at(folder, "hack.smc"), "--format", "asm"}).out, clean).bytes ==
            hack.bytes);
    }
}

// Standard input and output as "-": dump | load, and a dump read from a pipe.
TEST_CASE("pipes") {
    Folder folder;
    const Image source = Image::random(5), target = Image::random(6);
    folder.write("source.smc", source);
    folder.write("target.smc", target);
    // With no -o, dump writes the text to standard output; that text is then fed on standard input
    // as "-" to load and diff.
    const Outcome dump = run({"dump", at(folder, "source.smc")});
    const Outcome load = run({"load", at(folder, "target.smc"), "-"}, dump.out);
    REQUIRE_EQ(load.status, kEqual);
    // diff reads the dump from standard input and the loaded target from a file; equal tables give
    // status 0.
    REQUIRE_EQ(run({"diff", "-", at(folder, "target.smc")}, dump.out).status, kEqual);
    // The raw image bytes as a string, so the image itself can be sent on standard input.
    const std::string image(reinterpret_cast<const char*>(source.bytes.data()),
                            std::size_t(source.bytes.size()));
    // A dump of the image read from a pipe must match the dump of the same image read from a file.
    REQUIRE_EQ(run({"dump", "-"}, image).out, dump.out);
}

// A text that lists some stores changes only their bytes, in one write per run.
TEST_CASE("aSubsetChangesOnlyItsStores") {
    Folder folder;
    const Image before = Image::random(7);
    folder.write("rom.smc", before);
    // A text with a comment line, a trailing comment after the ids, and three stores, 64 among
    // them, the highest number the program accepts.
    const std::string text = std::string("quendle-stores-table 1\n# three stores\n"
                                         "12 1 2 3 4 5 6 7  # names are not read\n"
                                         "13 0 0 0 0 0 0 0\n64 255 255 255 255 255 255 255\n");
    // --dry-run lists the slots the load would change and writes nothing; the text comes from
    // standard input.
    const Outcome dry = run({"load", at(folder, "rom.smc"), "-", "--dry-run"}, text);
    REQUIRE_EQ(dry.status, kEqual);
    // Each line names the store by number and name and the slot counted from 1; the first change
    // is store 12, slot 1.
    REQUIRE(dry.out.starts_with(std::string("store 12 (Burglin Park Egg Stand) slot 1: ")));
    REQUIRE(Image::load(folder.path("rom.smc")).bytes == before.bytes); // a dry run
    REQUIRE_EQ(run({"load", at(folder, "rom.smc"), "-"}, text).status, kEqual);
    // The expected image changes only the three listed records and keeps every other byte.
    Image expected = before;
    expected.setRecord(12, {1, 2, 3, 4, 5, 6, 7});
    expected.setRecord(13, {0, 0, 0, 0, 0, 0, 0});
    expected.setRecord(64, {255, 255, 255, 255, 255, 255, 255});
    REQUIRE(Image::load(folder.path("rom.smc")).bytes == expected.bytes);
    // The dry run listed exactly the slots that the load then changed.
    REQUIRE_EQ(dry.out, run({"diff", "-", at(folder, "rom.smc")},
                            std::string(reinterpret_cast<const char*>(before.bytes.data()),
                                        std::size_t(before.bytes.size())))
                            .out);
}

// Every kind of bad text is refused with its line number and what was expected,
// and the image stays byte-identical.
struct BadTextsWriteNothingRow {
    // The name INFO prints for the row.
    std::string label;
    // The text handed to load as a file.
    std::string text;
    // What standard error must hold right after the text's path: a colon, the line number and the
    // complaint.
    std::string error;
};

std::vector<BadTextsWriteNothingRow> badTextsWriteNothing_rows() {
    std::vector<BadTextsWriteNothingRow> rows;
    const std::string head = std::string("quendle-stores-table 1\n0 1 1 1 1 1 1 1\n");
    // Without the format line the first line is itself the error, quoted whole.
    rows.push_back({"no format line", "0 1 2 3 4 5 6 7\n",
                    ":1: \"0 1 2 3 4 5 6 7\": expected the format line"});
    // Only the line number is pinned here; the wording for an unknown format version is left open.
    rows.push_back({"another version", "quendle-stores-table 9\n", ":1: "});
    // 65 is past the last store, so it is not read as a store number.
    rows.push_back(
        {"unknown store", head + "65 1 2 3 4 5 6 7\n", ":3: \"65\": expected a store number"});
    // Too few ids quotes the whole line; too many quotes the first surplus id, "8".
    rows.push_back({"missing id", head + "1 1 2 3\n", ":3: \"1 1 2 3\": expected 7 item ids"});
    rows.push_back({"extra id", head + "1 1 2 3 4 5 6 7 8\n", ":3: \"8\": expected 7 item ids"});
    // 300 does not fit in one byte, so the message gives the range 0 to 255.
    rows.push_back({"id out of range", head + "1 1 2 3 4 5 6 300\n",
                    ":3: \"300\": expected an item id from 0 to 255"});
    rows.push_back({"store twice", head + "\n0 2 2 2 2 2 2 2\n",
                    ":4: \"0\": expected each store at most once"});
    rows.push_back({"a good line after a bad one is not written either",
                    std::string("quendle-stores-table 1\n1 x 1 1 1 1 1 1\n2 9 9 9 9 9 9 9\n"),
                    ":2: \"x\""});
    return rows;
}

// Each row runs a load of a bad text and expects status 2, a located error, "nothing was written",
// and an image left byte for byte.
TEST_CASE("badTextsWriteNothing") {
    for (const BadTextsWriteNothingRow& row : badTextsWriteNothing_rows()) {
        INFO(row.label);
        const std::string text = row.text;
        const std::string error = row.error;
        Folder folder;
        // The same seed in every row, so each row starts from the same image.
        const Image before = Image::random(8);
        folder.write("rom.smc", before);
        writeFile(folder.path("edit.txt"), text);
        const Outcome load = run({"load", at(folder, "rom.smc"), at(folder, "edit.txt")});
        REQUIRE_EQ(load.status, kTrouble);
        // The expected fragment must follow the text's full path directly, so the error reads as
        // PATH:LINE: and so on.
        REQUIRE_MESSAGE(fixtures::contains(load.err, at(folder, "edit.txt") + error), load.err);
        REQUIRE_MESSAGE(fixtures::contains(load.err, "nothing was written"), load.err);
        REQUIRE(Image::load(folder.path("rom.smc")).bytes == before.bytes);
    }
}

// diff: one line a differing slot, and diff's exit statuses.
TEST_CASE("diffs") {
    Folder folder;
    Image a = Image::random(9);
    // Store 12 gets known ids, so the expected diff line can name them and their items.
    a.setRecord(12, {191, 202, 213, 224, 235, 246, 3});
    Image b = a;
    // slotOffset takes a slot counted from 0: index 2 is shown as "slot 3", and its id changes
    // from 213 to 5.
    b.set(store::slotOffset(12, 2), 5);
    // XOR with 1 makes the byte differ from a's whatever its random value; index 6 is shown as
    // "slot 7".
    b.set(store::slotOffset(40, 6), a.at(store::slotOffset(40, 6)) ^ 1);
    folder.write("a.smc", a);
    folder.write("b.smc", b);
    const Outcome differ = run({"diff", at(folder, "a.smc"), at(folder, "b.smc")});
    REQUIRE_EQ(differ.status, kDifferent);
    const Words lines = linesOf(differ.out);
    // diff prints one line per differing slot: two slots were changed, so there are two lines.
    REQUIRE_EQ(lines.size(), 2u);
    REQUIRE_EQ(lines[0], std::string("store 12 (Burglin Park Egg Stand) slot 3: 213 Big league "
                                     "bat -> 5 Broken gadget"));
    // Only the start of the line is pinned, since the item names depend on the random bytes.
    REQUIRE(lines[1].starts_with(std::string("store 40 (Scaraba Drugstore) slot 7: ")));
    // The same file on both sides gives status 0.
    REQUIRE_EQ(run({"diff", at(folder, "a.smc"), at(folder, "a.smc")}).status, kEqual);
    // A dump on either side, and a dump of some stores only.
    run({"dump", at(folder, "a.smc"), "-o", at(folder, "a.txt")});
    // A dump of a can stand in for a on the left and gives the same output.
    REQUIRE_EQ(run({"diff", at(folder, "a.txt"), at(folder, "b.smc")}).out, differ.out);
    const std::string some = std::string("quendle-stores-table 1\n40 0 0 0 0 0 0 0\n");
    // The text lists only store 40, all zeros: diff reports just the slots of b's record 40 that
    // are not already 0, so the line count is 7 minus the zeros, and stores the text does not list
    // are not compared.
    const auto record40 = b.record(40);
    REQUIRE_EQ(countOf(run({"diff", at(folder, "b.smc"), "-"}, some).out, '\n'),
               7 - int(std::count(record40.begin(), record40.end(), 0)));
    // A missing file, or a missing second operand, is trouble: status 2.
    REQUIRE_EQ(run({"diff", at(folder, "a.smc"), at(folder, "missing.smc")}).status, kTrouble);
    REQUIRE_EQ(run({"diff", at(folder, "a.smc")}).status, kTrouble);
    // A diff of two dumps reads as the changed stores' lines.
    run({"dump", at(folder, "b.smc"), "-o", at(folder, "b.txt")});
    // The two dumps have the same lines in the same order, and only the lines of stores 12 and 40
    // differ; substr(0, 2) keeps the store number, which is two digits for both.
    const Words la = fixtures::split(readFile(at(folder, "a.txt")), '\n');
    const Words lb = fixtures::split(readFile(at(folder, "b.txt")), '\n');
    REQUIRE_EQ(la.size(), lb.size());
    Words changed;
    for (std::size_t i = 0; i < la.size(); ++i)
        if (la[i] != lb[i])
            changed.push_back(lb[i].substr(0, 2));
    REQUIRE_EQ(changed, Words({"12", "40"}));
}

// show names the layout it found, then reads the table where that layout puts it.
struct ShowRow {
    // The name INFO prints for the row.
    std::string label;
    // The length of the random image, which decides the layout the program finds.
    std::int64_t length;
    // The first line show is expected to print, naming that layout.
    std::string layout;
};

std::vector<ShowRow> show_rows() {
    std::vector<ShowRow> rows;
    // Three rows: a copier-headed image, a header-less one, and one exactly kTableEnd bytes long,
    // a size of neither layout, read at the headered positions.
    rows.push_back({"copier header", std::int64_t(tools::kDemoImageLength),
                    "image: 512-byte copier header\n"});
    rows.push_back(
        {"no header", std::int64_t(tools::kHeaderlessImageLength), "image: no copier header\n"});
    rows.push_back({"neither layout's size", std::int64_t(store::kTableEnd),
                    "image: a size of neither layout, read as with a 512-byte copier header\n"});
    return rows;
}

TEST_CASE("show") {
    for (const ShowRow& row : show_rows()) {
        INFO(row.label);
        const std::int64_t length = row.length;
        const std::string layout = row.layout;
        Folder folder;
        // A random image of the row's length, with store 12 set below so its listing is known.
        Image image = Image::random(10, length);
        image.setRecord(12, {22, 213, 229, 0, 254, 255, 1});
        folder.write("rom.smc", image);
        // show of one store prints the layout line, a blank line, then a table of slot, id and
        // item name with right-aligned columns.
        const Outcome one = run({"show", at(folder, "rom.smc"), "12"});
        REQUIRE_EQ(one.status, kEqual);
        REQUIRE_EQ(one.out, layout + "\n" +
                                std::string("store 12  Burglin Park Egg Stand\n"
                                            "  slot   id  item\n"
                                            "     1   22  Big league bat\n"
                                            "     2  213  Big league bat\n"
                                            "     3  229  Lucky sandwich\n"
                                            "     4    0  Null\n"
                                            "     5  254  null\n"
                                            "     6  255  null\n"
                                            "     7    1  Franklin badge\n"));
        // Without a store number, show lists every store: 65 headings of the form "store N  ".
        const std::string all = run({"show", at(folder, "rom.smc")}).out;
        const std::regex storeLine("(^|\n)store \\d+  ");
        REQUIRE_EQ(std::distance(std::sregex_iterator(all.begin(), all.end(), storeLine),
                                 std::sregex_iterator()),
                   65);
        // 65 is past the last store, so show refuses it with status 2.
        REQUIRE_EQ(run({"show", at(folder, "rom.smc"), "65"}).status, kTrouble);
        // Standard error says once which positions an image of neither layout's
        // size was read at, and nothing for the others.
        const std::string note = "quendle-stores: note: \"" + at(folder, "rom.smc") +
                                 "\" is of neither layout's size; it is read at the positions "
                                 "of an image with a 512-byte copier header\n";
        // Only the row of neither size gets the note, and exactly once: even diff with the same
        // file on both sides prints it a single time.
        const bool otherSize = image.layout() == store::Layout::OtherSize;
        REQUIRE_EQ(one.err, otherSize ? note : "");
        REQUIRE_EQ(run({"diff", at(folder, "rom.smc"), at(folder, "rom.smc")}).err,
                   otherSize ? note : "");
    }
    // Its internal header where a header-less image has it: read there, and said so.
    Folder folder;
    // An image kTableEnd bytes long, a size of neither layout, seeded differently from the rows
    // above.
    Image odd = Image::random(11, store::kTableEnd);
    // Four bytes are written at the checksum pair position of the header-less layout; the test
    // expects the program to take them as the internal header and read the image as header-less.
    const store::Offset pair = store::checksumPairOffset(store::Layout::NoHeader);
    odd.set(pair, 0x00), odd.set(pair + 1, 0x10), odd.set(pair + 2, 0xFF), odd.set(pair + 3, 0xEF);
    // Store 5 is written at the headered positions; read as header-less, this record must not
    // appear.
    odd.setRecord(5, {1, 2, 3, 4, 5, 6, 7}); // at the headered positions
    odd.save(at(folder, "odd.bin"));
    // show names the layout it chose on standard output, and gives its reason on standard error.
    const Outcome shown = run({"show", at(folder, "odd.bin"), "5"});
    REQUIRE_MESSAGE(shown.out.starts_with("image: a size of neither layout, read as without a "
                                          "copier header"),
                    shown.out);
    REQUIRE_MESSAGE(fixtures::contains(shown.err, "its internal header lies where an image without "
                                                  "a copier header has it"),
                    shown.err);
    // A slot 1 holding id 1 would mean store 5 was read at the headered positions.
    REQUIRE(!fixtures::contains(shown.out, "     1    1  Franklin badge"));
    // The same image from a pipe is told by the same header.
    const Outcome piped = run({"show", "-", "5"}, std::string(odd.bytes.begin(), odd.bytes.end()));
    REQUIRE_EQ(piped.out, shown.out);
}

// --help anywhere before "--" prints the command's help, whatever else the words
// hold, as coreutils' commands do.
struct HelpAnywhereRow {
    // The name INFO prints for the row.
    std::string label;
    // The command line, "@rom" standing for the image's path.
    std::vector<std::string> arguments;
};

// Three places for --help or -h: after the operands, before one, and after an option the command
// refuses.
std::vector<HelpAnywhereRow> helpAnywhere_rows() {
    std::vector<HelpAnywhereRow> rows;
    rows.push_back({"after the operands", Words{"show", "@rom", "--help"}});
    rows.push_back({"before an operand", Words{"dump", "--help", "@rom"}});
    // -h still prints help after an unknown option, which would otherwise be refused.
    rows.push_back({"-h after a bad option", Words{"dump", "--fast", "-h"}});
    return rows;
}

TEST_CASE("helpAnywhere") {
    for (const HelpAnywhereRow& row : helpAnywhere_rows()) {
        INFO(row.label);
        std::vector<std::string> arguments = row.arguments;
        Folder folder;
        folder.write("rom.smc", Image::random(3));
        Words words;
        // "@rom" becomes the path of the image written in this row's folder.
        for (const std::string& word : arguments)
            words.push_back(word == "@rom" ? at(folder, "rom.smc") : word);
        // Help goes to standard output with status 0 and nothing on standard error, wherever
        // --help stands before "--".
        const Outcome outcome = run(words);
        REQUIRE_EQ(outcome.status, kEqual); // 0, success
        // The usage line names the command that was given first.
        REQUIRE_MESSAGE(outcome.out.starts_with("Usage: quendle-stores " + arguments.front() + " "),
                        outcome.out);
        REQUIRE_EQ(outcome.err, std::string());
        // After --, --help is an operand: a bad option before it is refused.
        const Outcome operand = run({"show", "--bogus", "--", "--help"});
        REQUIRE_EQ(operand.status, kTrouble);
        REQUIRE_MESSAGE(fixtures::contains(operand.err, "unrecognized option '--bogus'"),
                        operand.err);
    }
}

// Usage errors and refused images: status 2, a message, and nothing written.
struct RefusalsRow {
    // The name INFO prints for the row.
    std::string label;
    // The command line, with "@" placeholders the test turns into paths.
    std::vector<std::string> arguments;
    // Text standard error must contain; some rows pin the whole message, others just a part.
    std::string error;
};

std::vector<RefusalsRow> refusals_rows() {
    std::vector<RefusalsRow> rows;
    // No arguments at all is a usage error.
    rows.push_back({"no command", Words{}, "no command"});
    rows.push_back({"unknown command", Words{"undo"}, "unknown command 'undo'"});
    // An unknown option gets the getopt-style message and the pointer to --help: two lines, as
    // many as the check after the run allows.
    rows.push_back({"unknown option", Words{"dump", "@rom", "--fast"},
                    "quendle-stores: unrecognized option '--fast'\nTry 'quendle-stores --help' for "
                    "more information.\n"});
    // The same image twice is one operand too many for dump; only the start of the message is
    // pinned, since the path follows it.
    rows.push_back({"too many operands", Words{"dump", "@rom", "@rom"}, "extra operand '"});
    rows.push_back({"--help with an operand", Words{"--help", "extra"}, "extra operand 'extra'"});
    rows.push_back(
        {"--version with an operand", Words{"--version", "extra"}, "extra operand 'extra'"});
    // "@out" and "@out2" name files in the folder, and the test checks that neither gets created.
    rows.push_back(
        {"-o twice", Words{"dump", "@rom", "-o", "@out", "-o", "@out2"}, "more than once"});
    rows.push_back({"--against twice",
                    Words{"dump", "@rom", "--format=asm", "--against", "@rom", "--against", "@rom"},
                    "option '--against' given more than once"});
    // --against only works with --format asm, and the message says so.
    rows.push_back({"--against is for assembler source", Words{"dump", "@rom", "--against", "@rom"},
                    "--against writes assembler source: give --format asm"});
    rows.push_back(
        {"-o without a file", Words{"dump", "@rom", "-o"}, "option requires an argument -- 'o'"});
    rows.push_back({"--dry-run is load's", Words{"dump", "@rom", "--dry-run"},
                    "unrecognized option '--dry-run'"});
    // An option is named as it was given, never by the word after it.
    rows.push_back({"-o is not diff's", Words{"diff", "-o", "@out", "@rom", "@rom"},
                    "quendle-stores: invalid option -- 'o'\n"});
    // A refused long option is named without its value, whether the value came as the next word or
    // after '='.
    rows.push_back({"--format is not show's", Words{"show", "--format", "ips", "@rom"},
                    "quendle-stores: unrecognized option '--format'\n"});
    rows.push_back({"--format= is not show's", Words{"show", "--format=ips", "@rom"},
                    "quendle-stores: unrecognized option '--format'\n"});
    // The message lists dump's three formats.
    rows.push_back({"dump's formats are not patch's", Words{"dump", "--format=ips", "@rom"},
                    "unknown format 'ips'; expected text, csv or asm"});
    rows.push_back({"--output last is not diff's", Words{"diff", "@rom", "@rom", "--output"},
                    "quendle-stores: unrecognized option '--output'\n"});
    // A value-taking option at the very end is reported as lacking its argument; an abbreviation
    // is named as typed, "--out".
    rows.push_back({"--output last, without its file", Words{"dump", "@rom", "--output"},
                    "quendle-stores: option '--output' requires an argument\n"});
    rows.push_back({"an abbreviation, without its file", Words{"dump", "@rom", "--out"},
                    "quendle-stores: option '--out' requires an argument\n"});
    // --dry-run takes no value, so "=yes" is refused.
    rows.push_back({"--dry-run given an argument", Words{"load", "--dry-run=yes", "@rom", "@text"},
                    "quendle-stores: option '--dry-run' doesn't allow an argument\n"});
    // -xy is a group of short options, and the first bad letter, x, is the one reported.
    rows.push_back({"a bad letter in a group, after a long option",
                    Words{"load", "--dry-run", "-xy", "@rom", "@text"},
                    "quendle-stores: invalid option -- 'x'\n"});
    // Leading zeros are read, so "065" is store 65 and refused, quoted as it was given.
    rows.push_back({"a store number past 64", Words{"show", "@rom", "065"},
                    "\"065\": expected a store number"});
    // A hard link and a symbolic link name the image's file by other paths, and both must be
    // caught as the input.
    rows.push_back({"a hard link of the image as the output",
                    Words{"dump", "@rom", "-o", "@hardlink"}, "input file is output file"});
    rows.push_back({"the image through a symbolic link as the output",
                    Words{"dump", "@rom", "-o", "@symlink"}, "input file is output file"});
    // load needs a named image to write into, so "-" is refused for it.
    rows.push_back({"load into standard input", Words{"load", "-", "@text"},
                    "cannot load into standard input"});
    rows.push_back({"dump over the image itself", Words{"dump", "@rom", "-o", "@rom"},
                    "input file is output file"});
    // short.smc is one byte shorter than the table's end.
    rows.push_back({"a short image", Words{"load", "@short", "@text"}, "too short"});
    rows.push_back({"a missing image", Words{"load", "@missing", "@text"}, "No such file"});
    // missing.smc is never created, so both operand positions of load get "No such file".
    rows.push_back({"a missing text", Words{"load", "@rom", "@missing"}, "No such file"});
    // Standard input is named so, and nothing reads it where it cannot serve.
    rows.push_back(
        {"load into standard input", Words{"load", "-", "@text"},
         "quendle-stores: standard input: cannot load into standard input; name an image "
         "file\n"});
    // patch reads the clean image whole, so that image must be named rather than read from
    // standard input.
    rows.push_back(
        {"a patch from standard input", Words{"patch", "-", "@rom"},
         "quendle-stores: standard input: a patch is made from a named clean image, which "
         "it reads whole\n"});
    // Standard input can be read only once, so it cannot serve as both the image and the clean
    // image.
    rows.push_back({"dump of standard input against itself",
                    Words{"dump", "-", "--format=asm", "--against", "-"},
                    "quendle-stores: standard input: standard input is read once: give the clean "
                    "image by name\n"});
    // bad.txt lists three ids for store 0, so its summary counts one error.
    rows.push_back({"a text with an error", Words{"load", "@rom", "@bad.txt"},
                    "bad.txt\": 1 error; nothing was written\n"});
    // An operand of the wrong kind is named in one line, and nothing is written.
    rows.push_back({"load's operands swapped", Words{"load", "@text", "@rom"},
                    "rom.smc\": is a ROM image, not a store table text or a patch (load takes the "
                    "image first: load IMAGE FILE); nothing was written\n"});
    // Operands of the wrong kind are told apart by their contents, ROM image, IPS or BPS patch,
    // store table text, and the message says what was expected there.
    rows.push_back({"diff given a patch", Words{"diff", "@rom", "@ips"},
                    "stores.ips\": is an IPS patch, not a ROM image or a store table text ('load "
                    "IMAGE PATCH --dry-run' shows what a patch changes)\n"});
    rows.push_back({"dump of a patch", Words{"dump", "@bps"},
                    "stores.bps\": is a BPS patch, not a ROM image"});
    rows.push_back({"dump of a text", Words{"dump", "@text"},
                    "edit.txt\": is a store table text, not a ROM image"});
    rows.push_back({"a patch as the source of a patch", Words{"patch", "@ips", "@rom"},
                    "stores.ips\": is an IPS patch"});
    // A patch cut short inside its header is named as a patch, not read as a text.
    rows.push_back({"an IPS patch cut to 3 bytes", Words{"load", "@rom", "@cut.ips"},
                    "cut.ips\": is an IPS patch cut short: it holds 3 bytes, not even its header"});
    rows.push_back({"an empty .bps file", Words{"load", "@rom", "@empty.bps"},
                    "empty.bps\": is a BPS patch cut short: it holds 0 bytes"});
    // A file that is plainly no text, given as one, is named in one line.
    rows.push_back({"a spreadsheet's own file", Words{"load", "@rom", "@sheet.xlsx"},
                    "sheet.xlsx\": is a zip file, as a spreadsheet's own files (ODS, XLSX) are, "
                    "not a store table text; save it as CSV and give that; nothing was written\n"});
    rows.push_back({"a UTF-16 text", Words{"diff", "@utf16.txt", "@rom"}, "is a text in UTF-16"});
    rows.push_back({"dump's assembler source", Words{"load", "@rom", "@stores.asm"},
                    "stores.asm\": is assembler source"});
    rows.push_back({"a text of CR line ends that lists no store", Words{"load", "@rom", "@cr.txt"},
                    "cr.txt:2: expected a line that lists a store"});
    // The extension of -o names a patch format that patch does not write.
    rows.push_back({"an -o of another patch format",
                    Words{"patch", "@rom", "@rom", "-o", "@out.ups"},
                    "names a patch of another format (.ups)"});
    // The extension is matched without regard to case and reported in lower case.
    rows.push_back({"an -o of another patch format, upper case",
                    Words{"patch", "@rom", "@rom", "-o", "@out.XDELTA"},
                    "names a patch of another format (.xdelta)"});
    return rows;
}

// Each row sets up the same folder of fixtures, runs one refused command, and checks that nothing
// anywhere was written.
TEST_CASE("refusals") {
    for (const RefusalsRow& row : refusals_rows()) {
        INFO(row.label);
        std::vector<std::string> arguments = row.arguments;
        const std::string error = row.error;
        Folder folder;
        const Image image = Image::random(11);
        // Every row gets every fixture whether it uses it or not, so the checks after the run hold
        // for all rows alike.
        folder.write("rom.smc", image);
        // An image one byte shorter than the table's end, for the "too short" row.
        folder.write("short.smc", Image(store::kTableEnd - 1));
        writeFile(at(folder, "edit.txt"), "quendle-stores-table 1\n0 1 2 3 4 5 6 7\n");
        // The explicit length 14 keeps the embedded zero byte, where a C-string constructor would
        // stop; the literal is split before "EOF" because a hex escape would otherwise take in the
        // hex digit E.
        writeFile(at(folder, "stores.ips"), std::string("PATCH\x15\x76\xB9\x00\x01\x09"
                                                        "EOF",
                                                        14));
        // The explicit length keeps the bytes after "BPS1" exactly as given.
        writeFile(at(folder, "stores.bps"), std::string("BPS1\x80\x80\x80", 7));
        writeFile(at(folder, "cut.ips"), std::string("PAT"));
        writeFile(at(folder, "bad.txt"), std::string("quendle-stores-table 1\n0 1 2\n"));
        writeFile(at(folder, "empty.bps"), std::string());
        // The length 14 counts the embedded zero bytes, which a C-string constructor would drop.
        writeFile(at(folder, "sheet.xlsx"), std::string("PK\x03\x04\x14\0\x06\0 a zip", 14));
        // Eight bytes, the zero bytes included by the explicit length.
        writeFile(at(folder, "utf16.txt"), std::string("\xFF\xFEq\0u\0e\0", 8));
        // Written in the shape of dump's assembler output: a comment, hirom, an org, and a
        // labelled db line.
        writeFile(at(folder, "stores.asm"), "; The store table, written by quendle-stores.\n"
                                            "hirom\norg $D576B9\nstore_00: db $01,$02\n");
        // Bare CR line ends, for the row that expects the lines to be told apart.
        writeFile(at(folder, "cr.txt"), std::string("quendle-stores-table 1\r# none\r"));
        // hard.smc and link.smc name rom.smc's own file by other paths.
        std::filesystem::create_hard_link(folder.path("rom.smc"), folder.path("hard.smc"));
        std::filesystem::create_symlink(folder.path("rom.smc"), folder.path("link.smc"));
        // Turns placeholders into paths; "@out...", "@cut.ips" and the other named fixtures just
        // drop the '@'.
        for (std::string& argument : arguments) {
            if (argument == "@rom")
                argument = at(folder, "rom.smc");
            else if (argument == "@short")
                argument = at(folder, "short.smc");
            else if (argument == "@text")
                argument = at(folder, "edit.txt");
            else if (argument == "@ips")
                argument = at(folder, "stores.ips");
            else if (argument == "@bps")
                argument = at(folder, "stores.bps");
            else if (argument == "@missing")
                argument = at(folder, "missing.smc");
            else if (argument == "@hardlink")
                argument = at(folder, "hard.smc");
            else if (argument == "@symlink")
                argument = at(folder, "link.smc");
            else if (argument.starts_with("@out") || argument == "@cut.ips" ||
                     argument == "@empty.bps" || argument == "@bad.txt" ||
                     argument == "@sheet.xlsx" || argument == "@utf16.txt" ||
                     argument == "@stores.asm" || argument == "@cr.txt")
                argument = at(folder, argument.substr(1).c_str());
        }
        const Outcome refused = run(arguments);
        // Each refusal returns 2 and says why on standard error.
        REQUIRE_EQ(refused.status, kTrouble);
        REQUIRE_MESSAGE(fixtures::contains(refused.err, error), refused.err);
        // At most two lines: the message, and the "Try --help" line where one is given.
        REQUIRE_MESSAGE(countOf(refused.err, '\n') <= 2, refused.err); // a line, and --help's
        // No run may change the image, grow the short image, create missing.smc, or leave any file
        // that -o named.
        REQUIRE(Image::load(folder.path("rom.smc")).bytes == image.bytes);
        REQUIRE_EQ(std::filesystem::file_size(folder.path("short.smc")),
                   std::uintmax_t(store::kTableEnd - 1));
        REQUIRE(!std::filesystem::exists(folder.path("missing.smc")));
        REQUIRE(!std::filesystem::exists(folder.path("out")));
        REQUIRE(!std::filesystem::exists(folder.path("out2")));
        for (const char* other : {"out.ups", "out.XDELTA"})
            REQUIRE(!std::filesystem::exists(folder.path(other)));
        // Refusals print nothing on standard output.
        REQUIRE(refused.out.empty());
    }
}

// Standard input and the output are the same file, however they are named: the
// command refuses, and the image keeps every byte.
struct InputIsNeverOutputRow {
    // The name INFO prints for the row.
    std::string label;
    // The command line, with "@" placeholders for the image, the text and the patches.
    std::vector<std::string> arguments;
    // Placeholder for the file given on standard input; empty for none.
    std::string input;
    // Whether standard output is the image itself, opened for appending.
    bool appendToImage;
};

std::vector<InputIsNeverOutputRow> inputIsNeverOutput_rows() {
    std::vector<InputIsNeverOutputRow> rows;
    // dump reads the image on standard input while -o names that same image.
    rows.push_back({"dump - -o IMAGE < IMAGE", Words{"dump", "-", "-o", "@rom"}, "@rom", false});
    // /dev/fd/0 is standard input under another name, so it is the same file as the input.
    rows.push_back(
        {"dump - -o /dev/fd/0 < IMAGE", Words{"dump", "-", "-o", "/dev/fd/0"}, "@rom", false});
    // Standard output appended to the image while the image is an operand; even the read-only
    // commands must refuse.
    rows.push_back({"dump IMAGE >> IMAGE", Words{"dump", "@rom"}, "", true});
    rows.push_back({"show IMAGE >> IMAGE", Words{"show", "@rom"}, "", true});
    rows.push_back({"load IMAGE TEXT --dry-run >> IMAGE",
                    Words{"load", "@rom", "@text", "--dry-run"}, "", true});
    rows.push_back({"load IMAGE PATCH --dry-run >> IMAGE",
                    Words{"load", "@rom", "@ips", "--dry-run"}, "", true});
    // The patch comes on standard input while standard output is appended to the image.
    rows.push_back({"load IMAGE - --dry-run >> IMAGE < PATCH",
                    Words{"load", "@rom", "-", "--dry-run"}, "@ips", true});
    // One file that reads as both a patch and an image, given as both of load's operands.
    rows.push_back(
        {"load X X, X a patch as long as an image", Words{"load", "@both", "@both"}, "", false});
    return rows;
}

TEST_CASE("inputIsNeverOutput") {
    for (const InputIsNeverOutputRow& row : inputIsNeverOutput_rows()) {
        INFO(row.label);
        std::vector<std::string> arguments = row.arguments;
        const std::string input = row.input;
        const bool appendToImage = row.appendToImage;
        Folder folder;
        const Image image = Image::random(12);
        // folder.write gives back the path it wrote, kept here for placeholders and checks.
        const std::string rom = std::string(folder.write("rom.smc", image));
        const std::string text = at(folder, "edit.txt"), ips = at(folder, "stores.ips");
        writeFile(text, "quendle-stores-table 1\n0 1 2 3 4 5 6 7\n");
        writeFile(ips, std::string("PATCH\x15\x76\xB9\x00\x01\x09"
                                   "EOF",
                                   14));
        // A valid IPS patch of run-length records, each filling store 0's first slot,
        // as long as an image of neither layout's size: a patch and an image at once.
        std::string both("PATCH");
        const std::string record("\x15\x78\xB9\x00\x00\x00\x01\x2A", 8);
        // Appends records until the file plus the three bytes of "EOF" reaches kTableEnd, so its
        // final length is at least kTableEnd and less than kTableEnd + 8.
        while (both.size() + 3 < store::kTableEnd)
            both += record;
        both += "EOF";
        const std::string bothPath = at(folder, "both.ips");
        writeFile(bothPath, both);
        for (std::string& argument : arguments)
            argument = argument == "@rom"    ? rom
                       : argument == "@text" ? text
                       : argument == "@ips"  ? ips
                       : argument == "@both" ? bothPath
                                             : argument;
        // An empty inputFile leaves standard input a pipe, as runWith's comment says.
        const std::string inputFile = input == "@rom" ? rom : input == "@ips" ? ips : std::string();
        const Outcome refused =
            runWith(arguments, inputFile, appendToImage ? rom : std::string(), true);
        REQUIRE_EQ(refused.status, kTrouble);
        REQUIRE_MESSAGE(fixtures::contains(refused.err, "input file is output file"), refused.err);
        // When standard output is the image, the message names it "standard output" rather than by
        // the image's path.
        if (appendToImage) // standard output is named as such, not as the input it is
            REQUIRE_MESSAGE(
                refused.err.ends_with("quendle-stores: standard output: input file is output "
                                      "file; nothing was written\n"),
                refused.err);
        // The image and the patch-image file must keep every byte.
        REQUIRE(Image::load(rom).bytes == image.bytes);
        REQUIRE(readFile(bothPath) == both);
    }
}

// -o naming an open descriptor writes into it as a shell redirection does:
// appended to where the shell appends, into a pipe, never replaced; and one that
// is an input is refused.
struct OutputsNamedByDescriptorRow {
    // The name INFO prints for the row.
    std::string label;
    // The command to run, patch or dump, both of which write their result through -o.
    std::string command;
};

// patch writes a patch of the difference, dump writes the table's text: two commands that write
// through -o.
std::vector<OutputsNamedByDescriptorRow> outputsNamedByDescriptor_rows() {
    std::vector<OutputsNamedByDescriptorRow> rows;
    rows.push_back({"patch", "patch"});
    rows.push_back({"dump", "dump"});
    return rows;
}

TEST_CASE("outputsNamedByDescriptor") {
    for (const OutputsNamedByDescriptorRow& row : outputsNamedByDescriptor_rows()) {
        INFO(row.label);
        const std::string command = row.command;
        Folder folder;
        const Image image = Image::random(14);
        const std::string rom = std::string(folder.write("rom.smc", image));
        Image other = image;
        // One store changed, so patch has something to write.
        other.setRecord(3, {1, 2, 3, 4, 5, 6, 7});
        const std::string hack = std::string(folder.write("hack.smc", other));
        const Words arguments = command == "patch" ? Words{"patch", rom, hack} : Words{"dump", rom};
        // Into a pipe, under every name of standard output.
        const auto bytesOut = [](const Words& words) {
            const Outcome outcome = run(words);
            return outcome.status == kEqual ? outcome.out : std::string("(failed)");
        };
        const std::string piped = bytesOut(arguments);
        // The baseline must succeed and produce output, or the comparisons below would prove
        // nothing.
        REQUIRE((piped != "(failed)" && !piped.empty()));
        // Each of these names is standard output, and writing to it must give the same bytes as
        // giving no -o.
        for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
            REQUIRE_EQ(bytesOut(arguments + Words{"-o", name}), piped);
        // Appended to a log, which stays the same file with its old content.
        const std::string log = at(folder, "log");
        writeFile(log, "old\n");
        // The log's inode before the runs; the same inode after shows the file was written in
        // place and not replaced by a new file.
        struct ::stat before {};
        ::stat(log.c_str(), &before);
        // Two runs, standard output appended to the log and -o naming standard output, should each
        // add the output after "old\n".
        for (const char* name : {"/dev/stdout", "/dev/fd/1"})
            REQUIRE_EQ(runWith(arguments + Words{"-o", name}, {}, log, true).status, kEqual);
        struct ::stat after {};
        ::stat(log.c_str(), &after);
        REQUIRE_EQ(after.st_ino, before.st_ino);
        REQUIRE_EQ(readFile(log), "old\n" + piped + piped);
        // Opened read-write on the image itself (1<>): refused, the image whole.
        fixtures::ProcessInput withImage;
        // The image's path goes in through the environment, so bash's command string stays the
        // same for both rows.
        withImage.environment = {{"IMAGE", rom}};
        // bash runs the program, with $0 set to its path and the arguments after; 1<> opens the
        // image read-write as standard output without truncating it, so -o /dev/stdout names the
        // image.
        const fixtures::ProcessResult shell = fixtures::runProcess(
            "bash",
            Words{"-c", "exec \"$0\" \"$@\" -o /dev/stdout 1<>\"$IMAGE\"", QUENDLE_STORES} +
                arguments,
            withImage);
        REQUIRE_EQ(shell.status, kTrouble);
        // The message argument is just "1<>", the label printed if this check fails.
        REQUIRE_MESSAGE(fixtures::contains(shell.err, "input file is output file"), "1<>");
        REQUIRE(Image::load(rom).bytes == image.bytes);
    }
}

// -o writes what it names as a careful tool does: a symbolic link's target is
// replaced (the link stays, the target keeps its mode), a device or a FIFO is
// written into and never replaced, a legal long name works, and no temporary
// file stays behind.
TEST_CASE("outputTargets") {
    Folder folder;
    const Image image = Image::random(13);
    const std::string rom = std::string(folder.write("rom.smc", image));
    // The dump on standard output, the bytes each -o target below must receive.
    const std::string dump = run({"dump", rom}).out;

    const std::string target = folder.path("private.txt"), link = folder.path("link.txt");
    writeFile(target, "old\n");
    // The target is set to owner read and write; after writing through the link it must keep that
    // mode and the link must stay a link.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write);
    // A relative link target, resolved against the folder the link lies in.
    std::filesystem::create_symlink("private.txt", link);
    REQUIRE_EQ(run({"dump", rom, "-o", std::string(link)}).status, kEqual);
    REQUIRE(std::filesystem::is_symlink(link));
    REQUIRE_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    REQUIRE_EQ(readFile(target), dump);

    // A new file gets the permissions the umask leaves, whatever it is.
    for (const mode_t mask : {mode_t(027), mode_t(0)}) {
        // umask is set in this process, so the program started next inherits it, and it is
        // restored right after: 027 must give mode 0666 & ~027 = 0640, and 0 must give 0666.
        const mode_t before = ::umask(mask);
        const std::string made = folder.path(mask == 0 ? "open.txt" : "group.txt");
        REQUIRE_EQ(run({"dump", rom, "-o", made}).status, kEqual);
        ::umask(before);
        struct stat status {};
        REQUIRE_EQ(::stat(made.c_str(), &status), 0);
        REQUIRE_EQ(status.st_mode & 0777, 0666 & ~mask);
    }

    // /dev/null takes the write and stays a character device, not replaced by a regular file.
    REQUIRE_EQ(run({"dump", rom, "-o", "/dev/null"}).status, kEqual);
    REQUIRE(std::filesystem::is_character_file("/dev/null"));
    // Writes to /dev/full fail with "No space left on device"; the reason must reach standard
    // error and the status be 2.
    const Outcome full = run({"dump", rom, "--output=/dev/full"});
    REQUIRE_EQ(full.status, kTrouble);
    REQUIRE_MESSAGE(fixtures::contains(full.err, "No space left on device"), full.err);
    REQUIRE(std::filesystem::is_character_file("/dev/full"));

    const std::string fifo = folder.path("fifo");
    // A FIFO with cat reading it in the background into "read"; the dump must flow through it and
    // the FIFO must still exist afterwards.
    REQUIRE_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string read = folder.path("read");
    fixtures::BackgroundProcess reader("cat", {fifo}, read);
    // -o joined to its value in one word, as a short option allows.
    REQUIRE_EQ(run({"dump", rom, "-o" + std::string(fifo)}).status, kEqual);
    REQUIRE_EQ(reader.wait(), 0);
    REQUIRE_EQ(readFile(read), dump);
    REQUIRE(std::filesystem::is_fifo(fifo));

    // A file name of 250 characters.
    const std::string longName = folder.path(std::string(250, 'n').c_str());
    // -o comes before "--", and the image after it as an operand.
    REQUIRE_EQ(run({"dump", "-o", std::string(longName), "--", rom}).status, kEqual);
    REQUIRE_EQ(std::filesystem::file_size(longName), std::uintmax_t(dump.size()));
    // No entry whose name starts with ".qs" may remain in the folder after the runs.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(".")))
        REQUIRE_MESSAGE(!entry.path().filename().string().starts_with(".qs"), entry.path().c_str());
}

// Every command checks its standard output: on a full disk it fails with the
// reason and status 2.
struct FullStandardOutputRow {
    // The name INFO prints for the row.
    std::string label;
    // The command line, with placeholders for the two images and the text.
    std::vector<std::string> arguments;
};

std::vector<FullStandardOutputRow> fullStandardOutput_rows() {
    std::vector<FullStandardOutputRow> rows;
    // Help, version, a command's help, and each command that prints, all with standard output
    // full.
    rows.push_back({"--help", Words{"--help"}});
    rows.push_back({"--version", Words{"--version"}});
    rows.push_back({"dump --help", Words{"dump", "--help"}});
    rows.push_back({"dump", Words{"dump", "@rom"}});
    rows.push_back({"show", Words{"show", "@rom"}});
    rows.push_back({"load --dry-run", Words{"load", "@rom", "@text", "--dry-run"}});
    // Two images that differ would give status 1, but a failed write must make it 2.
    rows.push_back({"diff, different", Words{"diff", "@rom", "@other"}});
    return rows;
}

TEST_CASE("fullStandardOutput") {
    for (const FullStandardOutputRow& row : fullStandardOutput_rows()) {
        INFO(row.label);
        std::vector<std::string> arguments = row.arguments;
        Folder folder;
        for (std::string& argument : arguments) {
            // Placeholders are replaced inside each word, so they work wherever they stand in it.
            argument = fixtures::replaced(argument, "@rom", at(folder, "rom.smc"));
            argument = fixtures::replaced(argument, "@other", at(folder, "other.smc"));
            argument = fixtures::replaced(argument, "@text", at(folder, "edit.txt"));
        }
        folder.write("rom.smc", Image::random(14));
        folder.write("other.smc", Image::random(15));
        writeFile(at(folder, "edit.txt"), "quendle-stores-table 1\n0 1 2 3 4 5 6 7\n");
        // /dev/full as standard output: every write fails for lack of space.
        const Outcome full = runWith(arguments, {}, "/dev/full");
        REQUIRE_EQ(full.status, kTrouble);
        // Standard error holds exactly one line, the same for every command.
        REQUIRE_EQ(full.err, std::string("quendle-stores: write error: No space left on device\n"));
    }
}

// One rule tells a text from an image, whatever its size: its first line that is
// neither blank nor a comment. A byte order mark and CR LF line ends are read.
struct TextOrImageRow {
    // The name INFO prints for the row.
    std::string label;
    // Text before the format line.
    std::string before;
    // Text after the store line.
    std::string after;
    // The line end used in the lines built by the test.
    std::string lineEnd;
};

std::vector<TextOrImageRow> textOrImage_rows() {
    std::vector<TextOrImageRow> rows;
    // A 5000-character comment, a blank line and an indented comment, all to be skipped before the
    // format line.
    const std::string comments = "# " + std::string(5000, 'c') + "\n\n   # more\n";
    rows.push_back({"5 KB of comments first", comments, std::string(), std::string("\n")});
    // A comment of 1.5 million characters makes the text longer than an image's table; it must
    // still be read as text.
    rows.push_back({"a text larger than the image's table end", std::string(),
                    ("# " + std::string(1500000, 'z') + "\n"), std::string("\n")});
    // A UTF-8 byte order mark before the format line.
    rows.push_back(
        {"a byte order mark", std::string("\xEF\xBB\xBF"), std::string(), std::string("\n")});
    rows.push_back({"CR LF", std::string(), std::string(), std::string("\r\n")});
    return rows;
}

TEST_CASE("textOrImage") {
    for (const TextOrImageRow& row : textOrImage_rows()) {
        INFO(row.label);
        const std::string before = row.before;
        const std::string after = row.after;
        const std::string lineEnd = row.lineEnd;
        Folder folder;
        Image image = Image::random(16);
        const std::string rom = std::string(folder.write("rom.smc", image));
        // The format line and store 12's line between before and after, each ended with the row's
        // line end.
        const std::string text =
            before + "quendle-stores-table 1" + lineEnd + "12 1 2 3 4 5 6 7" + lineEnd + after;
        writeFile(at(folder, "edit.txt"), text);
        // The image as the load should leave it.
        image.setRecord(12, {1, 2, 3, 4, 5, 6, 7});
        // diff of the text by file and by standard input must print the same lines.
        const std::string expected = run({"diff", rom, at(folder, "edit.txt")}).out;
        REQUIRE_EQ(run({"diff", rom, "-"}, text).out, expected);
        // One line per slot whose id the text changes: the original ids come from
        // Image::random(16) again, since image already holds the new record; the test relies on
        // the same seed giving the same bytes as the file written.
        REQUIRE_EQ(countOf(expected, '\n'), 7 - int([&] {
                                                int same = 0;
                                                const auto r = Image::random(16).record(12);
                                                for (int k = 0; k < 7; ++k)
                                                    same += r[k] == k + 1;
                                                return same;
                                            }()));
        // The load must succeed, and the file must then equal the image with store 12 changed.
        REQUIRE_EQ(run({"load", rom, at(folder, "edit.txt")}).status, kEqual);
        REQUIRE(Image::load(rom).bytes == image.bytes);
    }
}

// Reports are bounded: a text of many bad lines gives the first 100 errors, a
// count of the rest, and its total.
TEST_CASE("manyErrorsAreCounted") {
    Folder folder;
    const Image image = Image::random(17);
    const std::string rom = std::string(folder.write("rom.smc", image));
    std::string text = "quendle-stores-table 1\n";
    // 5000 lines, each with "x" as its seventh id.
    for (int i = 0; i < 5000; ++i)
        text += "1 1 1 1 1 1 1 x\n";
    const Outcome load = run({"load", rom, "-"}, text);
    REQUIRE_EQ(load.status, kTrouble);
    const Words lines = linesOf(load.err);
    // 100 errors shown plus two summary lines.
    REQUIRE_EQ(lines.size(), 102u);
    // Each line's "x", and each line after the first lists store 1 again.
    REQUIRE_EQ(lines[100], std::string("quendle-stores: standard input: 9899 more errors not "
                                       "shown"));
    // Each of the 5000 lines has one bad id, and each line after the first repeats store 1: 5000 +
    // 4999 = 9999 errors, 100 shown and 9899 not.
    REQUIRE_EQ(lines[101], std::string("quendle-stores: standard input: 9999 errors; nothing "
                                       "was written"));
    REQUIRE(Image::load(rom).bytes == image.bytes);
}

// Bytes from a text or a name never reach the terminal raw.
TEST_CASE("untrustedBytesAreEscaped") {
    Folder folder;
    const Image image = Image::random(18);
    const std::string rom = std::string(folder.write("rom.smc", image));
    // Four bad ids: a colour escape, a title sequence ending in BEL, a zero byte inside "a\0b"
    // kept by its explicit length 3, and bytes that are not valid text or are a C1 control.
    const std::string text = std::string("quendle-stores-table 1\n1 \x1b[31m 2 3 4 5 6 7\n2 ") +
                             std::string("\x1b]0;title\x07", 10) + " 1 1 1 1 1 1\n3 " +
                             std::string("a\0b", 3) + " 1 1 1 1 1 1\n4 \x80\xC2\x9B 1 1 1 1 1 1\n";
    const Outcome load = run({"load", rom, "-"}, text);
    REQUIRE_EQ(load.status, kTrouble);
    // All of standard error must pass safeForTerminal.
    REQUIRE_MESSAGE(safeForTerminal(load.err), load.err);
    // Controls appear as octal escapes such as \033, and bytes outside valid text as \xNN, 0xC2
    // 0x9B included although it is valid UTF-8.
    REQUIRE_MESSAGE(fixtures::contains(load.err, "\"\\033[31m\""), load.err);
    REQUIRE_MESSAGE(fixtures::contains(load.err, "\"\\033]0;title\\007\""), load.err);
    REQUIRE_MESSAGE(fixtures::contains(load.err, "\"a\\000b\""), load.err);
    REQUIRE_MESSAGE(fixtures::contains(load.err, "\"\\x80\\xC2\\x9B\""), load.err);
    // A path ending in an escape sequence: the file is not found, and the message shows the ESC as
    // \033.
    const Outcome missing = run({"dump", rom + "\x1b[2J"});
    REQUIRE_MESSAGE(fixtures::contains(missing.err, "rom.smc\\033[2J\": cannot open: No such file"),
                    missing.err);
    REQUIRE(!fixtures::contains(missing.err, "\x1b"));
    // A name inside a message's reason is escaped as well: a patch as long as an
    // image, given as both operands of load, is refused as its own input.
    const std::string both = at(folder, "both\x1b[2J.ips");
    // Given as both operands of load, this file is refused as its own input; the reason names it
    // again and must escape it too.
    writeFile(both, "PATCH" + std::string(1407616, '\0'));
    const Outcome same = run({"load", both, both});
    // The reason that names the file, "it is also ...", shows its ESC as \033.
    REQUIRE_MESSAGE((fixtures::contains(same.err, "it is also ") &&
                     fixtures::contains(same.err, "both\\033[2J.ips)")),
                    same.err);
    REQUIRE(!fixtures::contains(same.err, "\x1b"));
}

// Numbers read alike in a text and on the command line; one voice for messages.
TEST_CASE("numbersAndWords") {
    Folder folder;
    Image image = Image::random(19);
    image.setRecord(12, {1, 2, 3, 4, 5, 6, 7});
    const std::string rom = std::string(folder.write("rom.smc", image));
    // "012" reads as store 12; the layout line and a blank line come before its heading.
    const Outcome leading = run({"show", rom, "012"});
    REQUIRE_EQ(leading.status, kEqual);
    REQUIRE(fixtures::contains(leading.out, "\n\nstore 12  Burglin Park Egg Stand\n"));
    // Leading zeros are read the same way in a text's store number and ids.
    REQUIRE_EQ(run({"load", rom, "-"}, "quendle-stores-table 1\n012 001 2 3 4 5 6 007\n").status,
               kEqual);
    const Outcome bad = run({"load", rom, "-"}, "nonsense\n");
    // Errors in a text from standard input are located as "standard input:LINE".
    REQUIRE_MESSAGE(bad.err.starts_with("quendle-stores: standard input:1: "), bad.err);
    // Every line on standard error starts with the program's name.
    for (const std::string& line : linesOf(bad.err))
        REQUIRE_MESSAGE(line.starts_with("quendle-stores: "), line);
    const Outcome missing =
        run({"load", at(folder, "no.smc"), "-"}, "quendle-stores-table 1\n1 1 1 1 1 1 1 1\n");
    // A path that cannot be opened is quoted right after the program's name.
    REQUIRE_MESSAGE(
        missing.err.starts_with("quendle-stores: \"" + at(folder, "no.smc") + "\": cannot open"),
        missing.err);
}

// An image on a pipe is read to its end, which tells its layout; it must reach
// its table's end: one byte less is refused. The dump of an image and of its
// twin of the other layout are the same, from a pipe or a file.
TEST_CASE("imagesOnPipes") {
    Folder folder;
    const Image image = Image::random(20);
    // An image's bytes as a string, to send on standard input.
    const auto bytesOf = [](const Image& one) {
        return std::string(reinterpret_cast<const char*>(one.bytes.data()),
                           std::size_t(one.bytes.size()));
    };
    const std::string whole = bytesOf(image);
    // Exactly kTableEnd bytes on a pipe is enough for dump; one byte less is refused.
    const Outcome all = run({"dump", "-"}, whole.substr(0, store::kTableEnd));
    REQUIRE_EQ(all.status, kEqual);
    const Outcome cut = run({"show", "-"}, whole.substr(0, store::kTableEnd - 1));
    REQUIRE_EQ(cut.status, kTrouble);
    REQUIRE_MESSAGE(fixtures::contains(cut.err, "standard input: too short to be the ROM image"),
                    cut.err);

    const Outcome headered = run({"dump", "-"}, whole);
    // The header-less twin gives the same dump as the headered image, from a pipe and from a file.
    const Outcome headerless = run({"dump", "-"}, bytesOf(image.withoutHeader()));
    REQUIRE_EQ(headered.status, kEqual);
    REQUIRE_EQ(headerless.status, kEqual);
    REQUIRE_EQ(headerless.out, headered.out);
    folder.write("twin.sfc", image.withoutHeader());
    REQUIRE_EQ(run({"dump", at(folder, "twin.sfc")}).out, headered.out);
    // From a pipe, show still names the header-less layout, which it tells from the length it
    // read.
    REQUIRE(run({"show", "-"}, bytesOf(image.withoutHeader()))
                .out.starts_with("image: no copier header\n"));
}

// The general help, each command's help, and --version must print to standard output with status
// 0.
TEST_CASE("helpAndVersion") {
    const Outcome help = run({"--help"});
    REQUIRE_EQ(help.status, kEqual);
    REQUIRE(help.out.starts_with(std::string("Usage: quendle-stores COMMAND")));
    for (const char* command : {"dump", "load", "diff", "show"}) {
        const Outcome one = run({command, "--help"});
        REQUIRE_EQ(one.status, kEqual);
        REQUIRE_MESSAGE(one.out.starts_with(std::string("Usage: quendle-stores ") + command + " "),
                        one.out);
    }
    const Outcome version = run({"--version"});
    REQUIRE_EQ(version.status, kEqual);
    // The version line is the program's name, QUENDLE_VERSION and a newline, nothing else.
    REQUIRE_EQ(version.out, std::string("quendle-stores ") + QUENDLE_VERSION + "\n");
}
