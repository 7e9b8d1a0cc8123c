#include "web/core/Page.h"

#include "messages/WindowSentences.h"
#include "operands/Apply.h"
#include "operands/Inputs.h"
#include "patch/Crc32.h"
#include "patch/Patches.h"
#include "store/FileError.h"
#include "table/session/Clipboard.h"
#include "table/session/Items.h"
#include "text/TableText.h"
#include "web/core/Json.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace web {

using store::kSlotsPerStore;
using store::slotNumber;
using tablesession::CellId;
using tablesession::Edit;
using tablesession::ExportFormat;

namespace {

// What the page tells its user to do after a save it refused.
const messages::Remedies kPageRemedies = {
    "Reload keeping my edits reads it again and keeps your edits over it.",
    "Reload keeping my edits reads it again and keeps your edits over it.",
    "Your edits are still unsaved."};

// An image's bytes held by the page, as patches read them.
class HeldBytes : public patch::ImageBytes {
public:
    explicit HeldBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const override {
        std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), bytes.size(), bytes.begin());
    }

private:
    std::span<const std::uint8_t> bytes_;
};

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

Bytes Bytes::copyOf(std::span<const std::uint8_t> bytes) {
    auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!data)
        throw std::bad_alloc();
    std::copy(bytes.begin(), bytes.end(), data);
    return Bytes(data, bytes.size());
}

Bytes Bytes::copyOf(std::string_view bytes) {
    return copyOf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool Page::refuse(const std::string& sentence) {
    message_ = sentence;
    failed_ = true;
    return false;
}

bool Page::refuse(const store::FileError& error) {
    return refuse(messages::sentenceFor(error, kPageRemedies));
}

bool Page::done(std::string sentence) {
    message_ = std::move(sentence);
    failed_ = false;
    return true;
}

std::string Page::stem() const {
    const std::size_t dot = name_.rfind('.');
    return dot == std::string::npos || dot == 0 ? name_ : name_.substr(0, dot);
}

void Page::refind() {
    found_ = tablesession::findIn(document_.shown(), query_, storesNamed_);
}

bool Page::open(Bytes bytes, std::string name) {
    try {
        const store::ImageTable image = operands::imageOfBytes(name, bytes.span());
        document_.open(name, image);
        history_.clear();
        image_ = std::move(bytes);
        clean_ = Bytes();
        name_ = std::move(name);
        cleanName_.clear();
        refind();
        return done("Opened " + name_);
    } catch (const store::FileError& error) {
        return refuse(error.nothingWritten());
    }
}

bool Page::compare(Bytes bytes, std::string name) {
    if (!document_.isOpen())
        return refuse("Open an image first.");
    try {
        const store::ImageTable clean = operands::imageOfBytes(name, bytes.span());
        document_.compareWith(name, clean.table);
        clean_ = std::move(bytes);
        cleanLayout_ = clean.layout;
        cleanName_ = std::move(name);
        return done("Compared with " + cleanName_ + ": " +
                    counted(std::size_t(document_.slotsDifferingFromClean()), "slot differs",
                            "slots differ"));
    } catch (const store::FileError& error) {
        return refuse(error);
    }
}

bool Page::reloadKeepingEdits(Bytes bytes) {
    if (!document_.isOpen())
        return refuse("Open an image first.");
    try {
        store::ImageTable now = operands::imageOfBytes(name_, bytes.span());
        now.identity = document_.read().identity;
        const Edit taken = document_.mergeWith(now);
        image_ = std::move(bytes);
        history_.push(document_, taken, "Reload keeping my edits");
        refind();
        const std::size_t conflicts = document_.conflicts().size();
        return done("Reloaded " + name_ + " keeping your edits: " +
                    counted(taken.cells.size(), "slot", "slots") + " taken from the file" +
                    (conflicts == 0 ? std::string()
                                    : "; " + counted(conflicts, "slot", "slots") +
                                          " changed by both kept yours"));
    } catch (const store::FileError& error) {
        return refuse(error);
    }
}

bool Page::change(const Edit& edit, std::string name, const std::string& said) {
    if (!history_.push(document_, edit, std::move(name)))
        return done("Nothing changed");
    refind();
    return done(said);
}

bool Page::setCell(int store, int slot, std::string_view typed) {
    if (!document_.isOpen() || !tablesession::isCell(store, slot))
        return refuse("No cell is chosen.");
    const tablesession::ItemFound found = tablesession::itemFor(typed);
    if (!found.id)
        return refuse(found.problem);
    return change(document_.editOf({{store, slot, *found.id}}),
                  "Set " + tablesession::storeText(store) + ", slot " +
                      std::to_string(slotNumber(slot)),
                  "Store " + std::to_string(store) + ", slot " + std::to_string(slotNumber(slot)) +
                      ": " + tablesession::cellText(*found.id));
}

bool Page::clearCells(int top, int bottom, int left, int right) {
    std::vector<CellId> cells;
    for (int s = std::min(top, bottom); s <= std::max(top, bottom); ++s)
        for (int k = std::min(left, right); k <= std::max(left, right); ++k)
            if (tablesession::isCell(s, k))
                cells.push_back({s, k, 0});
    return change(document_.editOf(std::move(cells)), "Delete", "Deleted");
}

std::string Page::copy(int top, int bottom, int left, int right) const {
    std::vector<tablesession::SelectedCell> cells;
    for (int s = std::min(top, bottom); s <= std::max(top, bottom); ++s)
        for (int k = std::min(left, right); k <= std::max(left, right); ++k)
            if (tablesession::isCell(s, k))
                cells.push_back({s, s, k});
    return tablesession::copiedText(document_.shown(), cells);
}

bool Page::paste(std::string_view text, int store, int slot) {
    if (!document_.isOpen())
        return refuse("Open an image first.");
    std::vector<int> shown;
    for (int s = std::max(store, 0); s <= store::kLastStore; ++s)
        shown.push_back(s);
    const tablesession::Pasted pasted = tablesession::pastedCells(text, shown, slot);
    if (!pasted.problem.empty())
        return refuse(pasted.problem);
    const Edit edit = document_.editOf(pasted.cells);
    return change(edit, "Paste", "Pasted: " + counted(edit.cells.size(), "slot set", "slots set"));
}

bool Page::undo() {
    const std::string name = history_.undoName();
    if (!history_.undo(document_))
        return refuse("Nothing to undo.");
    refind();
    return done("Undone: " + name);
}

bool Page::redo() {
    const std::string name = history_.redoName();
    if (!history_.redo(document_))
        return refuse("Nothing to redo.");
    refind();
    return done("Redone: " + name);
}

bool Page::revertStore(int store) {
    if (!store::isStoreNumber(store))
        return refuse("No store is chosen.");
    return change(document_.editTo(document_.read().table, store, store),
                  "Revert store " + std::to_string(store),
                  "Reverted store " + std::to_string(store));
}

bool Page::revertAll() {
    return change(document_.editTo(document_.read().table), "Revert all", "Reverted all");
}

void Page::find(std::string_view query, bool storesNamed) {
    query_ = std::string(query);
    storesNamed_ = storesNamed;
    refind();
    done(query_.empty() ? std::string() : tablesession::foundText(found_));
}

std::string Page::next(bool change, bool backwards, int store, int slot) {
    std::vector<int> rows;
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
        rows.push_back(s);
    const auto wanted = [&](const tablesession::Cell& cell) {
        return change ? document_.isChanged(cell.store, cell.slot)
                      : found_.matches(cell.store, cell.slot);
    };
    Json json;
    const auto next = document_.isOpen()
                          ? tablesession::nextCell(rows, {store, slot}, backwards, wanted)
                          : std::nullopt;
    if (!next) {
        done(change ? "No slot is changed" : tablesession::foundText(found_));
        return json.begin().end().text();
    }
    done(!next->wrapped ? std::string()
         : change ? (backwards ? "Went round to the last change" : "Went round to the first change")
                  : (backwards ? "Went round to the last match" : "Went round to the first match"));
    return json.begin()
        .key("store")
        .value(next->cell.store)
        .key("slot")
        .value(next->cell.slot)
        .end()
        .text();
}

bool Page::apply(Bytes bytes, std::string name) {
    if (!document_.isOpen())
        return refuse("Open an image first.");
    try {
        const operands::Input input = operands::inputOfBytes(
            name, bytes.view(),
            operands::kAcceptsText | operands::kAcceptsPatch | operands::kForWindow);
        const HeldBytes held(image_.span());
        const store::Layout layout = document_.read().layout;
        const patch::TableShownBytes shown(held, document_.shown(), layout);
        const store::Table target =
            operands::applyOperand(input, name,
                                   {name_, std::nullopt, layout, shown, document_.shown()})
                .table;
        const Edit edit = document_.editTo(target);
        return change(edit, "Apply " + name,
                      "Applied " + name + ": " +
                          counted(edit.cells.size(), "slot set", "slots set"));
    } catch (const store::FileError& error) {
        return refuse(error.nothingWritten());
    }
}

bool Page::exportAs(std::string_view format) {
    if (!document_.isOpen())
        return refuse("Open an image first.");
    output_ = Output{};
    const store::Table& shown = document_.shown();
    const auto table = [&](ExportFormat as, const char* type) {
        output_.bytes = tablesession::tableTextIn(as, shown, document_.clean());
        output_.name = stem() + "." + tablesession::suffixOf(as);
        output_.type = type;
        return done(std::string("Exported ") + tablesession::formatName(as) + " as " +
                    output_.name);
    };
    if (format == "text")
        return table(ExportFormat::Text, "text/plain");
    if (format == "csv")
        return table(ExportFormat::Csv, "text/csv");
    if (format == "asm")
        return table(ExportFormat::Asm, "text/plain");
    if (format == "image") {
        output_.bytes.assign(image_.view());
        const store::TableBytes bytes = store::bytesOfTable(shown);
        std::copy(bytes.begin(), bytes.end(),
                  output_.bytes.begin() +
                      std::ptrdiff_t(store::tableOffset(document_.read().layout)));
        output_.name = name_;
        output_.type = "application/octet-stream";
        return done("The image with the table shown, as " + name_);
    }
    if (!document_.clean())
        return refuse("Compare with a clean image first: patches and the stores that differ "
                      "are made against it.");
    if (format == "asm-against")
        return table(ExportFormat::AsmAgainstClean, "text/plain");
    if (format != "ips" && format != "bps")
        return refuse("No such format.");
    const patch::Format patchFormat = format == "ips" ? patch::Format::Ips : patch::Format::Bps;
    try {
        const std::uint64_t seen = clean_.size() - std::uint64_t(store::headerBytes(cleanLayout_));
        if (patchFormat == patch::Format::Bps && seen > patch::kLargestBpsImage)
            throw store::FileError(store::Failure::Refused, cleanName_,
                                   "holds " + std::to_string(seen) +
                                       " bytes; a BPS patch is applied to images of at most " +
                                       std::to_string(patch::kLargestBpsImage >> 20) +
                                       " MiB, so export an IPS patch");
        output_.bytes = patch::makePatch(patchFormat, HeldBytes(clean_.span()), cleanLayout_,
                                         *document_.clean(), shown);
    } catch (patch::PatchError& refusal) {
        refusal.file = cleanName_;
        return refuse(refusal.nothingWritten());
    } catch (const store::FileError& error) {
        return refuse(error.nothingWritten());
    }
    const ExportFormat as =
        patchFormat == patch::Format::Ips ? ExportFormat::Ips : ExportFormat::Bps;
    output_.name = stem() + "." + tablesession::suffixOf(as);
    output_.type = "application/octet-stream";
    std::string said =
        std::string("Exported ") + tablesession::formatName(as) + " as " + output_.name;
    if (as == ExportFormat::Ips && (cleanLayout_ == store::Layout::CopierHeader ||
                                    document_.read().layout == store::Layout::CopierHeader))
        said += ". Note: " + std::string(patch::kIpsHeaderNote);
    return done(said);
}

bool Page::prepareSave(Bytes fileNow) {
    if (!document_.isOpen())
        return refuse("Open an image first.");
    const store::ImageTable& read = document_.read();
    try {
        // The file must still be the one read: its size, and the table's bytes.
        if (fileNow.size() != image_.size())
            throw store::FileError(store::Failure::Refused, name_,
                                   "it has changed size since it was read: it held " +
                                       std::to_string(image_.size()) + " bytes and holds " +
                                       std::to_string(fileNow.size()) +
                                       "; another program has changed it");
        const store::Table now = store::tableFromBytes(
            fileNow.span().subspan(std::size_t(store::tableOffset(read.layout))));
        for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
            if (now[std::size_t(s)] != read.table[std::size_t(s)]) {
                store::FileError error(store::Failure::StoreChanged, name_);
                error.store = s;
                throw error;
            }
    } catch (const store::FileError& error) {
        return refuse(error.nothingWritten());
    }
    // The changed stores, in runs of consecutive stores, at their offsets in the file.
    Json json;
    json.begin().key("runs").beginList();
    int stores = 0;
    for (int s = store::kFirstStore; s <= store::kLastStore;) {
        if (!document_.storeChanged(s)) {
            ++s;
            continue;
        }
        const int first = s;
        while (s <= store::kLastStore && document_.storeChanged(s))
            ++s;
        json.begin()
            .key("offset")
            .value(std::uint64_t(store::recordOffset(read.layout, first)))
            .key("bytes")
            .beginList();
        for (int r = first; r < s; ++r, ++stores)
            for (std::uint8_t id : document_.shown()[std::size_t(r)])
                json.value(int(id));
        json.endList().end();
    }
    json.endList().key("stores").value(stores).end();
    output_ = Output{json.text(), name_, "application/json"};
    image_ = std::move(fileNow);
    return done(stores == 0 ? "Nothing to save"
                            : "Saving " + counted(std::size_t(stores), "store", "stores"));
}

void Page::saved() {
    int stores = 0;
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
        stores += document_.storeChanged(s);
    const store::TableBytes bytes = store::bytesOfTable(document_.shown());
    std::copy(bytes.begin(), bytes.end(),
              image_.data() + std::ptrdiff_t(store::tableOffset(document_.read().layout)));
    document_.saved();
    done("Saved " + counted(std::size_t(stores), "store", "stores") + " into " + name_);
}

void Page::saveFailed(std::string_view why) {
    refuse("Writing " + name_ + " failed: " + std::string(why) +
           ". The file is as it was; your edits are still unsaved.");
}

void Page::fault(std::string_view what) {
    refuse("The page could not do that: " + std::string(what) + ". Nothing was changed.");
}

std::string Page::view() const {
    Json json;
    json.begin().key("open").value(document_.isOpen());
    if (!document_.isOpen())
        return json.key("message").value(message_).key("failed").value(failed_).end().text();
    const store::ImageTable& read = document_.read();
    json.key("name").value(name_).key("layout").value(tablesession::layoutText(read.layout));
    // Which version the image is: patchers' users ask this first.
    json.key("crc").value(hex(patch::crcOf(patch::kEmptyCrc, image_.span().data(), image_.size())));
    if (read.layout == store::Layout::CopierHeader)
        json.key("crcWithoutHeader")
            .value(
                hex(patch::crcOf(patch::kEmptyCrc, image_.span().data() + store::kCopierHeaderBytes,
                                 image_.size() - std::size_t(store::kCopierHeaderBytes))));
    std::string changes =
        counted(std::size_t(document_.changedStores()), "store", "stores") + " changed";
    const auto conflicts = document_.conflicts();
    if (!conflicts.empty()) {
        changes +=
            ", " + counted(conflicts.size(), "conflict", "conflicts") + " kept against the file:";
        for (std::size_t i = 0; i < conflicts.size(); ++i)
            changes += std::string(i == 0 ? " " : ", ") + "store " +
                       std::to_string(conflicts[i].first) + " slot " +
                       std::to_string(slotNumber(conflicts[i].second));
    }
    json.key("changes").value(changes).key("modified").value(document_.hasChanges());
    json.key("found").value(query_.empty() ? std::string() : tablesession::foundText(found_));
    json.key("undo").value(history_.undoName()).key("redo").value(history_.redoName());
    json.key("clean").value(cleanName_);
    json.key("message").value(message_).key("failed").value(failed_);
    json.key("rows").beginList();
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s) {
        bool conflict = false;
        for (int k = 0; k < kSlotsPerStore; ++k)
            conflict = conflict || document_.isConflict(s, k);
        json.begin()
            .key("store")
            .value(tablesession::storeText(s))
            .key("changed")
            .value(document_.storeChanged(s))
            .key("conflict")
            .value(conflict)
            .key("cells")
            .beginList();
        for (int k = 0; k < kSlotsPerStore; ++k) {
            const std::uint8_t id = document_.shownId(s, k);
            json.begin()
                .key("text")
                .value(tablesession::cellText(id))
                .key("name")
                .value(text::itemName(id))
                .key("id")
                .value(int(id));
            if (document_.isChanged(s, k))
                json.key("was").value(tablesession::cellText(document_.readId(s, k)));
            if (document_.isConflict(s, k))
                json.key("conflict").value(true);
            if (document_.differsFromClean(s, k))
                json.key("clean").value(
                    tablesession::cellText((*document_.clean())[std::size_t(s)][std::size_t(k)]));
            if (found_.matches(s, k))
                json.key("match").value(true);
            json.end();
        }
        json.endList().end();
    }
    return json.endList().end().text();
}

std::size_t Page::mostBytesRead(bool image) {
    return operands::mostBytesRead(image ? operands::kAcceptsImage
                                         : operands::kAcceptsText | operands::kAcceptsPatch);
}

std::string Page::items() {
    Json json;
    json.beginList();
    for (int id = 0; id <= text::kLastItemId; ++id)
        json.value(tablesession::cellText(std::uint8_t(id)));
    return json.endList().text();
}

} // namespace web
