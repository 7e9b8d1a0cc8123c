#include "table/TableView.h"

#include "table/ItemDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyleOptionHeader>

namespace tablewindow {

namespace {

// The row headers, each a store's number and name, elided to the width they are
// given (measured bold, as a changed or the current store is shown).
class RowHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int section) const override {
        QHeaderView::initStyleOptionForIndex(option, section);
        QFont bold = font();
        bold.setBold(true);
        const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, option, this);
        option->text = QFontMetrics(bold).elidedText(option->text, Qt::ElideRight, label.width());
    }
};

} // namespace

TableView::TableView(QWidget* parent) : QTableView(parent) {
    setVerticalHeader(new RowHeader(Qt::Vertical, this));
}

bool TableView::commitOpenField() {
    if (state() != EditingState)
        return true;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    if (const QString why = ItemDelegate::problemOf(editor); !why.isEmpty()) {
        if (const auto* delegate = qobject_cast<const ItemDelegate*>(itemDelegate()))
            emit delegate->problem(why);
        editor->setFocus();
        return false;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Qt's extended selection keeps the selection on a Ctrl+move (to toggle cells with
// Ctrl+Space); a spreadsheet makes the cell moved to the selection.
QItemSelectionModel::SelectionFlags TableView::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!(key->modifiers() & Qt::ShiftModifier))
                return QItemSelectionModel::ClearAndSelect;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return QItemSelectionModel::ClearAndSelect;
        default:
            break;
        }
    }
    return QTableView::selectionCommand(index, event);
}

// Enter on a cell opens its field, as F2 does. (While a cell is edited, its keys go
// to the field, which commits on Enter.)
void TableView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && currentIndex().isValid() &&
        state() != EditingState) {
        edit(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace tablewindow
