#pragma once
// The table document as Qt's views see it: 65 rows (stores 0 to 64) of 7 columns
// (slots 0 to 6, headed "Slot 1" to "Slot 7"). The document holds the one copy of the table (as
// read, as shown, and as a compared clean image holds it); the model shows it, and pushes each of
// its edits onto the window's undo stack as an EditCommand, whose redo and undo go
// through the document's one door.

#include "table/session/Find.h"
#include "table/session/TableDocument.h"

#include <QAbstractTableModel>
#include <QUndoCommand>

class QUndoStack;

namespace tablewindow {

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
        ConflictRole, // the last merge kept the edit against the file's change
        StateRole,    // all four of the above at once, as CellState flags
    };
    enum CellState {
        Changed = 1 << 0,
        DiffersFromClean = 1 << 1,
        Matches = 1 << 2,
        Conflict = 1 << 3,
    };

    StoreTableModel(tablesession::TableDocument& document, QUndoStack& undo,
                    QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of a cell (an item id) is pushed as one undo step.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    tablesession::TableDocument& document() const { return document_; }

    // The document holds another image, or the same read again: everything is shown
    // anew, and the undo stack, the history of the image before, is emptied.
    void reset();
    // The table shown has been saved: it is now the table as read.
    void markSaved();
    // Pushes one undo step of edit, named text in the Edit menu; nothing when the
    // edit is empty.
    void change(const tablesession::Edit& edit, const QString& text);
    // Applies an edit through the document's door and shows it; gives the edit that
    // undoes it. For the undo commands.
    tablesession::Edit apply(const tablesession::Edit& edit);
    // What the document holds besides the table shown has changed (the clean image,
    // the table as read): every cell and header is shown anew.
    void documentChanged();

    // Which cells match, by the one rule of find (items by id or name), or the
    // stores named so; none when empty.
    void setFind(const QString& text, bool storesNamed);
    const tablesession::Found& found() const { return found_; }
    bool storeMatches(int store) const { return found_.storeMatches(store); }

    // Cells show their items' ids alone, or their names too.
    void setIdsOnly(bool idsOnly);
    bool idsOnly() const { return idsOnly_; }

    // The cell of store and slot (0 to 6).
    QModelIndex cell(int store, int slot) const;
    // What the status bar says of a cell: its store and slot, its item by its whole
    // name, and what it was, what the clean image holds, whether it is a conflict.
    QString cellStatus(const QModelIndex& index) const;

    // "Cookie (88)", as a cell shows an item.
    static QString itemText(std::uint8_t id);
    // "12 Burglin Park Egg Stand", as a row's header shows a store.
    static QString storeText(int store);

signals:
    // The table shown, or the number of changed stores, may have changed.
    void changesCounted();
    // Whether store is changed has flipped: its row header's mark with it.
    void storeMarkChanged(int store);

private:
    void findMatches();
    void showAll();

    tablesession::TableDocument& document_;
    QUndoStack& undo_;
    std::string find_;
    bool storesNamed_ = false;
    tablesession::Found found_;
    bool idsOnly_ = false;
};

// One edit of the document as a step of the undo stack: redo applies it, undo
// applies the edit that undoes it, each through the document's door.
class EditCommand : public QUndoCommand {
public:
    EditCommand(StoreTableModel& model, tablesession::Edit edit, const QString& text);
    void redo() override;
    void undo() override;

private:
    StoreTableModel& model_;
    tablesession::Edit redo_;
    tablesession::Edit undo_;
};

} // namespace tablewindow
