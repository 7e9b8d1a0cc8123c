#include "common/Modals.h"

#include "common/ProgramInfo.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace common {

namespace {

// A box wraps its text at blanks, and after the slashes and hyphens of a path; a
// run longer than the widest box would make it wider than the screen. Such a run is
// broken by a visible line break where the line is full, never by an invisible
// character that a copy of the text would carry into the name.
bool breaksAfter(QChar c) {
    return c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('-');
}

// Lays the text out as a box of widest pixels does, greedily, and breaks a line
// that would run past it and holds no place to wrap.
QString breakableText(const QString& text, const QFontMetrics& metrics, int widest) {
    QString shown;
    shown.reserve(text.size() + text.size() / 32);
    int line = 0;      // the width of the line laid out so far
    int sinceWrap = 0; // of it, the width after its last place to wrap
    bool canWrap = false;
    for (const QChar c : text) {
        const int advance = c.isLowSurrogate() ? 0 : metrics.horizontalAdvance(c);
        if (line + advance > widest && !c.isLowSurrogate() && !c.isSpace()) {
            if (canWrap) { // the box wraps at the last place it can
                line = sinceWrap;
            } else {
                shown += QLatin1Char('\n');
                line = sinceWrap = 0;
            }
            canWrap = false;
        }
        shown += c;
        if (c == QLatin1Char('\n')) {
            line = sinceWrap = 0;
            canWrap = false;
            continue;
        }
        line += advance;
        sinceWrap += advance;
        if (breaksAfter(c)) {
            canWrap = true;
            sinceWrap = 0;
        }
    }
    return shown;
}

// A box narrows a long text into a tall column; give a text of many lines the
// screen's width instead, so that it stays within the screen's height too.
constexpr int kWideningLines = 8;
constexpr int kUsualWidth = 500;
constexpr double kWidestShare = 0.85;

// The widest a box's text may be on its screen.
int widestText(const QMessageBox& box) {
    const QScreen* screen = box.screen();
    return screen ? int(screen->availableGeometry().width() * kWidestShare) : kUsualWidth;
}

// The box's text, with its runs too long to wrap broken a character short of the
// widest line, so that the label's own layout never wraps a broken line once more.
void setBreakableText(QMessageBox& box, const QString& text) {
    const QFontMetrics metrics = box.fontMetrics();
    box.setText(breakableText(text, metrics, widestText(box) - metrics.averageCharWidth()));
}

void widenForLongText(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen();
    if (!label || !screen)
        return;
    const int oneLine = label->fontMetrics().horizontalAdvance(box.text());
    const int screenWidth = screen->availableGeometry().width();
    const int usual = std::min(screenWidth / 2, kUsualWidth); // where a box starts to wrap
    if (oneLine <= usual * kWideningLines)
        return;
    label->setMinimumWidth(std::min(widestText(box), oneLine));
}

void showBox(QWidget* parent, const QString& caption, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, caption, QString(), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // a path or a typed text is shown as it is, never as markup
    setBreakableText(box, text);
    widenForLongText(box);
    box.exec();
}

// Runs a file dialog with nameFilter, current chosen at first: the chosen path, or
// nothing when cancelled.
std::optional<QString> chosenFile(QFileDialog& dialog, const QString& nameFilter,
                                  const QString& current) {
    dialog.setNameFilter(nameFilter);
    if (!current.isEmpty())
        dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

DesktopModals::DesktopModals() : caption_(QString::fromLatin1(program::kTitle)) {}

void DesktopModals::message(QWidget* parent, const QString& text) {
    showBox(parent, caption_, QMessageBox::NoIcon, text);
}

void DesktopModals::error(QWidget* parent, const QString& text) {
    showBox(parent, caption_, QMessageBox::Warning, text);
}

bool DesktopModals::offer(QWidget* parent, const QString& text, const QString& action) {
    QMessageBox box(QMessageBox::Warning, caption_, QString(), QMessageBox::Close, parent);
    box.setTextFormat(Qt::PlainText);
    setBreakableText(box, text);
    QPushButton* way = box.addButton(action, QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Close);
    widenForLongText(box);
    box.exec();
    return box.clickedButton() == way;
}

Modals::SaveChoice DesktopModals::askToSave(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption_, QString(),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    setBreakableText(box, text);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}

std::optional<Modals::SavePlace>
DesktopModals::chooseSaveFile(QWidget* parent, const QString& nameFilter, const QString& current) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const std::optional<QString> path = chosenFile(dialog, nameFilter, current);
    if (!path)
        return std::nullopt;
    return SavePlace{*path, dialog.selectedNameFilter()};
}

std::optional<QString> DesktopModals::chooseOpenFile(QWidget* parent, const QString& nameFilter,
                                                     const QString& current) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Shows the filter's description alone; its pattern still filters the files.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    return chosenFile(dialog, nameFilter, current);
}

} // namespace common
