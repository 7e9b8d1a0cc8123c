/*
 * Paints and edits a cell's item. initStyleOption asks the model once for the cell's state bits
 * and turns them into bold, italics, underline, a faint highlight background and a text colour
 * adjusted for contrast, then elides the item's name while keeping its id, caching each elided
 * text in elided_. createEditor builds an ItemEditor whose entered signal either reports
 * problemOf's reason and leaves the field open, or commits and closes it. setModelData writes only
 * an id that itemOf accepts.
 */
#include "table/ItemDelegate.h"

#include "table/StoreTableModel.h"
#include "table/session/Items.h"
#include "text/TableText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace tablewindow {

// The id that tablesession::itemFor finds for the text, as an int; a text that yields no id gives
// nothing.
std::optional<int> ItemDelegate::itemOf(const QString& typed) {
    const auto id = tablesession::itemFor(typed.toStdString()).id;
    return id ? std::optional<int>(*id) : std::nullopt;
}

// Only a combo box has text to judge: any other widget gives an empty reason, which createEditor
// takes as naming an item.
QString ItemDelegate::problemOf(QWidget* editor) {
    const auto* list = qobject_cast<QComboBox*>(editor);
    if (!list)
        return {};
    return QString::fromStdString(tablesession::itemFor(list->currentText().toStdString()).problem);
}

ItemEditor::ItemEditor(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("itemEditor"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
    // Entry i holds item i, so a combo index equals an item id, which setEditorData relies on when
    // it selects the cell's id.
    for (int id = 0; id <= text::kLastItemId; ++id)
        addItem(StoreTableModel::itemText(std::uint8_t(id)), id);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setFilterMode(Qt::MatchContains);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Filtering both the popup and the line edit catches Enter wherever the focus is, so that one
    // key commits.
    completer()->popup()->installEventFilter(this);
    lineEdit()->installEventFilter(this);
    setAccessibleName(tr("Item"));
}

bool ItemEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QAbstractItemView* list = completer()->popup();
            // Enter in the popup on a highlighted entry first copies that entry's text into the
            // field, so the name chosen is committed rather than the text partly typed.
            if (watched == list && list->currentIndex().isValid())
                lineEdit()->setText(list->currentIndex().data().toString());
            if (list->isVisible())
                list->hide();
            emit entered();
            // Returning true consumes the key, so neither the combo nor the view also acts on
            // Enter.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

namespace {

// Relative luminance, from 0 for black to 1 for white: each channel is linearised, then weighted
// most toward green.
double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

} // namespace

double ItemDelegate::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21; two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ItemDelegate::readableOn(const QColor& colour, std::initializer_list<QColor> backgrounds) {
    const auto least = [&](const QColor& c) {
        // 21 is the highest ratio contrast can return, so any real contrast lowers it.
        double lowest = 21;
        for (const QColor& background : backgrounds)
            lowest = std::min(lowest, contrast(c, background));
        return lowest;
    };
    double darkness = 0;
    for (const QColor& background : backgrounds)
        darkness += luminance(background) < 0.5 ? 1 : -1;
    // Mixed toward white on dark backgrounds, black on light ones, a tenth at a
    // time; the other way when that way never reads.
    QColor best = colour;
    for (const QColor& toward : {darkness >= 0 ? QColor(Qt::white) : QColor(Qt::black),
                                 darkness >= 0 ? QColor(Qt::black) : QColor(Qt::white)}) {
        for (int step = 0; step <= 10; ++step) {
            // Step 0 keeps the colour unchanged and step 10 is pure white or black; step 3 keeps
            // 70% of the colour and takes 30% of the target.
            const double keep = 1.0 - step / 10.0;
            const QColor mixed =
                QColor::fromRgbF(float(colour.redF() * keep + toward.redF() * (1 - keep)),
                                 float(colour.greenF() * keep + toward.greenF() * (1 - keep)),
                                 float(colour.blueF() * keep + toward.blueF() * (1 - keep)));
            if (least(mixed) >= kLeastContrast)
                return mixed;
            // When no mix in either direction reaches kLeastContrast, best ends as the mix whose
            // worst contrast was highest.
            if (least(mixed) > least(best))
                best = mixed;
        }
    }
    return best;
}

QColor ItemDelegate::changedColour(const QPalette& palette) {
    return readableOn(palette.color(QPalette::Link),
                      {palette.color(QPalette::Base), palette.color(QPalette::AlternateBase)});
}

QColor ItemDelegate::changedSelectedColour(const QPalette& palette) {
    return readableOn(palette.color(QPalette::Link), {palette.color(QPalette::Highlight)});
}

QString ItemDelegate::elidedItem(const QStyleOptionViewItem& option, const QString& text,
                                 const QString& id) {
    const QFontMetrics metrics(option.font);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // The style takes its text margin off each side of the cell, and once more where
    // it lays the text out.
    const int margin =
        4 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1);
    // A focus-frame margin of 2 takes 4 × (2 + 1) = 12 pixels off the cell's width.
    const int room = option.rect.width() - margin;
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    // Only the name before the id is elided: the id's width is reserved first, and room narrower
    // than the id leaves the name zero width.
    const int nameRoom = std::max(room - metrics.horizontalAdvance(id), 0);
    return metrics.elidedText(text.chopped(id.size()), Qt::ElideRight, nameRoom) + id;
}

QWidget* ItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {
    auto* editor = new ItemEditor(parent);
    auto* self = const_cast<ItemDelegate*>(this); // the signals of a const delegate
    connect(editor, &ItemEditor::entered, self, [self, editor] {
        // A non-empty reason goes out through problem, and nothing is committed.
        if (const QString why = problemOf(editor); !why.isEmpty()) {
            emit self->problem(why);
            return; // the field stays open
        }
        emit self->commitData(editor);
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    return editor;
}

void ItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* list = static_cast<QComboBox*>(editor);
    const int id = index.data(StoreTableModel::ItemIdRole).toInt();
    // The index is the id itself; selecting the whole text lets typing replace the name at once.
    list->setCurrentIndex(id);
    list->lineEdit()->selectAll();
}

void ItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    const auto* list = static_cast<QComboBox*>(editor);
    // The text is judged again here: one naming no item leaves the model unchanged and emits why.
    if (const auto id = itemOf(list->currentText()))
        model->setData(index, *id, Qt::EditRole);
    else
        emit problem(problemOf(editor));
}

void ItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QPalette& palette = option->palette;
    // One question of the model for all the marks: a cell is painted often.
    const int state = index.data(StoreTableModel::StateRole).toInt();
    if (state & StoreTableModel::Changed) {
        option->font.setBold(true);
        // Both the text and the selected text get adjusted colours, so a changed cell reads
        // whether it is selected or not.
        option->palette.setColor(QPalette::Text, changedColour(palette));
        option->palette.setColor(QPalette::HighlightedText, changedSelectedColour(palette));
    }
    if (state & StoreTableModel::Conflict)
        option->font.setItalic(true);
    // A name too long for the column is elided, its id kept; worked out once for
    // each item, font and width.
    const int id = index.data(StoreTableModel::ItemIdRole).toInt();
    const QString idText = QStringLiteral(" (%1)").arg(id);
    // Only a text ending in the id's suffix is elided; an ids-only text such as "80" has no suffix
    // and is left as it is.
    if (option->text.endsWith(idText)) {
        // Id in the low 8 bits, bold in bit 8, italics in bit 9, the width from bit 10, a negative
        // width taken as 0; id 80, bold and 120 pixels wide gives 80 + 256 + 122880 = 123216.
        const quint64 key = quint64(id) | quint64(option->font.bold()) << 8 |
                            quint64(option->font.italic()) << 9 |
                            quint64(std::max(option->rect.width(), 0)) << 10;
        auto known = elided_.constFind(key);
        if (known == elided_.constEnd())
            known = elided_.insert(key, elidedItem(*option, option->text, idText));
        option->text = *known;
    }
    if (state & StoreTableModel::DiffersFromClean)
        option->font.setUnderline(true);
    if (state & StoreTableModel::Matches) {
        QColor faint = palette.color(QPalette::Highlight);
        // An alpha of 90 out of 255 lets the cell's text show through the highlight.
        faint.setAlpha(90);
        option->backgroundBrush = faint;
    }
}

} // namespace tablewindow
