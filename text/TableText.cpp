/*
 * Reads and writes the store table's text form and answers questions about items. parseTableText
 * hands a CSV table to parseTableCsv, and otherwise reads line by line and passes each store
 * line's words through StoreRows, whose number readers are parseDecimal and parseItemId.
 * SourceSniffer tells a text from an image as bytes arrive: feed() for each piece, then finish()
 * at the end. formatTableText builds lines from pieces made once, and differences, describe and
 * queryItems compare stores and look items up.
 */
#include "text/TableText.h"

#include "catalog/ItemCatalog.h"
#include "catalog/StoreCatalog.h"
#include "text/Spreadsheet.h"
#include "text/StoreRows.h"
#include "text/Words.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace text {

using namespace store;

namespace {

// The words of a line, after its comment is cut off.
std::vector<std::string_view> words(std::string_view line) {
    // Everything from the first '#' on is a comment, so "5 1 2 # 3" keeps only the words 5, 1 and
    // 2.
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    return wordsOf(line);
}

std::string joined(const std::vector<std::string_view>& list) {
    std::string text;
    for (const auto& word : list) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

std::optional<int> parseDecimal(std::string_view word, int limit) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Leading zeros are dropped before the length check, so "0000000012" reads as 12 and is not
    // too long; a word of zeros alone is 0.
    const auto significant = word.find_first_not_of('0');
    if (significant == std::string_view::npos)
        return 0;
    word = word.substr(significant);
    if (word.size() > 9) // past any limit here, and past int's range
        return limit + 1;
    int value = 0;
    std::from_chars(word.data(), word.data() + word.size(), value);
    // Any value past limit becomes limit + 1, the one value callers test for "too large": with
    // limit 64, "65" and "900" both give 65.
    return value > limit ? limit + 1 : value;
}

std::optional<int> parseItemId(std::string_view word) {
    std::string_view digits = word;
    int base = 10;
    // The prefix is cut from digits only; a decimal word goes whole to parseDecimal, so a sign or
    // any other character gives nothing there.
    if (word.starts_with("0x") || word.starts_with("0X"))
        digits = word.substr(2), base = 16;
    else if (word.starts_with("$"))
        digits = word.substr(1), base = 16;
    if (base == 10)
        return parseDecimal(word, kLastItemId);
    if (digits.empty() ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return std::nullopt;
    const auto significant = digits.find_first_not_of('0');
    if (significant == std::string_view::npos)
        return 0;
    digits = digits.substr(significant);
    // With leading zeros cut, two hex digits reach at most 255: "0x00FF" gives 255, while "$1FF"
    // gives 256.
    if (digits.size() > 2)
        return kLastItemId + 1;
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    return value;
}

std::string tableTextFormatLine() {
    return std::string(kTableTextFormat) + " " + std::to_string(kTableTextVersion);
}

TableText parseTableText(std::string_view text) {
    TableText result;
    // start skips a byte order mark, then serves as the reading position through the rest of the
    // text.
    std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    if (isCsvTable(text.substr(start)))
        return parseTableCsv(text.substr(start));
    StoreRows rows(result);
    bool formatSeen = false;
    int lineNumber = 0;
    while (start < text.size()) {
        const std::string_view line = nextLine(text, start);
        // Every line is counted, blank and comment lines too, so an error names the line as an
        // editor numbers it.
        ++lineNumber;
        const auto list = words(line);
        if (list.empty())
            continue;

        // Only the first line with words is taken as the format line; even when it is wrong, the
        // lines after it are still read as stores and their errors reported.
        if (!formatSeen) {
            formatSeen = true;
            if (list[0] != kTableTextFormat)
                rows.error(lineNumber, joined(list),
                           "the format line \"" + tableTextFormatLine() + "\"");
            else if (list.size() != 2 || list[1] != std::to_string(kTableTextVersion))
                rows.error(lineNumber, joined(list),
                           "version " + std::to_string(kTableTextVersion) + " of the format (\"" +
                               tableTextFormatLine() + "\")");
            continue;
        }

        const auto store = rows.store(lineNumber, list[0]);
        if (!store)
            continue;
        bool good = true;
        // The store's number, then its ids.
        const std::size_t ids = list.size() - 1;
        const auto idOf = [&](std::size_t slot) { return list[1 + slot]; };
        // With five ids, for example, the error names the first slot without one; with eight, it
        // points at the eighth id word, since names must follow a '#'.
        if (ids < kSlotsPerStore) {
            rows.error(lineNumber, joined(list),
                       "7 item ids after the store number; " + std::to_string(ids) +
                           " given, slot " + std::to_string(slotNumber(int(ids))) + " is missing");
            good = false;
        } else if (ids > kSlotsPerStore) {
            rows.error(
                lineNumber, idOf(kSlotsPerStore),
                "7 item ids after the store number; this is an extra one (put names after #)");
            good = false;
        }
        ListedStore listed{*store, {}};
        // At most seven ids are read even when more are given, so each bad one is still reported;
        // good is already false then, so the row marks its store but keeps no ids.
        for (std::size_t slot = 0; slot < ids && slot < kSlotsPerStore; ++slot) {
            const auto id = rows.itemId(lineNumber, idOf(slot), int(slot));
            if (id)
                listed.ids[slot] = *id;
            good = good && id;
        }
        rows.list(lineNumber, list[0], listed, good);
    }
    if (!formatSeen)
        rows.error(lineNumber == 0 ? 1 : lineNumber, "",
                   "the format line \"" + tableTextFormatLine() + "\"");
    rows.requireAStore(lineNumber, "a line that lists a store: its number, then its 7 item ids");
    return result;
}

// Each byte moves a small state machine; once decided, the loop stops, and later calls return the
// same kind without reading any bytes.
std::optional<SourceKind> SourceSniffer::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && state_ != State::Decided; ++i) {
        const char c = bytes[i];
        switch (state_) {
        case State::Start:
            // matched_ counts how many of the mark's bytes have been seen, so a mark split across
            // two calls still matches.
            if (c == kByteOrderMark[matched_]) {
                if (++matched_ == kByteOrderMark.size()) {
                    matched_ = 0;
                    state_ = State::LineStart;
                }
                continue;
            }
            if (matched_ != 0) { // a part of a byte order mark: no text begins so
                kind_ = SourceKind::Image;
                state_ = State::Decided;
                continue;
            }
            state_ = State::LineStart;
            [[fallthrough]];
        case State::LineStart:
            if (isBlank(c) || c == '\n')
                continue;
            if (c == '#') {
                state_ = State::Comment;
                continue;
            }
            state_ = State::Name;
            start_.clear();
            [[fallthrough]];
        case State::Name:
            start_ += c;
            if (const auto kind = named()) {
                kind_ = *kind;
                state_ = State::Decided;
            }
            continue;
        case State::Comment:
            if (c == '\n' || c == '\r')
                state_ = State::LineStart;
            continue;
        case State::Decided:
            break;
        }
    }
    if (state_ == State::Decided)
        return kind_;
    return std::nullopt;
}

std::optional<SourceKind> SourceSniffer::named() const {
    // The format's name must stand as a word of its own.
    if (start_.size() == kTableTextFormat.size() + 1 && start_.starts_with(kTableTextFormat)) {
        const char after = start_.back();
        return isBlank(after) || after == '\n' || after == '#' ? SourceKind::Text
                                                               : SourceKind::Image;
    }
    if (isCsvTable(start_))
        return SourceKind::Text;
    // While start_ is a prefix of the name or of a CSV header no kind is given, and as soon as it
    // is a prefix of neither it is an image: a first byte "0" decides at once.
    if (kTableTextFormat.starts_with(start_) || mayStartCsvTable(start_))
        return std::nullopt;
    return SourceKind::Image;
}

SourceKind SourceSniffer::finish() {
    if (state_ == State::Name && start_ == kTableTextFormat)
        return SourceKind::Text; // the name ends the bytes
    // Bytes that end undecided, such as an empty input, only comments or a cut-off "stor", count
    // as an image.
    return state_ == State::Decided ? kind_ : SourceKind::Image;
}

std::string itemName(std::uint8_t id) {
    std::string_view name = catalog::kItemNames[id];
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    return std::string(name);
}

namespace {

// The pieces of a dump's lines, made once: every number column and every name as
// it stands in a line, each in a slot of fixed size, so that writing a table is
// copying whole slots (one or two machine moves each) and counting their lengths.
constexpr std::size_t kNameSlot = 24;  // " | " and the longest item name fit
constexpr std::size_t kStoreSlot = 48; // "  # " and the longest store name fit
constexpr std::size_t kNumberSlot = 4; // " 213", "12  "

// Holds a text of up to Size bytes in a fixed array together with its length; the bytes past the
// length stay zero, and put() copies them as well.
template <std::size_t Size> struct Piece {
    std::array<char, Size> bytes{};
    std::uint8_t length = 0;
    void set(const std::string& text) {
        if (text.size() > Size)
            std::abort(); // the catalogues' names are fixed, and the slots made for them
        std::memcpy(bytes.data(), text.data(), text.size());
        length = static_cast<std::uint8_t>(text.size());
    }
};

struct LinePieces {
    std::array<Piece<kNumberSlot>, store::kStoreCount> storeNumber; // "12  "
    std::array<Piece<kStoreSlot>, store::kStoreCount> storeName;    // "  # Burglin Park Egg Stand"
    std::array<Piece<kNumberSlot>, catalog::kItemCount> id;         // " 213"
    std::array<Piece<kNameSlot>, catalog::kItemCount> itemName;     // " | Big league bat"
};

// Right-aligns value in width with leading blanks and never cuts it: padded(7, 3) is "  7", and
// padded(213, 2) is "213".
std::string padded(int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

const LinePieces& linePieces() {
    static const LinePieces pieces = [] {
        LinePieces made;
        for (int s = kFirstStore; s <= kLastStore; ++s) {
            // A store number takes three bytes, e.g. " 5 ", and an id takes four, a blank and then
            // three digits, e.g. "  88".
            made.storeNumber[s].set(padded(s, 2) + " ");
            made.storeName[s].set("  # " + std::string(catalog::kStoreNames[s]));
        }
        for (int id = 0; id < catalog::kItemCount; ++id) {
            made.id[id].set(" " + padded(id, 3));
            made.itemName[id].set(" | " + itemName(std::uint8_t(id)));
        }
        return made;
    }();
    return pieces;
}

// Copies a whole slot and moves on by the piece's length: the buffer has room for
// the slot's excess at every step.
template <std::size_t Size> void put(char*& at, const Piece<Size>& piece) {
    // Copying all Size bytes makes every copy the same length; only length bytes count, and the
    // next put overwrites the rest.
    std::memcpy(at, piece.bytes.data(), Size);
    at += piece.length;
}

// Counts every piece at its full slot size, plus the newline, so the excess bytes of a line's last
// piece still fall inside the room that formatTableText reserves.
constexpr std::size_t kLongestLine =
    kNumberSlot + kSlotsPerStore * kNumberSlot + kStoreSlot + kSlotsPerStore * kNameSlot + 1;

} // namespace

void formatTableText(const Table& table, std::string& out) {
    static const std::string head =
        tableTextFormatLine() +
        "\n# Each line: a store number, then the item ids of its slots 1 to 7. After '#',\n"
        "# the store's name and the items' names, which are not read back.\n";
    const LinePieces& pieces = linePieces();
    // Reserves room for every store's longest line, writes through a raw pointer, and then cuts
    // out down to the bytes actually written.
    out.resize(head.size() + std::size_t(kStoreCount) * kLongestLine);
    char* at = out.data();
    std::memcpy(at, head.data(), head.size());
    at += head.size();
    for (int s = kFirstStore; s <= kLastStore; ++s) {
        put(at, pieces.storeNumber[s]);
        for (std::uint8_t id : table[s])
            put(at, pieces.id[id]);
        put(at, pieces.storeName[s]);
        for (std::uint8_t id : table[s])
            put(at, pieces.itemName[id]);
        *at++ = '\n';
    }
    out.resize(std::size_t(at - out.data()));
}

std::string formatTableText(const Table& table) {
    std::string out;
    formatTableText(table, out);
    return out;
}

Stores allStores(const Table& table) {
    Stores stores;
    for (int s = kFirstStore; s <= kLastStore; ++s)
        stores[s] = table[s];
    return stores;
}

std::vector<SlotChange> differences(const Stores& a, const Stores& b) {
    std::vector<SlotChange> changes;
    for (int s = kFirstStore; s <= kLastStore; ++s) {
        // A store missing from either side is skipped, so a text that lists only store 3 is
        // compared with an image at store 3 alone.
        if (!a[s] || !b[s])
            continue;
        for (int k = 0; k < kSlotsPerStore; ++k) {
            const auto from = (*a[s])[k], to = (*b[s])[k];
            if (from != to)
                changes.push_back({s, k, from, to});
        }
    }
    return changes;
}

namespace {

std::string slotName(int store, int slot) {
    return "store " + std::to_string(store) + " (" + std::string(catalog::kStoreNames[store]) +
           ") slot " + std::to_string(slotNumber(slot));
}

std::string idAndName(std::uint8_t id) {
    return std::to_string(id) + " " + itemName(id);
}

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

std::string describe(const SlotChange& change) {
    return slotName(change.store, change.slot) + ": " + idAndName(change.from) + " -> " +
           idAndName(change.to);
}

std::string describeSlot(int store, int slot, std::uint8_t id) {
    return slotName(store, slot) + ": " + idAndName(id);
}

std::string itemWithId(std::uint8_t id) {
    return itemName(id) + " (" + std::to_string(id) + ")";
}

ItemQuery queryItems(std::string_view query) {
    // An id in any form is tried first: "300" and "0x100" both read as 256, past the last id, so
    // they name no item instead of starting a name search.
    if (const auto id = parseItemId(query)) {
        if (*id > kLastItemId)
            return {ItemQuery::Kind::PastLastId, {}};
        return {ItemQuery::Kind::Id, {std::uint8_t(*id)}};
    }
    // Next, a cell's text is compared whole and in any case: "cookie (88)" matches "Cookie (88)",
    // but "Cookie(88)" does not.
    for (int id = 0; id < catalog::kItemCount; ++id) {
        const std::string shown = itemWithId(std::uint8_t(id));
        if (shown.size() == query.size() &&
            std::equal(shown.begin(), shown.end(), query.begin(),
                       [](char a, char b) { return lowered(a) == lowered(b); }))
            return {ItemQuery::Kind::Id, {std::uint8_t(id)}};
    }
    // Otherwise this is a search by part of a name; an empty query is held in every name, so it
    // names every item.
    return {ItemQuery::Kind::Names, itemsNamed(query)};
}

std::vector<std::uint8_t> itemsNamed(std::string_view part) {
    std::string wanted(part);
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), lowered);
    std::vector<std::uint8_t> items;
    for (int id = 0; id < catalog::kItemCount; ++id) {
        std::string name = itemName(std::uint8_t(id));
        std::transform(name.begin(), name.end(), name.begin(), lowered);
        if (name.find(wanted) != std::string::npos)
            items.push_back(std::uint8_t(id));
    }
    return items;
}

} // namespace text
