#pragma once
// The table document as Qt's views see it: 65 rows (stores 0 to 64) of 7 columns
// (slots 1 to 7). The document holds the one copy of the table (as read, as shown,
// and as a compared clean image holds it); the model shows it, and pushes each of
// its edits onto the window's undo stack as an EditCommand, whose redo and undo go
// through the document's one door.

#include "TableDocument.h"

#include <QAbstractTableModel>
#include <QUndoCommand>
#include <array>

class QUndoStack;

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
    // The clean image compared with has changed.
    void cleanChanged();

    // Which cells match: items by name or id, or stores by name; none when empty.
    void setFind(const QString& text);
    int matchingSlots() const { return matchingSlots_; }
    int matchingStores() const;
    bool storeMatches(int store) const;

    // The cell of store and slot (1 to 7).
    QModelIndex cell(int store, int slot) const;

    // "Cookie (88)", as a cell shows an item.
    static QString itemText(std::uint8_t id);
    // "12 Burglin Park Egg Stand", as a row's header shows a store.
    static QString storeText(int store);

signals:
    // The table shown, or the number of changed stores, may have changed.
    void changesCounted();

private:
    void findMatches();

    tablesession::TableDocument& document_;
    QUndoStack& undo_;
    QString find_;
    std::array<std::array<bool, store::kSlotsPerStore>, store::kStoreCount> matches_{};
    int matchingSlots_ = 0;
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
