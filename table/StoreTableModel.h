#pragma once
// The whole store table as Qt's views see it: 65 rows (stores 0 to 64) of 7
// columns (slots 1 to 7). It holds the one copy of the table: as read from the
// image (or as last saved), as shown now, and, when the window compares with a clean
// image, as that image holds it. Every change of a cell is an undo command on the
// window's stack (CellsCommand), so that each one can be undone.

#include "StoreTable.h"

#include <QAbstractTableModel>
#include <QUndoCommand>
#include <optional>
#include <vector>

class QUndoStack;

// One cell's change: store (row), slot (1 to 7), and the item ids before and after.
struct CellChange {
    int store = 0;
    int slot = store::kFirstSlot;
    std::uint8_t from = 0, to = 0;
};

class StoreTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // What a cell tells besides its text: whether it differs from the image as
    // read, from the clean image compared with, and whether it matches the find.
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        ChangedRole,
        DiffersFromCleanRole,
        MatchRole,
    };

    StoreTableModel(QUndoStack& undo, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of a cell (an item id) is pushed as one undo step.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // A table read from an image: shown as it is, nothing changed, the undo stack
    // emptied.
    void load(const store::Table& table);
    // The table as shown has been saved: it is now the table as read.
    void markSaved();
    // Pushes one undo step that sets each cell to its change's `to`; nothing when
    // none changes a cell. text names the step in the Edit menu.
    void change(std::vector<CellChange> changes, const QString& text);
    // The cells of a table (rows from first to last) set to another's values, as one
    // step: a revert, an applied text.
    void changeTo(const store::Table& target, int first, int last, const QString& text);
    // Applies changes (to, or from when undoing) without a new undo step.
    void apply(const std::vector<CellChange>& changes, bool undoing);

    // The clean image's table to compare with, or none.
    void setClean(std::optional<store::Table> clean);
    const std::optional<store::Table>& clean() const { return clean_; }
    // Which cells match: items by name or id, or stores by name; none when empty.
    void setFind(const QString& text);
    int matchingSlots() const { return matchingSlots_; }
    int matchingStores() const;
    bool storeMatches(int store) const;

    const store::Table& table() const { return table_; }
    const store::Table& readTable() const { return read_; }
    bool isChanged(int store, int slot) const;
    int changedStores() const;

    // "Cookie (88)", as a cell shows an item.
    static QString itemText(std::uint8_t id);
    // "12 Burglin Park Egg Stand", as a row's header shows a store.
    static QString storeText(int store);

signals:
    // The number of changed stores may have changed.
    void changesCounted();

private:
    void findMatches();

    QUndoStack& undo_;
    store::Table table_{}; // as shown
    store::Table read_{};  // as read from the image, or as last saved
    std::optional<store::Table> clean_;
    QString find_;
    std::array<std::array<bool, store::kSlotsPerStore>, store::kStoreCount> matches_{};
    int matchingSlots_ = 0;
};

// Sets cells, or sets them back: one step of the undo stack.
class CellsCommand : public QUndoCommand {
public:
    CellsCommand(StoreTableModel& model, std::vector<CellChange> changes, const QString& text);
    void redo() override;
    void undo() override;

private:
    StoreTableModel& model_;
    std::vector<CellChange> changes_;
};
