#include "ItemDelegate.h"

#include "StoreTableModel.h"
#include "TableText.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPainter>

std::optional<int> ItemDelegate::itemOf(const QString& typed) {
    const QString text = typed.trimmed();
    if (const auto id = text::parseItemId(text.toStdString()))
        return *id <= text::kLastItemId ? std::optional<int>(*id) : std::nullopt;
    for (int id = 0; id <= text::kLastItemId; ++id)
        if (StoreTableModel::itemText(std::uint8_t(id)).compare(text, Qt::CaseInsensitive) == 0)
            return id;
    for (int id = 0; id <= text::kLastItemId; ++id)
        if (QString::fromStdString(text::itemName(std::uint8_t(id)))
                .compare(text, Qt::CaseInsensitive) == 0)
            return id;
    return std::nullopt;
}

QWidget* ItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("itemEditor"));
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMaxVisibleItems(20);
    for (int id = 0; id <= text::kLastItemId; ++id)
        list->addItem(StoreTableModel::itemText(std::uint8_t(id)), id);
    list->completer()->setCompletionMode(QCompleter::PopupCompletion);
    list->completer()->setFilterMode(Qt::MatchContains);
    list->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    list->setAccessibleName(tr("Item"));
    return list;
}

void ItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* list = static_cast<QComboBox*>(editor);
    const int id = index.data(StoreTableModel::ItemIdRole).toInt();
    list->setCurrentIndex(id);
    list->lineEdit()->selectAll();
}

void ItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    const auto* list = static_cast<QComboBox*>(editor);
    if (const auto id = itemOf(list->currentText()))
        model->setData(index, *id, Qt::EditRole);
}

void ItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QPalette& palette = option->palette;
    if (index.data(StoreTableModel::ChangedRole).toBool()) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, palette.color(QPalette::Link));
    }
    if (index.data(StoreTableModel::DiffersFromCleanRole).toBool())
        option->font.setUnderline(true);
    if (index.data(StoreTableModel::MatchRole).toBool()) {
        QColor faint = palette.color(QPalette::Highlight);
        faint.setAlpha(90);
        option->backgroundBrush = faint;
    }
}
