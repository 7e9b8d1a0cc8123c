#pragma once
// The store table as text: one line per store, its number and its seven item ids
// (decimal as written, hexadecimal as 0x58 or $58 read too), after a first line
// that names the format and its version. The same table in a spreadsheet's CSV
// (Spreadsheet.h) is read as a text too.
// A '#' starts a comment that runs to the end of the line; comments and blank lines
// may stand anywhere, and blanks before, between and after the numbers (dump pads
// stores 0 to 9 with a space). Only the numbers are read: names written beside them (in
// comments) are never read back.
//
//     quendle-stores-table 1
//     # store  slots 1 to 7            # store name | item names
//      0    1   2   3   4   5   6   7  # Onett Drugstore 1 | Franklin badge | ...

#include "store/StoreTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

using store::Record;
using store::Table;

// A store a text lists, and the record to write into it.
struct ListedStore {
    int store = 0;
    Record ids{};
};

inline constexpr std::string_view kTableTextFormat = "quendle-stores-table";
inline constexpr int kTableTextVersion = 1;

struct TextError {
    int line = 0;         // 1-based
    std::string text;     // the text at fault, as it stands in the line
    std::string expected; // what was expected instead
};

// How many errors a reading keeps: a text of millions of bad lines is counted, not
// kept.
inline constexpr std::size_t kKeptErrors = 100;

struct TableText {
    std::vector<ListedStore> stores; // in the order listed, each store at most once
    std::vector<TextError> errors;   // the first kKeptErrors errors, in line order
    std::size_t errorCount = 0;      // every error; 0 when the text is good
};

// Reads a whole text, or a whole CSV table when its first line is a CSV table's
// header. A UTF-8 byte order mark at its very start is skipped, and a line may end
// in LF, CR LF or CR alone (as old spreadsheets save). A text that lists no store at
// all is an error too. Never throws; every fault of the text is counted.
TableText parseTableText(std::string_view text);

// A word of decimal digits (leading zeros allowed) as a number, where limit + 1
// stands for any number past limit; nothing when the word is not a number. The one
// reading of numbers in texts and on the command line.
std::optional<int> parseDecimal(std::string_view word, int limit);

// An item id as texts and the command line write it: decimal (88), or hexadecimal
// after 0x or $ (0x58, $58); kLastItemId + 1 stands for any number past it, and
// nothing for a word that is no number of those forms.
inline constexpr int kLastItemId = 255;
inline constexpr std::string_view kItemIdForms = "decimal, 0x58 or $58";
std::optional<int> parseItemId(std::string_view word);

// Whether the bytes that a side of a command holds are a text of the table or an
// image: a text when its first line that is neither blank nor a comment begins with
// the format's name or is a CSV table's header (after a UTF-8 byte order mark at the
// very start), an image otherwise. Fed piece by piece, it decides as soon as it can
// and keeps no more bytes than a line's first word.
enum class SourceKind { Text, Image };
class SourceSniffer {
public:
    // Feeds the next bytes; gives the kind once it is decided.
    std::optional<SourceKind> feed(std::string_view bytes);
    // At the end of the bytes: the kind.
    SourceKind finish();

private:
    enum class State { Start, LineStart, Comment, Name, Decided };
    // In Name: the kind that the line's start gives, once it gives one.
    std::optional<SourceKind> named() const;
    State state_ = State::Start;
    std::size_t matched_ = 0; // of the byte order mark in Start
    std::string start_;       // in Name: the line's first bytes, as many as tell
    SourceKind kind_ = SourceKind::Image;
};

// The format line, "quendle-stores-table 1".
std::string tableTextFormatLine();

// The whole table as text: the format line, a comment that explains the lines, and
// one line per store with the store's name and the items' names as its comment.
std::string formatTableText(const Table& table);
// The same into out, reusing its room (for a program that writes many).
void formatTableText(const Table& table, std::string& out);

// An item's name as texts show it (without the catalogue's leading blank).
std::string itemName(std::uint8_t id);

// The stores that one side of a comparison holds: all of an image, the listed ones
// of a text.
using Stores = std::array<std::optional<Record>, store::kStoreCount>;
Stores allStores(const Table& table);

struct SlotChange {
    int store = 0, slot = 0; // slot 0 to 6
    std::uint8_t from = 0, to = 0;
};

// The slots that differ between two sides, in store and slot order; a store that
// one side does not hold is not compared.
std::vector<SlotChange> differences(const Stores& a, const Stores& b);

// "store 12 (Burglin Park Egg Stand) slot 3: 213 Big league bat -> 5 Broken gadget"
std::string describe(const SlotChange& change);

// "store 12 (Burglin Park Egg Stand) slot 3: 88 Cookie"
std::string describeSlot(int store, int slot, std::uint8_t id);

// The items whose name holds part, in any case (ASCII letters), in id order.
std::vector<std::uint8_t> itemsNamed(std::string_view part);

// "Cookie (88)": an item's name and its id, as the table window's cells show them.
std::string itemWithId(std::uint8_t id);

// What a query of find names: the one rule of the command's find and the windows'.
// An id in any form (88, 0x58, $58) or an item as a cell shows it ("Cookie (88)")
// names that item; an id past 255 names none; anything else names every item whose
// name holds it, in any case.
struct ItemQuery {
    enum class Kind { Id, PastLastId, Names } kind = Kind::Names;
    std::vector<std::uint8_t> items; // in id order
};
ItemQuery queryItems(std::string_view query);

} // namespace text
