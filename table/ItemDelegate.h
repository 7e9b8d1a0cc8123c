#pragma once
// How a cell shows and edits its item. A narrow column elides the item's name and
// keeps its id ("Goddess rib… (80)"). It shows a changed cell in bold, in the
// palette's link colour made to read on the base, the alternate base and the
// selection alike; a conflict of the last merge in italics too; a cell that differs
// from the compared clean image underlined, and a cell that matches the find on the
// palette's highlight, faintly. It edits a cell in a field that lists
// the 256 items by name, completes as one types, and takes what the document's
// rules take (tablesession::itemFor): Enter commits what names one item, and keeps
// the field open, saying why, on anything else; Escape cancels.

#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QStyledItemDelegate>
#include <initializer_list>
#include <optional>

namespace tablewindow {

// The item editor: an editable list of the 256 items whose completion list takes
// Enter as the field does (the typed text, or the entry chosen in the list), so
// that one Enter commits, whether the list is shown or not.
class ItemEditor : public QComboBox {
    Q_OBJECT

public:
    explicit ItemEditor(QWidget* parent);

signals:
    // Enter or Return: what the field holds is to be committed.
    void entered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class ItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // The item that a typed text names, or nothing.
    static std::optional<int> itemOf(const QString& typed);
    // Why the text of an open item field names no item; empty when it names one.
    static QString problemOf(QWidget* editor);

    // The colour of a changed cell's text: the palette's link colour, made lighter
    // or darker where it would not read on the palette's base and alternate base (a
    // dark palette that keeps the default blue links), to a contrast of at least
    // kLeastContrast with both; and of a selected one, on the highlight.
    static constexpr double kLeastContrast = 3.0;
    static QColor changedColour(const QPalette& palette);
    static QColor changedSelectedColour(const QPalette& palette);
    // The link colour made lighter or darker, a tenth at a time, until it reads on
    // every one of backgrounds.
    static QColor readableOn(const QColor& colour, std::initializer_list<QColor> backgrounds);
    // The contrast ratio of two colours, as WCAG defines it: 1 to 21.
    static double contrast(const QColor& a, const QColor& b);

signals:
    // The field holds what names no item: why, for the status bar.
    void problem(const QString& why) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // text ("Goddess ribbon (80)") as a cell of option's width and font shows it: its
    // name elided where it does not fit, its id whole.
    static QString elidedItem(const QStyleOptionViewItem& option, const QString& text,
                              const QString& id);
    mutable QHash<quint64, QString> elided_; // by id, font and width
};

} // namespace tablewindow
