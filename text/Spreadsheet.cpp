#include "text/Spreadsheet.h"

#include "catalog/StoreCatalog.h"
#include "text/StoreRows.h"
#include "text/Words.h"

#include <array>
#include <optional>

namespace text {

namespace {

// A header's first field, bare or quoted, and the separator after it: a comma, or
// the semicolon that spreadsheets write where the comma is a decimal point.
constexpr std::array<std::string_view, 2> kHeaderFields = {"store", "\"store\""};
constexpr std::array<char, 2> kSeparators = {',', ';'};
constexpr std::size_t kFieldsBeforeSlots = 2; // the store's number and name
constexpr std::size_t kFieldsPerSlot = 2;     // the item's id and name
// A row must reach the last slot's id; the last item's name may be left out.
constexpr std::size_t kFewestFields =
    kFieldsBeforeSlots + kFieldsPerSlot * store::kSlotsPerStore - 1;

// A field as RFC 4180 writes it: quoted when it holds a comma, a quote, a line end
// or blanks at its ends, its quotes doubled.
void putField(std::string& out, std::string_view field) {
    const bool quoted =
        field.find_first_of(",\"\r\n") != std::string_view::npos ||
        (!field.empty() && (isSpaceOrTab(field.front()) || isSpaceOrTab(field.back())));
    if (!quoted) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// One record: its fields, and the line it starts on.
struct CsvRecord {
    std::vector<std::string> fields;
    int line = 0;
};

// The separator that a header's first field is followed by, or nothing when bytes
// begin no CSV table's header.
std::optional<char> separatorOf(std::string_view bytes) {
    for (std::string_view field : kHeaderFields)
        for (char separator : kSeparators)
            if (bytes.starts_with(field) && bytes.size() > field.size() &&
                bytes[field.size()] == separator)
                return separator;
    return std::nullopt;
}

// Reads the records of a CSV text one at a time, fields split at separator; a
// record ends at LF, CR LF or a CR alone.
class RecordReader {
public:
    RecordReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // The next record into record; false at the end of the text, or at a quote that
    // is never closed, which unclosed() then tells.
    bool next(CsvRecord& record) {
        if (at_ >= text_.size())
            return false;
        record.fields.assign(1, std::string());
        record.line = line_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            std::string& field = record.fields.back();
            if (c == '"' && trimmed(field).empty()) {
                field.clear();
                if (!readQuoted(field))
                    return false; // the rest of the text is that field's
            } else if (c == separator_) {
                record.fields.emplace_back();
            } else if (c == '\n' || c == '\r') {
                if (c == '\r' && at_ < text_.size() && text_[at_] == '\n')
                    ++at_;
                ++line_;
                break;
            } else {
                field += c;
            }
        }
        return true;
    }
    std::optional<int> unclosed() const { return unclosed_; }

private:
    // The rest of a quoted field, up to its closing quote; false when there is none.
    bool readQuoted(std::string& field) {
        const int opened = line_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                if (at_ < text_.size() && text_[at_] == '"') {
                    field += '"';
                    ++at_;
                    continue;
                }
                return true;
            }
            if (c == '\n' || (c == '\r' && (at_ == text_.size() || text_[at_] != '\n')))
                ++line_;
            field += c;
        }
        unclosed_ = opened;
        return false;
    }

    std::string_view text_;
    char separator_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::optional<int> unclosed_;
};

} // namespace

bool isCsvTable(std::string_view bytes) {
    return separatorOf(bytes).has_value();
}

bool mayStartCsvTable(std::string_view bytes) {
    for (std::string_view field : kHeaderFields)
        if (field.starts_with(bytes))
            return true;
    return false;
}

std::string formatTableCsv(const Table& table) {
    std::string out = "store,store name";
    for (int slot = 0; slot < store::kSlotsPerStore; ++slot) {
        const std::string number = std::to_string(store::slotNumber(slot));
        out += ",slot " + number + " id,slot " + number + " item";
    }
    out += "\r\n";
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s) {
        out += std::to_string(s) + ",";
        putField(out, catalog::kStoreNames[std::size_t(s)]);
        for (std::uint8_t id : table[std::size_t(s)]) {
            out += "," + std::to_string(id) + ",";
            putField(out, itemName(id));
        }
        out += "\r\n";
    }
    return out;
}

TableText parseTableCsv(std::string_view text) {
    TableText result;
    StoreRows rows(result);
    RecordReader reader(text, separatorOf(text).value_or(kSeparators.front()));
    CsvRecord record;
    reader.next(record); // the header, told by isCsvTable
    while (reader.next(record)) {
        bool blank = true;
        for (const std::string& field : record.fields)
            blank = blank && trimmed(field).empty();
        if (blank)
            continue; // an empty line, or a row a spreadsheet left empty
        const std::string_view storeWord = trimmed(record.fields[0]);
        const auto store = rows.store(record.line, storeWord);
        if (!store)
            continue;
        if (record.fields.size() < kFewestFields) {
            rows.error(record.line, storeWord,
                       "7 item ids, in the columns \"slot 1 id\" to \"slot 7 id\"; the row has " +
                           std::to_string(record.fields.size()) + " columns");
            continue;
        }
        ListedStore listed{*store, {}};
        bool good = true;
        for (int slot = 0; slot < store::kSlotsPerStore; ++slot) {
            const std::size_t column = kFieldsBeforeSlots + kFieldsPerSlot * std::size_t(slot);
            const auto id = rows.itemId(record.line, trimmed(record.fields[column]), slot);
            if (id)
                listed.ids[std::size_t(slot)] = *id;
            good = good && id;
        }
        rows.list(record.line, storeWord, listed, good);
    }
    if (const auto line = reader.unclosed())
        rows.error(*line, "\"", "a closing quote for the field that this quote opens");
    rows.requireAStore(record.line, "a row that lists a store: its number, name and item ids");
    return result;
}

} // namespace text
