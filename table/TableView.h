#pragma once
// The view of the store table, as a spreadsheet's grid behaves: a cursor move
// without Shift (arrows, Ctrl+arrows, Home, End, Page Up and Down) makes the cell it
// lands on the whole selection, so that Delete, Copy and Paste act on what is seen
// selected; Shift extends the selection. Enter on a cell opens its field, as F2 does.
// A window's command first commits a field still open, or leaves it open and says
// why it cannot.

#include <QTableView>

namespace tablewindow {

class TableView : public QTableView {
    Q_OBJECT

public:
    explicit TableView(QWidget* parent = nullptr);

    // Commits the cell field that is open, if one is, and closes it: true when none
    // is open any more; false, with the field still open, when what it holds names
    // no item (the delegate says why).
    bool commitOpenField();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tablewindow
