#include "StoreTableModel.h"

#include "Items.h"
#include "StoreCatalog.h"
#include "TableText.h"

#include <QFont>
#include <QUndoStack>

using store::kFirstSlot;
using store::kSlotsPerStore;
using store::kStoreCount;
using tablesession::Edit;

namespace {

std::size_t at(int index) {
    return std::size_t(index);
}

} // namespace

StoreTableModel::StoreTableModel(tablesession::TableDocument& document, QUndoStack& undo,
                                 QObject* parent)
    : QAbstractTableModel(parent), document_(document), undo_(undo) {}

int StoreTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStoreCount;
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
    return index(store, slot - kFirstSlot);
}

QVariant StoreTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int store = index.row(), slot = index.column() + kFirstSlot;
    const std::uint8_t id = document_.shownId(store, slot);
    const std::uint8_t was = document_.readId(store, slot);
    const bool changed = id != was;
    const bool differsFromClean = document_.differsFromClean(store, slot);
    switch (role) {
    case Qt::DisplayRole:
        return itemText(id);
    case Qt::EditRole:
    case ItemIdRole:
        return int(id);
    case Qt::ToolTipRole: {
        QStringList tips;
        if (changed)
            tips << tr("was: %1").arg(itemText(was));
        if (differsFromClean)
            tips << tr("clean image: %1")
                        .arg(itemText((*document_.clean())[at(store)][at(index.column())]));
        return tips.isEmpty() ? QVariant() : QVariant(tips.join(QLatin1Char('\n')));
    }
    case Qt::AccessibleTextRole:
        return tr("store %1, slot %2: %3").arg(storeText(store)).arg(slot).arg(itemText(id));
    case Qt::AccessibleDescriptionRole: {
        QStringList states;
        if (changed)
            states << tr("changed, was %1").arg(itemText(was));
        if (differsFromClean)
            states << tr("differs from the clean image");
        if (matches_[at(store)][at(index.column())])
            states << tr("matches the find");
        return states.join(QStringLiteral("; "));
    }
    case ChangedRole:
        return changed;
    case DiffersFromCleanRole:
        return differsFromClean;
    case MatchRole:
        return matches_[at(store)][at(index.column())];
    default:
        return {};
    }
}

QVariant StoreTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return tr("Slot %1").arg(section + kFirstSlot);
    return storeText(section);
}

Qt::ItemFlags StoreTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool StoreTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    bool isNumber = false;
    const int id = value.toInt(&isNumber);
    if (!index.isValid() || role != Qt::EditRole || !isNumber || id < 0 || id > text::kLastItemId ||
        !document_.isOpen())
        return false;
    const int slot = index.column() + kFirstSlot;
    change(document_.editOf({{index.row(), slot, std::uint8_t(id)}}),
           tr("Set %1, slot %2").arg(storeText(index.row())).arg(slot));
    return true;
}

void StoreTableModel::reset() {
    beginResetModel();
    findMatches();
    endResetModel();
    undo_.clear();
    emit changesCounted();
}

void StoreTableModel::markSaved() {
    document_.saved();
    emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
    emit changesCounted();
}

void StoreTableModel::change(const Edit& edit, const QString& text) {
    if (!edit.empty())
        undo_.push(new EditCommand(*this, edit, text));
}

Edit StoreTableModel::apply(const Edit& edit) {
    Edit undo = document_.apply(edit);
    if (undo.empty())
        return undo;
    int top = kStoreCount, bottom = -1, left = kSlotsPerStore, right = -1;
    for (const tablesession::CellId& cell : undo.cells) {
        top = std::min(top, cell.store), bottom = std::max(bottom, cell.store);
        left = std::min(left, cell.slot - kFirstSlot);
        right = std::max(right, cell.slot - kFirstSlot);
    }
    const int matchingBefore = matchingSlots_;
    findMatches();
    if (matchingBefore != matchingSlots_ || !find_.isEmpty())
        emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
    else
        emit dataChanged(index(top, left), index(bottom, right));
    emit changesCounted();
    return undo;
}

void StoreTableModel::cleanChanged() {
    emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
}

void StoreTableModel::setFind(const QString& text) {
    find_ = text.trimmed();
    findMatches();
    emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
}

bool StoreTableModel::storeMatches(int store) const {
    for (bool match : matches_[at(store)])
        if (match)
            return true;
    return false;
}

int StoreTableModel::matchingStores() const {
    int stores = 0;
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
        stores += storeMatches(s);
    return stores;
}

// An item's id (88, 0x58, $58), any part of an item's name or of a store's name, in
// any case: the cells of those items, and every cell of those stores.
void StoreTableModel::findMatches() {
    matches_ = {};
    matchingSlots_ = 0;
    if (find_.isEmpty())
        return;
    const std::string wanted = find_.toStdString();
    std::array<bool, 256> items{};
    if (const auto id = text::parseItemId(wanted); id && *id <= text::kLastItemId)
        items[at(*id)] = true;
    for (std::uint8_t id : text::itemsNamed(wanted))
        items[id] = true;
    const store::Table& table = document_.shown();
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s) {
        const bool storeNamed = QString::fromUtf8(catalog::kStoreNames[at(s)].data(),
                                                  qsizetype(catalog::kStoreNames[at(s)].size()))
                                    .contains(find_, Qt::CaseInsensitive);
        for (int k = 0; k < kSlotsPerStore; ++k) {
            matches_[at(s)][at(k)] = storeNamed || items[table[at(s)][at(k)]];
            matchingSlots_ += matches_[at(s)][at(k)];
        }
    }
}

EditCommand::EditCommand(StoreTableModel& model, Edit edit, const QString& text)
    : QUndoCommand(text), model_(model), redo_(std::move(edit)) {}

void EditCommand::redo() {
    undo_ = model_.apply(redo_);
}

void EditCommand::undo() {
    redo_ = model_.apply(undo_);
}
