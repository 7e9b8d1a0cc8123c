#include "StoreTableModel.h"

#include "StoreCatalog.h"
#include "TableText.h"

#include <QFont>
#include <QUndoStack>

using store::kFirstSlot;
using store::kSlotsPerStore;
using store::kStoreCount;

namespace {

std::size_t at(int index) {
    return std::size_t(index);
}

} // namespace

StoreTableModel::StoreTableModel(QUndoStack& undo, QObject* parent)
    : QAbstractTableModel(parent), undo_(undo) {}

int StoreTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStoreCount;
}

int StoreTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSlotsPerStore;
}

QString StoreTableModel::itemText(std::uint8_t id) {
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(text::itemName(id))).arg(id);
}

QString StoreTableModel::storeText(int store) {
    return QStringLiteral("%1 %2").arg(store).arg(QString::fromUtf8(
        catalog::kStoreNames[at(store)].data(), qsizetype(catalog::kStoreNames[at(store)].size())));
}

bool StoreTableModel::isChanged(int store, int slot) const {
    return table_[at(store)][at(slot - kFirstSlot)] != read_[at(store)][at(slot - kFirstSlot)];
}

int StoreTableModel::changedStores() const {
    int changed = 0;
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
        changed += table_[at(s)] != read_[at(s)];
    return changed;
}

QVariant StoreTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int store = index.row(), slot = index.column() + kFirstSlot;
    const std::uint8_t id = table_[at(store)][at(index.column())];
    const std::uint8_t was = read_[at(store)][at(index.column())];
    const bool changed = id != was;
    const bool differsFromClean = clean_ && (*clean_)[at(store)][at(index.column())] != id;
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
            tips << tr("clean image: %1").arg(itemText((*clean_)[at(store)][at(index.column())]));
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
    if (!index.isValid() || role != Qt::EditRole || !isNumber || id < 0 || id > text::kLastItemId)
        return false;
    change({{index.row(), index.column() + kFirstSlot, 0, std::uint8_t(id)}},
           tr("Set %1, slot %2").arg(storeText(index.row())).arg(index.column() + kFirstSlot));
    return true;
}

void StoreTableModel::load(const store::Table& table) {
    beginResetModel();
    table_ = read_ = table;
    findMatches();
    endResetModel();
    undo_.clear();
    emit changesCounted();
}

void StoreTableModel::markSaved() {
    read_ = table_;
    emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
    undo_.setClean();
    emit changesCounted();
}

void StoreTableModel::change(std::vector<CellChange> changes, const QString& text) {
    std::erase_if(changes, [this](CellChange& cell) {
        cell.from = table_[at(cell.store)][at(cell.slot - kFirstSlot)];
        return cell.from == cell.to;
    });
    if (!changes.empty())
        undo_.push(new CellsCommand(*this, std::move(changes), text));
}

void StoreTableModel::changeTo(const store::Table& target, int first, int last,
                               const QString& text) {
    std::vector<CellChange> changes;
    for (int s = first; s <= last; ++s)
        for (int slot = kFirstSlot; slot <= store::kLastSlot; ++slot)
            changes.push_back({s, slot, 0, target[at(s)][at(slot - kFirstSlot)]});
    change(std::move(changes), text);
}

void StoreTableModel::apply(const std::vector<CellChange>& changes, bool undoing) {
    int top = kStoreCount, bottom = -1, left = kSlotsPerStore, right = -1;
    for (const CellChange& cell : changes) {
        table_[at(cell.store)][at(cell.slot - kFirstSlot)] = undoing ? cell.from : cell.to;
        top = std::min(top, cell.store), bottom = std::max(bottom, cell.store);
        left = std::min(left, cell.slot - kFirstSlot),
        right = std::max(right, cell.slot - kFirstSlot);
    }
    if (bottom < 0)
        return;
    const int matchingBefore = matchingSlots_;
    findMatches();
    if (matchingBefore != matchingSlots_ || !find_.isEmpty())
        emit dataChanged(index(0, 0), index(kStoreCount - 1, kSlotsPerStore - 1));
    else
        emit dataChanged(index(top, left), index(bottom, right));
    emit changesCounted();
}

void StoreTableModel::setClean(std::optional<store::Table> clean) {
    clean_ = std::move(clean);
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
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s) {
        const bool storeNamed = QString::fromUtf8(catalog::kStoreNames[at(s)].data(),
                                                  qsizetype(catalog::kStoreNames[at(s)].size()))
                                    .contains(find_, Qt::CaseInsensitive);
        for (int k = 0; k < kSlotsPerStore; ++k) {
            matches_[at(s)][at(k)] = storeNamed || items[table_[at(s)][at(k)]];
            matchingSlots_ += matches_[at(s)][at(k)];
        }
    }
}

CellsCommand::CellsCommand(StoreTableModel& model, std::vector<CellChange> changes,
                           const QString& text)
    : QUndoCommand(text), model_(model), changes_(std::move(changes)) {}

void CellsCommand::redo() {
    model_.apply(changes_, false);
}

void CellsCommand::undo() {
    model_.apply(changes_, true);
}
