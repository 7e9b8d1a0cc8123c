/*
 * Keeps an open table twice: read_, the table as last read or saved, and shown_, the table with
 * the edits applied. It also keeps a conflict flag for each cell and an optional clean table to
 * compare with. Every change to shown_ goes through apply, which takes an Edit built by editOf,
 * editTo or mergeWith and returns the Edit that undoes it. Each Edit is stamped with history_,
 * which open and reload bump, so apply refuses edits made against an earlier read. mergeWith takes
 * in a newer read of the file, keeping the edits and flagging cells that both sides changed.
 */
#include "table/session/TableDocument.h"

#include <algorithm>

namespace tablesession {

using store::kFirstStore;
using store::kLastStore;
using store::kSlotsPerStore;

namespace {

// Store and slot numbers are used directly as indexes.
std::size_t row(int store) {
    return std::size_t(store);
}
std::size_t column(int slot) {
    return std::size_t(slot);
}

} // namespace

// Opening another image forgets the clean table it is compared with; reload alone keeps it.
void TableDocument::open(std::string path, const store::ImageTable& image) {
    path_ = std::move(path);
    clean_.reset();
    cleanImagePath_.clear();
    reload(image);
}

void TableDocument::reload(const store::ImageTable& image) {
    open_ = true;
    read_ = image;
    // The table read replaces shown_, so any edit not yet saved is dropped.
    shown_ = image.table;
    conflicts_ = {};
    // The new stamp makes edits and undo steps built before this read useless: apply refuses them.
    ++history_;
}

std::uint8_t TableDocument::shownId(int store, int slot) const {
    return shown_[row(store)][column(slot)];
}

std::uint8_t TableDocument::readId(int store, int slot) const {
    return read_.table[row(store)][column(slot)];
}

bool TableDocument::isChanged(int store, int slot) const {
    return shownId(store, slot) != readId(store, slot);
}

bool TableDocument::storeChanged(int store) const {
    return shown_[row(store)] != read_.table[row(store)];
}

int TableDocument::changedStores() const {
    int changed = 0;
    for (int s = kFirstStore; s <= kLastStore; ++s)
        changed += storeChanged(s);
    return changed;
}

Edit TableDocument::editOf(std::vector<CellId> cells) const {
    // Drops cells that are off the table or already hold their id, so an Edit lists only real
    // changes; setting a cell to its own shown id gives an empty Edit, which EditHistory::push
    // refuses.
    std::erase_if(cells, [this](const CellId& cell) {
        return !isCell(cell.store, cell.slot) || shownId(cell.store, cell.slot) == cell.id;
    });
    return {history_, std::move(cells)};
}

Edit TableDocument::editTo(const Table& target, int first, int last) const {
    std::vector<CellId> cells;
    // The range is clamped to the table's stores, so a range that is reversed or lies outside them
    // gives an empty Edit.
    for (int s = std::max(first, kFirstStore); s <= std::min(last, kLastStore); ++s)
        for (int slot = 0; slot < kSlotsPerStore; ++slot)
            cells.push_back({s, slot, target[row(s)][column(slot)]});
    return editOf(std::move(cells));
}

Edit TableDocument::apply(const Edit& edit) {
    Edit undo{history_, {}};
    // On a closed document or a stale stamp, nothing changes and the undo Edit is empty.
    if (!open_ || edit.history != history_)
        return undo;
    for (const CellId& cell : edit.cells) {
        if (!isCell(cell.store, cell.slot))
            continue;
        std::uint8_t& id = shown_[row(cell.store)][column(cell.slot)];
        // A cell that already holds its id is skipped, so the undo lists only the cells actually
        // changed.
        if (id == cell.id)
            continue;
        undo.cells.push_back({cell.store, cell.slot, id});
        id = cell.id;
        // Editing a cell by hand settles any conflict flagged on it.
        conflicts_[row(cell.store)][column(cell.slot)] = false;
    }
    // Undone in the opposite order, so that a cell an edit names twice ends as it was.
    std::reverse(undo.cells.begin(), undo.cells.end());
    return undo;
}

void TableDocument::saved() {
    // The saved table becomes the baseline, so isChanged is false everywhere afterwards.
    read_.table = shown_;
    conflicts_ = {};
}

Edit TableDocument::mergeWith(const store::ImageTable& now) {
    std::vector<CellId> cells;
    conflicts_ = {};
    for (int s = kFirstStore; s <= kLastStore; ++s)
        for (int slot = 0; slot < kSlotsPerStore; ++slot) {
            const std::uint8_t was = readId(s, slot), shown = shownId(s, slot);
            const std::uint8_t file = now.table[row(s)][column(slot)];
            // With read 5: shown 5 and file 9 sets the cell to 9; shown 7 and file 9 flags a
            // conflict and keeps 7; shown 7 and file 7 needs nothing. A cell the file left alone
            // is dropped again by editOf.
            if (shown == was)
                cells.push_back({s, slot, file}); // only the file changed it, if anything
            else if (file != was && file != shown)
                conflicts_[row(s)][column(slot)] = true; // both changed it: the edit stays
        }
    // history_ is not bumped here, so the returned Edit and older undo steps stay valid. The merge
    // only takes effect once the caller passes that Edit to apply.
    read_ = now;
    return editOf(std::move(cells));
}

bool TableDocument::isConflict(int store, int slot) const {
    return conflicts_[row(store)][column(slot)];
}

std::vector<std::pair<int, int>> TableDocument::conflicts() const {
    std::vector<std::pair<int, int>> cells;
    for (int s = kFirstStore; s <= kLastStore; ++s)
        for (int slot = 0; slot < kSlotsPerStore; ++slot)
            if (isConflict(s, slot))
                cells.emplace_back(s, slot);
    return cells;
}

void TableDocument::compareWith(std::string path, const Table& clean) {
    cleanImagePath_ = std::move(path);
    clean_ = clean;
}

bool TableDocument::differsFromClean(int store, int slot) const {
    // With no clean table, no cell differs.
    return clean_ && (*clean_)[row(store)][column(slot)] != shownId(store, slot);
}

int TableDocument::slotsDifferingFromClean() const {
    int differing = 0;
    for (int s = kFirstStore; s <= kLastStore; ++s)
        for (int slot = 0; slot < kSlotsPerStore; ++slot)
            differing += differsFromClean(s, slot);
    return differing;
}

} // namespace tablesession
