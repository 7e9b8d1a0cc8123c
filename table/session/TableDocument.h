#pragma once
// The document of the table window, without Qt: which image it shows (its path, as
// the bytes the file layer opens), the table as read from it, the table as shown,
// and the clean image it is compared with. Every change of a cell goes through one
// door, apply(), which gives the edit that undoes it; the window's undo stack holds
// those edits, and each image opened starts a history of its own, so that an edit
// never reaches another image than the one it was made on.
//
// The window and the web page are views of it: they show what it holds and turn a
// user's action into an Edit.

#include "store/ImageReader.h"
#include "store/StoreTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tablesession {

using store::Table;

// A cell and the item id it is to hold: a store (0 to 64) and a slot (0 to 6).
struct CellId {
    int store = 0;
    int slot = 0;
    std::uint8_t id = 0;
    friend bool operator==(const CellId&, const CellId&) = default;
};

// One step of the history: the ids that cells are given, in the history of one
// opened image.
struct Edit {
    std::uint64_t history = 0;
    std::vector<CellId> cells;
    bool empty() const { return cells.empty(); }
};

class TableDocument {
public:
    // An image read: shown as read, with a history of its own and no clean image.
    void open(std::string path, const store::ImageTable& image);
    // The same image read again: shown as read, with a history of its own; the clean
    // image compared with stays.
    void reload(const store::ImageTable& image);

    bool isOpen() const { return open_; }
    const std::string& path() const { return path_; }
    // The image as read (or as last saved): its layout, identity and table.
    const store::ImageTable& read() const { return read_; }
    const Table& shown() const { return shown_; }
    std::uint64_t history() const { return history_; }

    std::uint8_t shownId(int store, int slot) const;
    std::uint8_t readId(int store, int slot) const;
    bool isChanged(int store, int slot) const;
    bool storeChanged(int store) const;
    int changedStores() const;
    // Whether the table shown differs from the table as read: a cell set back to
    // what was read is no change.
    bool hasChanges() const { return shown_ != read_.table; }

    // The edit that gives cells their ids: those of them that hold another id now.
    // Empty when none does.
    Edit editOf(std::vector<CellId> cells) const;
    // The edit that makes stores first to last (all of them by default) as target
    // holds them.
    Edit editTo(const Table& target, int first = store::kFirstStore,
                int last = store::kLastStore) const;

    // The one door of every change: gives each cell of edit its id, and gives the
    // edit that undoes that. An edit of another history, or of cells outside the
    // table, changes nothing and gives an empty edit.
    Edit apply(const Edit& edit);

    // The table shown has been written into the image: it is the table as read.
    void saved();

    // Reading the image again keeping the edits: a three-way merge of the table as
    // read, the file now (now) and the table shown. A slot that only the file
    // changed takes the file's id; one that only the edits changed (or both alike)
    // keeps the id shown; one that both changed otherwise keeps the id shown and is a
    // conflict. now becomes the image as read, in the same history; the edit that
    // gives the table shown the file's ids is returned, not applied, so that it is
    // one step of the history. Nothing is written.
    Edit mergeWith(const store::ImageTable& now);
    // The slots that the last merge kept against the file's change, until they are
    // set again, saved, or another image is read.
    bool isConflict(int store, int slot) const;
    std::vector<std::pair<int, int>> conflicts() const; // (store, slot), in order

    // The clean image compared with, and its table.
    void compareWith(std::string path, const Table& clean);
    const std::optional<Table>& clean() const { return clean_; }
    const std::string& cleanImagePath() const { return cleanImagePath_; }
    bool differsFromClean(int store, int slot) const;
    int slotsDifferingFromClean() const;

private:
    bool open_ = false;
    std::string path_;
    store::ImageTable read_;
    Table shown_{};
    std::uint64_t history_ = 0;
    std::optional<Table> clean_;
    std::string cleanImagePath_;
    std::array<std::array<bool, store::kSlotsPerStore>, store::kStoreCount> conflicts_{};
};

// Whether store and slot name a cell of the table.
constexpr bool isCell(int store, int slot) {
    return store::isStoreNumber(store) && store::isSlot(slot);
}

} // namespace tablesession
