/*
 * Shows the document's table as a grid of stores by slots and turns edits into undoable commands.
 * setData asks the document for an Edit and pushes an EditCommand; the push runs redo, which calls
 * apply, and apply returns the document's inverse edit, so undo and redo alternate through that
 * one method. After each apply the find results are refreshed, the smallest range covering the
 * change is repainted, or the whole table when matches may have moved, the row headers whose
 * changed mark flipped are signalled, and changesCounted is emitted. reset, markSaved and
 * documentChanged repaint everything.
 */
#include "table/StoreTableModel.h"

#include "table/session/Items.h"
#include "text/TableText.h"

#include <QFont>
#include <QUndoStack>

namespace tablewindow {

using store::kSlotsPerStore;
using store::kStoreCount;
using tablesession::Edit;

namespace {

// A row or column as an index into the clean table's rows and slots.
std::size_t at(int index) {
    return std::size_t(index);
}

} // namespace

StoreTableModel::StoreTableModel(tablesession::TableDocument& document, QUndoStack& undo,
                                 QObject* parent)
    : QAbstractTableModel(parent), document_(document), undo_(undo) {}

// No rows before an image is open: there is no table to show.
int StoreTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children.
    return parent.isValid() || !document_.isOpen() ? 0 : kStoreCount;
}

int StoreTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSlotsPerStore;
}

QString StoreTableModel::itemText(std::uint8_t id) {
    return QString::fromStdString(tablesession::cellText(id));
}

QString StoreTableModel::storeText(int store) {
    return QString::fromStdString(tablesession::storeText(store));
}

QModelIndex StoreTableModel::cell(int store, int slot) const {
    return index(store, slot);
}

QVariant StoreTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int store = index.row(), slot = index.column();
    const std::uint8_t id = document_.shownId(store, slot);
    const std::uint8_t was = document_.readId(store, slot);
    // A cell counts as changed when the id shown differs from the id read from the image.
    const bool changed = id != was;
    const bool differsFromClean = document_.differsFromClean(store, slot);
    const bool conflict = document_.isConflict(store, slot);
    switch (role) {
    case Qt::DisplayRole:
        // With idsOnly_ set, a cell shows its bare number, such as "80", instead of its item text.
        return idsOnly_ ? QString::number(id) : itemText(id);
    case Qt::EditRole:
    // The numeric id, which the delegate uses to select the editor's entry and as part of its
    // elision key.
    case ItemIdRole:
        return int(id);
    case Qt::ToolTipRole: {
        QStringList tips{itemText(id)};
        if (changed)
            tips << (conflict ? tr("the file now holds: %1; your edit is kept") : tr("was: %1"))
                        .arg(itemText(was));
        if (differsFromClean)
            tips << tr("clean image: %1").arg(itemText((*document_.clean())[at(store)][at(slot)]));
        return tips.join(QLatin1Char('\n'));
    }
    case Qt::AccessibleTextRole:
        return tr("store %1, slot %2: %3")
            .arg(storeText(store))
            .arg(store::slotNumber(slot))
            .arg(itemText(id));
    case Qt::AccessibleDescriptionRole: {
        QStringList states;
        if (changed)
            states << tr("changed, was %1").arg(itemText(was));
        if (conflict)
            states << tr("a conflict with the file's change");
        if (differsFromClean)
            states << tr("differs from the clean image");
        if (found_.matches(store, slot))
            states << tr("matches the find");
        return states.join(QStringLiteral("; "));
    }
    case ChangedRole:
        return changed;
    case DiffersFromCleanRole:
        return differsFromClean;
    case MatchRole:
        return found_.matches(store, slot);
    case ConflictRole:
        return conflict;
    case StateRole:
        // All the flags in one int, so the delegate asks once per paint; a changed cell that
        // matches the find gives Changed | Matches.
        return (changed ? Changed : 0) | (differsFromClean ? DiffersFromClean : 0) |
               (found_.matches(store, slot) ? Matches : 0) | (conflict ? Conflict : 0);
    default:
        return {};
    }
}

QString StoreTableModel::cellStatus(const QModelIndex& index) const {
    if (!index.isValid() || !document_.isOpen())
        return {};
    const int store = index.row(), slot = index.column();
    const std::uint8_t id = document_.shownId(store, slot);
    QString status =
        tr("Store %1, slot %2: %3").arg(store).arg(store::slotNumber(slot)).arg(itemText(id));
    // A conflict is reported in place of the plain change, never with it.
    if (document_.isConflict(store, slot))
        status += tr("; the file now holds %1, your edit is kept")
                      .arg(itemText(document_.readId(store, slot)));
    else if (document_.isChanged(store, slot))
        status += tr(", was %1").arg(itemText(document_.readId(store, slot)));
    if (document_.differsFromClean(store, slot))
        status += tr("; clean image: %1").arg(itemText((*document_.clean())[at(store)][at(slot)]));
    return status;
}

// A changed store is marked before its number, and bold, so that a change in any
// slot shows from every slot of the row; a store with a conflict is marked so.
QVariant StoreTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return tr("Slot %1").arg(store::slotNumber(section));
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // With no image open no row is marked.
    const bool changed = document_.isOpen() && document_.storeChanged(section);
    bool conflict = false;
    for (int slot = 0; slot < kSlotsPerStore && document_.isOpen(); ++slot)
        conflict = conflict || document_.isConflict(section, slot);
    switch (role) {
    case Qt::DisplayRole:
        // The conflict mark "!" takes precedence over the changed mark "*".
        return (conflict  ? QStringLiteral("! ")
                : changed ? QStringLiteral("* ")
                          : QString()) +
               storeText(section);
    case Qt::ToolTipRole:
        return storeText(section) + (conflict  ? tr(" (changed, with a conflict)")
                                     : changed ? tr(" (changed)")
                                               : QString());
    case Qt::AccessibleTextRole:
        return tr("store %1").arg(storeText(section)) + (conflict  ? tr(", changed, a conflict")
                                                         : changed ? tr(", changed")
                                                                   : QString());
    case Qt::FontRole:
        if (changed) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        break;
    default:
        break;
    }
    // Roles the switch does not answer fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StoreTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool StoreTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    bool isNumber = false;
    const int id = value.toInt(&isNumber);
    // Refuses non-numbers, ids outside 0 to kLastItemId, such as 256 or -1, and any edit while no
    // image is open.
    if (!index.isValid() || role != Qt::EditRole || !isNumber || id < 0 || id > text::kLastItemId ||
        !document_.isOpen())
        return false;
    const int slot = index.column();
    // An edit of one cell; when it changes nothing, change pushes no command, yet the call still
    // returns true.
    change(document_.editOf({{index.row(), slot, std::uint8_t(id)}}),
           tr("Set %1, slot %2").arg(storeText(index.row())).arg(store::slotNumber(slot)));
    return true;
}

void StoreTableModel::reset() {
    beginResetModel();
    findMatches();
    endResetModel();
    // The undo history is emptied with each reset, so no undo reaches back into the table shown
    // before.
    undo_.clear();
    emit changesCounted();
}

void StoreTableModel::markSaved() {
    document_.saved();
    showAll();
    emit changesCounted();
}

void StoreTableModel::showAll() {
    // Every cell from store 0, slot 0 to the last store's last slot.
    emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
    emit headerDataChanged(Qt::Vertical, 0, kStoreCount - 1);
}

void StoreTableModel::change(const Edit& edit, const QString& text) {
    // An empty edit pushes nothing, so no empty step appears in the undo history.
    if (!edit.empty())
        undo_.push(new EditCommand(*this, edit, text));
}

Edit StoreTableModel::apply(const Edit& edit) {
    // The row headers mark the changed stores: repainted only where that flips (a
    // headerDataChanged would lay the whole view out again).
    std::vector<std::pair<int, bool>> marks;
    // Each touched store's changed mark as it was before the edit; cells outside the store range
    // are left out.
    for (const tablesession::CellId& cell : edit.cells)
        if (store::isStoreNumber(cell.store))
            marks.emplace_back(cell.store, document_.storeChanged(cell.store));
    Edit undo = document_.apply(edit);
    // An edit that changes nothing returns at once, with no repaint and no signals.
    if (undo.empty())
        return undo;
    // The box around the cells that really changed, taken from the inverse edit: cells (3, 1) and
    // (5, 4) repaint stores 3 to 5, slots 1 to 4.
    int top = kStoreCount, bottom = -1, left = kSlotsPerStore, right = -1;
    for (const tablesession::CellId& cell : undo.cells) {
        top = std::min(top, cell.store), bottom = std::max(bottom, cell.store);
        left = std::min(left, cell.slot), right = std::max(right, cell.slot);
    }
    const int matchingBefore = found_.matchingSlots;
    findMatches();
    // While a find is active, or when the match count moved, any cell's match mark may have
    // changed, so the whole table is repainted; otherwise only the box.
    if (matchingBefore != found_.matchingSlots || !find_.empty())
        emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
    else
        emit dataChanged(index(top, left), index(bottom, right));
    for (const auto& [store, wasChanged] : marks)
        if (document_.storeChanged(store) != wasChanged)
            emit storeMarkChanged(store);
    emit changesCounted();
    return undo;
}

void StoreTableModel::documentChanged() {
    findMatches();
    showAll();
    emit changesCounted();
}

void StoreTableModel::setFind(const QString& text, bool storesNamed) {
    find_ = text.toStdString();
    storesNamed_ = storesNamed;
    findMatches();
    emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
}

void StoreTableModel::setIdsOnly(bool idsOnly) {
    idsOnly_ = idsOnly;
    emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
}

void StoreTableModel::findMatches() {
    // The find runs over the table as shown, edits included.
    found_ = tablesession::findIn(document_.shown(), find_, storesNamed_);
}

EditCommand::EditCommand(StoreTableModel& model, Edit edit, const QString& text)
    : QUndoCommand(text), model_(model), redo_(std::move(edit)) {}

void EditCommand::redo() {
    // Each pass stores the inverse that apply returns, so after redo, undo_ reverts it, and after
    // undo, redo_ reapplies it.
    undo_ = model_.apply(redo_);
}

void EditCommand::undo() {
    redo_ = model_.apply(undo_);
}

} // namespace tablewindow
