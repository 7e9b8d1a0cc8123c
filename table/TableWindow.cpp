/*
 * Runs the store table's main window: a TableView shows a MatchingStores proxy over
 * StoreTableModel, which in turn wraps the document and the undo stack. Each command first commits
 * any open cell field; commands that replace the image also ask whether to save. File work goes
 * through tablefiles and the document, and edits reach the table as Edit values that
 * model_->change pushes as undo steps. The model's changesCounted and storeMarkChanged signals
 * drive the filter, the modified mark, the status labels and which actions are enabled. View rows
 * are proxy rows, so every command maps them through shown_ to store numbers before it touches the
 * document.
 */
#include "table/TableWindow.h"

#include "common/FileNames.h"
#include "common/Modals.h"
#include "messages/WindowSentences.h"
#include "store/FileError.h"
#include "table/ItemDelegate.h"
#include "table/StoreTableModel.h"
#include "table/TableView.h"
#include "table/session/Clipboard.h"
#include "table/session/Items.h"
#include "table/session/TableFiles.h"
#include "text/TableText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

namespace tablewindow {

using common::Modals;

using store::kSlotsPerStore;
using store::kStoreCount;
using tablesession::ExportFormat;

namespace {

// Used alone while no image is open; otherwise it follows the image's name in the title.
constexpr char kProgramTitle[] = "Quendle store table";
constexpr char kImageFilter[] = "SNES ROM images (*.sfc *.smc *.SFC *.SMC);;All files (*)";
// The filters of Export text, in the order of kTableFormats, then every file; with a
// clean image compared with, in the order of kComparedTableFormats.
constexpr char kTextFilter[] =
    "Store table texts (*.txt);;CSV tables (*.csv);;Assembler source (*.asm);;All files (*)";
// The filter listed when a clean image is being compared with; its order must match
// kComparedTableFormats, because formatOfFilter picks by position.
constexpr char kComparedTextFilter[] =
    "Store table texts (*.txt);;CSV tables (*.csv);;Assembler source (*.asm);;Assembler "
    "source, the stores that differ from the clean image (*.asm);;All files (*)";
// One filter entry covers both texts and patches; applied tells them apart by the file's content,
// not by its extension.
constexpr char kApplyFilter[] = "Texts and patches (*.txt *.csv *.ips *.bps);;All files (*)";
// The filters of Export patch, in the order of kPatchFormats.
constexpr char kPatchFilter[] = "BPS patches (*.bps);;IPS patches (*.ips)";
// rememberRecent cuts the list to this many names, so the recent menu's mnemonics run from 1 to 8.
constexpr int kMostRecentFiles = 8;
// Settings keys for the window's geometry, the recent files and the ids-only mode.
constexpr char kGeometryKey[] = "geometry";
constexpr char kRecentKey[] = "recentFiles";
constexpr char kIdsOnlyKey[] = "idsOnly";
// The height of a window that has no saved geometry, capped by kScreenShare of the screen.
constexpr int kDefaultHeight = 700;
constexpr int kRowPadding = 6; // pixels above and below a row's text
// How much of an item's name a column shows before its id, and of a store's name
// its row header shows, in characters of the view's font: narrow enough that the
// seven slots and the headers fit a window on a 1280-pixel screen.
constexpr int kNameCharacters = 11;
// The row header shows this many average characters of a store's name, plus its number and mark.
constexpr int kStoreHeaderCharacters = 18;
constexpr double kScreenShare = 0.9; // of the screen, the most a new window takes

// A label of the status bar that gives way to the message: when the bar is too
// narrow, it elides its text (whole in its tooltip) before the message is cut.
class YieldingLabel : public QLabel {
public:
    // A Preferred policy, together with the small minimumSizeHint below, lets the status bar
    // shrink this label below its text width.
    explicit YieldingLabel(QWidget* parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setFullText(const QString& text) {
        // Skips an unchanged text, so neither the label nor its tooltip is reset for nothing.
        if (text == this->text())
            return;
        setText(text);
        setToolTip(text);
    }
    QSize minimumSizeHint() const override {
        // Only three average characters wide at minimum, so the label gives up its room before the
        // message label is cut.
        return {fontMetrics().averageCharWidth() * 3, QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // Draws the text elided to whatever width the label has; the whole text stays in the
        // tooltip.
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

// What this window tells its user to do after a refused save.
const messages::Remedies kTableRemedies = {
    "File > Reload keeping my edits reads it again and keeps your edits over it; File > Reload "
    "reads it again without them.",
    "File > Reload keeping my edits reads it again and keeps your edits over it; File > Reload "
    "reads it again without them.",
    "Your edits are still unsaved."};

// The format that the filter chosen in a dialog of filters (as listed, ";;" between
// them) offers: the formats' filters come first, in their order; any other is the
// first format's.
template <std::size_t N>
ExportFormat formatOfFilter(const char* filters, const QString& chosen,
                            const ExportFormat (&formats)[N]) {
    // In kTextFilter, "CSV tables (*.csv)" is at index 1 and gives formats[1]; a filter not found,
    // or one at index N or beyond, falls back to formats[0].
    const QStringList listed = QString::fromLatin1(filters).split(QStringLiteral(";;"));
    const auto found = listed.indexOf(chosen);
    return found >= 0 && std::size_t(found) < N ? formats[found] : formats[0];
}

// "1 slot", "2 slots".
QString counted(qsizetype count, const char* one, const char* many) {
    // A count of 1 gives "1 slot", 3 gives "3 slots", and 0 gives "0 slots".
    return count == 1 ? QStringLiteral("1 %1").arg(QLatin1String(one))
                      : QStringLiteral("%1 %2").arg(count).arg(QLatin1String(many));
}

// Shows only the stores with a match of the find, when asked to.
class MatchingStores : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setOnlyMatches(bool only) {
        // Turning the filter on or off always refilters.
        only_ = only;
        invalidateRowsFilter();
    }
    // refilter does work only while filtering is on, so calling it after each change costs nothing
    // otherwise.
    void refilter() {
        if (only_)
            invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        // A proxy row is kept by its source row, which is its store number; the test reads the
        // model's current find, so setFind must run before this refilters.
        return !only_ || static_cast<const StoreTableModel*>(sourceModel())->storeMatches(row);
    }

private:
    bool only_ = false;
};

} // namespace

// Built in layers: the model over document_ and undo_, the proxy over the model, and the view over
// the proxy.
TableWindow::TableWindow(Modals& modals, store::FileOps& files, QWidget* parent)
    : QMainWindow(parent), modals_(modals), files_(files), drops_(files) {
    setObjectName(QStringLiteral("tableWindow"));
    model_ = new StoreTableModel(document_, undo_, this);
    shown_ = new MatchingStores(this);
    shown_->setSourceModel(model_);

    view_ = new TableView(this);
    view_->setObjectName(QStringLiteral("storeTable"));
    view_->setAccessibleName(tr("Store table"));
    view_->setModel(shown_);
    // The delegate must be an ItemDelegate, because connectHandlers casts the view's delegate to
    // one to connect its problem signal.
    view_->setItemDelegate(new ItemDelegate(view_));
    // Editing opens on F2, on a typed key or on a double click; Enter is handled by TableView
    // itself.
    view_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::DoubleClicked);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setAlternatingRowColors(true);
    view_->setWordWrap(false);
    // Every name whole: the columns as wide as the longest item name, scrolled when
    // the window is narrower. Set once, so that an edit does not measure the table.
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Every row has the same fixed height, the font height plus kRowPadding.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + kRowPadding);
    view_->setCornerButtonEnabled(false);
    setCentralWidget(view_);

    // The actions and the find bar must exist before connectHandlers connects them; the Find
    // action's lambda uses findField_ only when it is triggered, after createFindBar.
    createActions();
    createFindBar();
    // The message (what a command did) takes the room it needs; the current cell,
    // the find's count, the changes and the layout give way to it.
    messageLabel_ = new QLabel(this);
    messageLabel_->setObjectName(QStringLiteral("message"));
    cellLabel_ = new YieldingLabel(this);
    findLabel_ = new YieldingLabel(this);
    changesLabel_ = new YieldingLabel(this);
    layoutLabel_ = new YieldingLabel(this);
    // The message takes no stretch and the cell label takes the rest; the find, changes and layout
    // labels sit permanently at the right.
    statusBar()->addWidget(messageLabel_);
    statusBar()->addWidget(cellLabel_, 1);
    statusBar()->addPermanentWidget(findLabel_);
    statusBar()->addPermanentWidget(changesLabel_);
    statusBar()->addPermanentWidget(layoutLabel_);
    connectHandlers();
    // Only the window takes drops; the view and its viewport refuse them, so a dropped file
    // reaches dropEvent.
    setAcceptDrops(true);
    view_->setAcceptDrops(false);
    view_->viewport()->setAcceptDrops(false);

    QSettings settings;
    // The ids-only mode is set before fitColumns, because the column widths depend on it. Checking
    // the action may emit toggled, which reapplies the same value.
    model_->setIdsOnly(settings.value(kIdsOnlyKey, false).toBool());
    idsOnlyAction_->setChecked(model_->idsOnly());
    fitColumns();
    // restoreGeometry fails when no geometry has been saved, and the window is then sized to fit.
    if (!restoreGeometry(settings.value(kGeometryKey).toByteArray())) {
        // Wide enough for the row headers and the seven slots, as the screen allows.
        const QSize room = screen()->availableGeometry().size() * kScreenShare;
        // The row headers, the seven columns, a vertical scroll bar and the frames on both sides,
        // measured after fitColumns has set the widths.
        const int wanted = view_->verticalHeader()->width() + view_->horizontalHeader()->length() +
                           view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                           2 * view_->frameWidth() +
                           2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        resize(std::min(wanted, room.width()), std::min(kDefaultHeight, room.height()));
    }
    // With no document open yet, these show the bare title, "No image open" and most file actions
    // disabled.
    fillRecentMenu();
    updateTitle();
    updateStatus();
    updateActions();
}

TableWindow::~TableWindow() = default;

// Each slot column wide enough for an item's id and the start of its name (or its
// id alone), whatever the table holds, at the view's font; a longer name is elided
// and shown whole in the tooltip and the status bar. Set once a mode, so that an
// edit does not measure the table.
void TableWindow::fitColumns() {
    // Measured in bold, the widest way a cell or header is drawn, so a bold row is not cut.
    QFont bold = view_->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int margin = 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) +
                       metrics.averageCharWidth() * 2;
    // In ids-only mode a column fits "255", the widest id; otherwise it fits kNameCharacters
    // average characters plus " (255)". Both add the margin.
    const int width = model_->idsOnly()
                          ? metrics.horizontalAdvance(QStringLiteral("255")) + margin
                          : metrics.averageCharWidth() * kNameCharacters +
                                metrics.horizontalAdvance(QStringLiteral(" (255)")) + margin;
    for (int column = 0; column < kSlotsPerStore; ++column)
        view_->setColumnWidth(column, width);
    // The row headers: the store's number, its mark and the start of its name.
    view_->verticalHeader()->setFixedWidth(metrics.averageCharWidth() * kStoreHeaderCharacters +
                                           metrics.horizontalAdvance(QStringLiteral("* 64 ")) +
                                           margin);
}

void TableWindow::createActions() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open..."), this, &TableWindow::chooseAndOpen);
    open->setShortcut(QKeySequence::Open);
    recentMenu_ = file->addMenu(tr("Open &Recent"));
    reloadAction_ = file->addAction(tr("Re&load"), this, &TableWindow::reload);
    reloadAction_->setShortcut(QKeySequence(Qt::Key_F5));
    reloadKeepingAction_ =
        file->addAction(tr("Reload &keeping my edits"), this, &TableWindow::reloadKeepingEdits);
    reloadKeepingAction_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    saveAction_ = file->addAction(tr("&Save"), this, [this] { save(); });
    saveAction_->setShortcut(QKeySequence::Save);
    file->addSeparator();
    compareAction_ = file->addAction(tr("&Compare with..."), this, &TableWindow::chooseAndCompare);
    exportPatchAction_ =
        file->addAction(tr("Export &patch..."), this, &TableWindow::chooseAndExportPatch);
    exportTextAction_ =
        file->addAction(tr("Export &text..."), this, &TableWindow::chooseAndExportText);
    applyAction_ =
        file->addAction(tr("&Apply text or patch..."), this, &TableWindow::chooseAndApply);
    file->addSeparator();
    // Quit goes through close, so closeEvent's commit and save checks apply to it too.
    QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    // QUndoStack's own actions enable themselves and take the name of the step they undo or redo.
    QAction* undo = undo_.createUndoAction(this, tr("&Undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = undo_.createRedoAction(this, tr("&Redo"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    QAction* copy = edit->addAction(tr("&Copy"), this, &TableWindow::copy);
    copy->setShortcut(QKeySequence::Copy);
    QAction* paste = edit->addAction(tr("&Paste"), this, &TableWindow::paste);
    paste->setShortcut(QKeySequence::Paste);
    QAction* remove = edit->addAction(tr("&Delete"), this, &TableWindow::deleteCells);
    remove->setShortcut(QKeySequence::Delete);
    edit->addSeparator();
    revertStoreAction_ = edit->addAction(tr("Revert &store"), this, &TableWindow::revertStore);
    revertAllAction_ = edit->addAction(tr("Revert &all"), this, &TableWindow::revertAll);
    edit->addSeparator();
    QAction* find = edit->addAction(tr("&Find"), this, [this] {
        findField_->setFocus(Qt::ShortcutFocusReason);
        findField_->selectAll();
    });
    find->setShortcut(QKeySequence::Find);
    QAction* findNext = edit->addAction(tr("Find ne&xt"), this, [this] { goToMatch(false); });
    findNext->setShortcut(QKeySequence(Qt::Key_F3));
    QAction* findPrevious =
        edit->addAction(tr("Find pre&vious"), this, [this] { goToMatch(true); });
    findPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    edit->addSeparator();
    QAction* nextChange = edit->addAction(tr("&Next change"), this, [this] { goToChange(false); });
    nextChange->setShortcut(QKeySequence(Qt::Key_F8));
    QAction* previousChange =
        edit->addAction(tr("Pre&vious change"), this, [this] { goToChange(true); });
    previousChange->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    idsOnlyAction_ = view->addAction(tr("&Ids only"));
    idsOnlyAction_->setCheckable(true);
    idsOnlyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // Switching the mode redisplays the cells, refits the columns once and remembers the choice.
    connect(idsOnlyAction_, &QAction::toggled, this, [this](bool idsOnly) {
        model_->setIdsOnly(idsOnly);
        fitColumns();
        QSettings().setValue(kIdsOnlyKey, idsOnly);
    });
}

void TableWindow::createFindBar() {
    auto* bar = addToolBar(tr("Find"));
    bar->setObjectName(QStringLiteral("findBar"));
    bar->setMovable(false);
    auto* label = new QLabel(tr("Fi&nd:"), bar);
    findField_ = new QLineEdit(bar);
    findField_->setObjectName(QStringLiteral("findField"));
    findField_->setPlaceholderText(tr("An item's id or part of its name"));
    findField_->setClearButtonEnabled(true);
    findField_->setAccessibleName(tr("Find"));
    // The buddy lets the label's Alt+N mnemonic focus the field.
    label->setBuddy(findField_);
    storesNamed_ = new QCheckBox(tr("&Stores named"), bar);
    storesNamed_->setObjectName(QStringLiteral("storesNamed"));
    storesNamed_->setToolTip(tr("Find the stores whose name holds the text, not items"));
    onlyMatches_ = new QCheckBox(tr("&Only stores with a match"), bar);
    onlyMatches_->setObjectName(QStringLiteral("onlyMatches"));
    bar->addWidget(label);
    bar->addWidget(findField_);
    bar->addWidget(storesNamed_);
    bar->addWidget(onlyMatches_);
    // Lets eventFilter catch Escape in the find field.
    findField_->installEventFilter(this);
}

void TableWindow::connectHandlers() {
    // Repaints only the changed store's strip of the row header; a store filtered out of view maps
    // to an invalid index and is skipped.
    connect(model_, &StoreTableModel::storeMarkChanged, this, [this](int store) {
        const QModelIndex shown = shown_->mapFromSource(model_->index(store, 0));
        QHeaderView* header = view_->verticalHeader();
        if (shown.isValid())
            header->viewport()->update(0, header->sectionViewportPosition(shown.row()),
                                       header->width(), header->sectionSize(shown.row()));
    });
    // After any edit the match filter, the modified mark, the labels and the actions are all
    // brought up to date.
    connect(model_, &StoreTableModel::changesCounted, this, [this] {
        static_cast<MatchingStores*>(shown_)->refilter();
        setWindowModified(document_.hasChanges());
        updateStatus();
        updateActions();
    });
    // A new find text, or a change to Stores named, recomputes the matches first, then refilters
    // and updates the count.
    const auto refind = [this] {
        model_->setFind(findField_->text(), storesNamed_->isChecked());
        static_cast<MatchingStores*>(shown_)->refilter();
        updateStatus();
    };
    connect(findField_, &QLineEdit::textChanged, this, refind);
    connect(storesNamed_, &QCheckBox::toggled, this, refind);
    // Enter finds the next match, the field keeping the keys; with nothing to find it
    // gives them back to the table.
    connect(findField_, &QLineEdit::returnPressed, this, [this] {
        if (findField_->text().trimmed().isEmpty())
            view_->setFocus();
        else
            goToMatch(false);
    });
    // Moving the cursor refreshes only the cell label.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { updateCellStatus(); });
    connect(onlyMatches_, &QCheckBox::toggled, this,
            [this](bool only) { static_cast<MatchingStores*>(shown_)->setOnlyMatches(only); });
    connect(static_cast<ItemDelegate*>(view_->itemDelegate()), &ItemDelegate::problem, this,
            [this](const QString& why) { showMessage(why); });
}

void TableWindow::updateTitle() {
    // "[*]" is where Qt shows the mark that setWindowModified sets.
    setWindowTitle(document_.isOpen() ? QStringLiteral("%1[*] - %2")
                                            .arg(filenames::shownBase(document_.path()),
                                                 QString::fromLatin1(kProgramTitle))
                                      : QString::fromLatin1(kProgramTitle));
}

QString TableWindow::statusText() const {
    // Joins all five labels with " | ", keeping empty ones as empty fields.
    return QStringList{messageLabel_->text(), cellLabel_->text(), findLabel_->text(),
                       changesLabel_->text(), layoutLabel_->text()}
        .join(QStringLiteral(" | "));
}

// What a command did, whole: the other labels give way to it.
void TableWindow::showMessage(const QString& text) {
    // The message label is a plain QLabel, so its text is never elided; the YieldingLabels shrink
    // instead.
    messageLabel_->setText(text);
    messageLabel_->setToolTip(text);
}

void TableWindow::updateCellStatus() {
    // Maps the cursor through the proxy; with no current cell, cellStatus receives an invalid
    // index.
    static_cast<YieldingLabel*>(cellLabel_)
        ->setFullText(model_->cellStatus(shown_->mapToSource(view_->currentIndex())));
}

void TableWindow::updateStatus() {
    auto* layout = static_cast<YieldingLabel*>(layoutLabel_);
    auto* changes = static_cast<YieldingLabel*>(changesLabel_);
    if (!document_.isOpen()) {
        layout->setFullText(tr("No image open"));
        changes->setFullText({});
    } else {
        layout->setFullText(
            QString::fromStdString(tablesession::layoutText(document_.read().layout)));
        // For example "3 stores changed, 1 conflict kept against the file: store 12 slot 3", where
        // store::slotNumber gives the slot's shown number.
        QString changed =
            tr("%1 changed").arg(counted(document_.changedStores(), "store", "stores"));
        const auto conflicts = document_.conflicts();
        if (!conflicts.empty()) {
            QStringList cells;
            for (const auto& [store, slot] : conflicts)
                cells << tr("store %1 slot %2").arg(store).arg(store::slotNumber(slot));
            changed += tr(", %1 kept against the file: %2")
                           .arg(counted(qsizetype(conflicts.size()), "conflict", "conflicts"),
                                cells.join(QStringLiteral(", ")));
        }
        changes->setFullText(changed);
    }
    // The find count is shown only while the find field holds something other than blanks.
    static_cast<YieldingLabel*>(findLabel_)
        ->setFullText(findField_->text().trimmed().isEmpty()
                          ? QString()
                          : QString::fromStdString(tablesession::foundText(model_->found())));
    updateCellStatus();
}

void TableWindow::updateActions() {
    const bool open = document_.isOpen();
    // Save and both reverts need changes; a patch export also needs a clean image to diff against.
    const bool changed = open && document_.hasChanges();
    saveAction_->setEnabled(changed);
    reloadAction_->setEnabled(open);
    reloadKeepingAction_->setEnabled(open);
    compareAction_->setEnabled(open);
    exportTextAction_->setEnabled(open);
    applyAction_->setEnabled(open);
    exportPatchAction_->setEnabled(open && document_.clean());
    revertStoreAction_->setEnabled(changed);
    revertAllAction_->setEnabled(changed);
}

void TableWindow::showError(const store::FileError& error) {
    modals_.error(this, QString::fromStdString(messages::sentenceFor(error, kTableRemedies)));
}

bool TableWindow::fieldCommitted() {
    return view_->commitOpenField();
}

// Returns whether the caller may go on: true with no changes, after a successful save or after
// Discard; false on Cancel or a failed save.
bool TableWindow::maybeSave() {
    if (!document_.hasChanges())
        return true;
    switch (modals_.askToSave(this, tr("The table of %1 has unsaved changes. Save them?")
                                        .arg(filenames::shownBase(document_.path())))) {
    case Modals::SaveChoice::Save:
        return save();
    case Modals::SaveChoice::Discard:
        return true;
    case Modals::SaveChoice::Cancel:
        break;
    }
    return false;
}

// Asked once: before the dialog, not again once a file is chosen.
void TableWindow::chooseAndOpen() {
    // Checked once, before the dialog, so choosing a file opens it directly.
    if (!fieldCommitted() || !maybeSave())
        return;
    if (const auto path = modals_.chooseOpenFile(this, QString::fromLatin1(kImageFilter),
                                                 filenames::shown(document_.path())))
        openPath(filenames::bytesOf(*path));
}

// The entry point for the recent menu and for drops, which have no dialog, so the checks happen
// here.
bool TableWindow::openFile(const std::string& path) {
    if (!fieldCommitted() || !maybeSave())
        return false;
    return openPath(path);
}

bool TableWindow::openPath(const std::string& path) {
    try {
        // The image is read before the document changes, so a failed read leaves the open image as
        // it was.
        const store::ImageTable image = tablefiles::readImage(files_, path);
        document_.open(path, image);
        showImage();
        // Only a successful open joins the recent files.
        rememberRecent(path);
        showMessage(tr("Opened %1").arg(filenames::shownBase(path)));
        return true;
    } catch (const store::FileError& error) {
        showError(error);
        return false;
    }
}

// The document holds an image read anew: the table shown from scratch, a history of
// its own.
void TableWindow::showImage() {
    // Resetting the model also empties the undo stack, so the new image starts with a history of
    // its own.
    model_->reset();
    setWindowModified(document_.hasChanges());
    updateTitle();
    updateStatus();
    updateActions();
    // Puts the cursor on the first shown cell.
    view_->setCurrentIndex(shown_->index(0, 0));
}

// maybeSave runs before reloading, since a plain reload drops unsaved edits.
void TableWindow::reload() {
    if (!document_.isOpen() || !fieldCommitted() || !maybeSave())
        return;
    try {
        document_.reload(tablefiles::readImage(files_, document_.path()));
        // The cursor stays on its cell: a cell of the model, not of the view, which
        // the reset forgets.
        const QModelIndex current = shown_->mapToSource(view_->currentIndex());
        const int store = current.row(), column = current.column();
        showImage();
        // An invalid cell, or one whose store is now filtered out, leaves the cursor where
        // showImage put it.
        if (current.isValid())
            view_->setCurrentIndex(shown_->mapFromSource(model_->index(store, column)));
        showMessage(tr("Reloaded %1").arg(filenames::shownBase(document_.path())));
    } catch (const store::FileError& error) {
        showError(error);
    }
}

// Save only commits the open field and does not ask; it is also maybeSave's Save choice.
bool TableWindow::save() {
    if (!document_.isOpen() || !fieldCommitted())
        return false;
    try {
        const int saved =
            tablefiles::save(files_, document_.path(), document_.read(), document_.shown());
        // The table shown becomes the table as read, so the changed counts drop to zero.
        model_->markSaved();
        showMessage(tr("Saved %1").arg(counted(saved, "store", "stores")));
        return true;
    } catch (const store::FileError& error) {
        // Written and flushed, and only the close failed: the image holds the table
        // shown. Otherwise it is as it was, or no longer known: the table as read
        // stays, so the next Save checks against it and refuses.
        if (error.state() == store::ImageState::New)
            model_->markSaved();
        // Another program changed the file: its changes can be taken in, the edits
        // kept, and saved then.
        const bool otherProgram = error.aftermath == store::Aftermath::NothingWritten &&
                                  (error.failure == store::Failure::StoreChanged ||
                                   error.failure == store::Failure::Replaced ||
                                   error.failure == store::Failure::ChangedLayoutSinceRead);
        // When the user accepts the offer, the edits are kept over a fresh read; when they
        // decline, nothing more is shown. Any other failure is shown as an error.
        if (otherProgram &&
            modals_.offer(this,
                          QString::fromStdString(messages::sentenceFor(error, kTableRemedies)),
                          tr("Reload keeping my edits")))
            reloadKeepingEdits();
        else if (!otherProgram)
            showError(error);
        return false;
    }
}

// The image read again, the edits kept over it: one step of the history, nothing
// written until Save.
void TableWindow::reloadKeepingEdits() {
    // maybeSave is not asked, because the edits are kept and nothing is written.
    if (!document_.isOpen() || !fieldCommitted())
        return;
    try {
        const store::ImageTable now = tablefiles::readImage(files_, document_.path());
        // The merge gives the edit of the slots taken from the file. documentChanged refreshes
        // everything that depends on the new read, and change pushes the edit as one undo step.
        const tablesession::Edit taken = document_.mergeWith(now);
        // Counted from the merge's edit before it is pushed.
        const auto count = qsizetype(taken.cells.size());
        model_->documentChanged();
        model_->change(taken, tr("Reload keeping my edits"));
        // Read after the merge, for the message's note on slots changed by both sides.
        const auto conflicts = qsizetype(document_.conflicts().size());
        showMessage(
            tr("Reloaded %1 keeping your edits: %2 taken from the file%3")
                .arg(filenames::shownBase(document_.path()), counted(count, "slot", "slots"),
                     conflicts == 0 ? QString()
                                    : tr("; %1 changed by both kept yours (F8 goes to them)")
                                          .arg(counted(conflicts, "slot", "slots"))));
        updateStatus();
        updateActions();
    } catch (const store::FileError& error) {
        showError(error);
    }
}

// The shown rows' stores, in order.
std::vector<int> TableWindow::shownStores() const {
    // The stores in the view's order, skipping any the match filter hides; goTo and paste walk
    // only these.
    std::vector<int> stores;
    for (int row = 0; row < shown_->rowCount(); ++row)
        stores.push_back(shown_->mapToSource(shown_->index(row, 0)).row());
    return stores;
}

void TableWindow::goTo(const std::function<bool(const tablesession::Cell&)>& wanted, bool backwards,
                       const QString& none, const QString& wrapped) {
    const QModelIndex current = shown_->mapToSource(view_->currentIndex());
    // With no current cell, the search starts from store -1, slot 0.
    const tablesession::Cell from = current.isValid()
                                        ? tablesession::Cell{current.row(), current.column()}
                                        : tablesession::Cell{-1, 0};
    // nextCell looks through the shown stores from the cursor for a cell that wanted accepts,
    // forward or back, and says whether it went round the end.
    const auto next = tablesession::nextCell(shownStores(), from, backwards, wanted);
    if (!next) {
        showMessage(none);
        return;
    }
    view_->setCurrentIndex(shown_->mapFromSource(model_->cell(next->cell.store, next->cell.slot)));
    view_->scrollTo(view_->currentIndex());
    // A wrap says so; otherwise the message is cleared.
    showMessage(next->wrapped ? wrapped : QString());
}

void TableWindow::goToChange(bool backwards) {
    if (!document_.isOpen())
        return;
    // The search stops on slots the document reports as changed.
    goTo([this](
             const tablesession::Cell& cell) { return document_.isChanged(cell.store, cell.slot); },
         backwards, tr("No slot is changed"),
         backwards ? tr("Went round to the last change") : tr("Went round to the first change"));
}

void TableWindow::goToMatch(bool backwards) {
    // With nothing to find, F3 only puts the keys in the find field.
    if (findField_->text().trimmed().isEmpty()) {
        findField_->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    goTo(
        [this](const tablesession::Cell& cell) {
            return model_->found().matches(cell.store, cell.slot);
        },
        backwards, QString::fromStdString(tablesession::foundText(model_->found())),
        backwards ? tr("Went round to the last match") : tr("Went round to the first match"));
}

// Escape in the find field gives the keys back to the table.
bool TableWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only Escape in the find field is taken; every other key goes on as usual.
    if (watched == findField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        view_->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TableWindow::closeEvent(QCloseEvent* event) {
    // Closing is refused just as opening is, when a field cannot be committed or the user cancels.
    if (!fieldCommitted() || !maybeSave()) {
        event->ignore();
        return;
    }
    // The geometry is saved only when the close is accepted.
    QSettings().setValue(kGeometryKey, saveGeometry());
    event->accept();
}

namespace {

// The recent files, as the bytes of their names; a name kept as text by an older
// version is taken as the bytes it encodes.
std::vector<std::string> recentFiles() {
    // An entry stored as a QByteArray is used byte for byte; any other entry is converted from its
    // text.
    std::vector<std::string> recent;
    for (const QVariant& name : QSettings().value(kRecentKey).toList())
        recent.push_back(name.typeId() == QMetaType::QByteArray
                             ? name.toByteArray().toStdString()
                             : filenames::bytesOf(name.toString()));
    return recent;
}

} // namespace

// The path moves to the front with any older copy removed: opening b from [a, b, c] gives [b, a,
// c], cut to kMostRecentFiles.
void TableWindow::rememberRecent(const std::string& path) {
    std::vector<std::string> recent = recentFiles();
    std::erase(recent, path);
    recent.insert(recent.begin(), path);
    if (recent.size() > std::size_t(kMostRecentFiles))
        recent.resize(std::size_t(kMostRecentFiles));
    QVariantList names;
    for (const std::string& name : recent)
        names << QByteArray::fromStdString(name);
    QSettings().setValue(kRecentKey, names);
    fillRecentMenu();
}

void TableWindow::fillRecentMenu() {
    // Rebuilt from the settings each time, so the menu always matches what is stored.
    recentMenu_->clear();
    const std::vector<std::string> recent = recentFiles();
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // Copied, so that each action's lambda holds its own path.
        const std::string path = recent[i];
        // For example "&1 game.sfc": the number is the mnemonic, and the whole name is in the
        // tooltip.
        recentMenu_
            ->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(filenames::shownBase(path)), this,
                        [this, path] { openFile(path); })
            ->setToolTip(filenames::shown(path));
    }
    recentMenu_->setEnabled(!recent.empty());
}

// Selected cells as model indices; with no selection, the current cell stands alone.
QModelIndexList TableWindow::selectedCells() const {
    QModelIndexList cells;
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
        cells << shown_->mapToSource(index);
    if (cells.isEmpty() && view_->currentIndex().isValid())
        cells << shown_->mapToSource(view_->currentIndex());
    return cells;
}

// With shown stores [3, 7, 9, 12] and the cursor on view row 2, this gives [9, 12]; with no
// cursor, it gives none.
std::vector<int> TableWindow::shownStoresFromCurrent() const {
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return {};
    std::vector<int> stores = shownStores();
    stores.erase(stores.begin(), stores.begin() + current.row());
    return stores;
}

void TableWindow::copy() {
    std::vector<tablesession::SelectedCell> cells;
    QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    if (selected.isEmpty() && view_->currentIndex().isValid())
        selected << view_->currentIndex();
    // Each cell carries its view row as well as its store, so the copied text has the shape seen
    // on screen.
    for (const QModelIndex& index : selected)
        cells.push_back({index.row(), shown_->mapToSource(index).row(), index.column()});
    if (!cells.empty())
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(tablesession::copiedText(document_.shown(), cells)));
}

// Only plain text is pasted, and nothing happens with no image or no text.
void TableWindow::paste() {
    if (!document_.isOpen())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    // Measured before it is turned into text, so that a huge clipboard is refused
    // without being copied about.
    const QByteArray bytes = data->data(QStringLiteral("text/plain"));
    std::string text;
    // A text of kLargestPaste + 1 spaces replaces a clipboard over the limit, so pastedCells sees
    // it as too large without the clipboard being converted.
    if (bytes.size() > qsizetype(tablesession::kLargestPaste))
        text.assign(tablesession::kLargestPaste + 1, ' ');
    else
        text = data->text().toStdString();
    // The paste starts at the cursor's slot and runs down the shown stores from the cursor's row.
    const int slot = view_->currentIndex().column();
    const tablesession::Pasted pasted =
        tablesession::pastedCells(text, shownStoresFromCurrent(), slot);
    // A refused paste shows its problem in a dialog and changes nothing.
    if (!pasted.problem.empty()) {
        modals_.error(this, QString::fromStdString(pasted.problem));
        return;
    }
    model_->change(document_.editOf(pasted.cells), tr("Paste"));
}

void TableWindow::deleteCells() {
    if (!document_.isOpen())
        return;
    std::vector<tablesession::CellId> cells;
    // Each selected cell gets item id 0, all of them in one undo step.
    for (const QModelIndex& cell : selectedCells())
        cells.push_back({cell.row(), cell.column(), 0});
    model_->change(document_.editOf(std::move(cells)), tr("Delete"));
}

void TableWindow::revertStore() {
    const QModelIndex current = shown_->mapToSource(view_->currentIndex());
    if (!document_.isOpen() || !current.isValid())
        return;
    // Sets the cursor's store, and only that store, back to the table as read.
    model_->change(document_.editTo(document_.read().table, current.row(), current.row()),
                   tr("Revert store %1").arg(current.row()));
}

void TableWindow::revertAll() {
    if (document_.isOpen())
        model_->change(document_.editTo(document_.read().table), tr("Revert all"));
}

// Comparing changes no cells, so an open field is not committed first.
void TableWindow::chooseAndCompare() {
    if (const auto path = modals_.chooseOpenFile(this, QString::fromLatin1(kImageFilter),
                                                 filenames::shown(document_.cleanImagePath())))
        compareWith(filenames::bytesOf(*path));
}

void TableWindow::compareWith(const std::string& path) {
    if (!document_.isOpen())
        return;
    try {
        const store::ImageTable clean = tablefiles::readImage(files_, path);
        // Only the clean image's table and path are kept; what it makes differ is shown through
        // documentChanged.
        document_.compareWith(path, clean.table);
        model_->documentChanged();
        showMessage(tr("Compared with %1: %2 differ")
                        .arg(filenames::shownBase(path),
                             counted(document_.slotsDifferingFromClean(), "slot", "slots")));
        // A clean image now being present is what enables Export patch.
        updateActions();
    } catch (const store::FileError& error) {
        showError(error);
    }
}

void TableWindow::chooseAndApply() {
    if (!fieldCommitted())
        return;
    // The dialog starts with no folder or file chosen.
    if (const auto path = modals_.chooseOpenFile(this, QString::fromLatin1(kApplyFilter), {}))
        applyFile(filenames::bytesOf(*path));
}

void TableWindow::applyFile(const std::string& path) {
    if (!document_.isOpen() || !fieldCommitted())
        return;
    try {
        // The table the file makes becomes one edit, from the table shown to that table.
        const tablesession::Edit edit =
            document_.editTo(tablefiles::applied(files_, document_, path));
        const auto count = qsizetype(edit.cells.size());
        model_->change(edit, tr("Apply %1").arg(filenames::shownBase(path)));
        showMessage(tr("Applied %1: %2 set")
                        .arg(filenames::shownBase(path), counted(count, "slot", "slots")));
    } catch (const store::FileError& error) {
        showError(error);
    }
}

void TableWindow::chooseAndExportText() {
    if (!fieldCommitted())
        return;
    // With a clean image, the dialog also offers the assembler export of only the stores that
    // differ from it.
    if (document_.clean()) {
        if (const auto place =
                modals_.chooseSaveFile(this, QString::fromLatin1(kComparedTextFilter), {}))
            exportText(filenames::bytesOf(place->path),
                       formatOfFilter(kComparedTextFilter, place->filter,
                                      tablesession::kComparedTableFormats));
    } else if (const auto place =
                   modals_.chooseSaveFile(this, QString::fromLatin1(kTextFilter), {})) {
        exportText(filenames::bytesOf(place->path),
                   formatOfFilter(kTextFilter, place->filter, tablesession::kTableFormats));
    }
}

void TableWindow::exportText(const std::string& path, ExportFormat chosen) {
    if (!document_.isOpen() || !fieldCommitted())
        return;
    // exportTarget settles the path and format from what the user chose.
    const tablesession::ExportTarget target =
        tablesession::exportTarget(path, chosen, tablesession::kTableFormats);
    // The against-clean format cannot be written without a clean image, so nothing happens then.
    if (target.format == ExportFormat::AsmAgainstClean && !document_.clean())
        return;
    try {
        tablefiles::exportTable(files_, target.path, target.format, document_.shown(),
                                document_.read().identity, document_.clean());
        showMessage(tr("Exported %1 to %2")
                        .arg(QLatin1String(tablesession::formatName(target.format)),
                             filenames::shownBase(target.path)));
    } catch (const store::FileError& error) {
        showError(error);
    }
}

void TableWindow::chooseAndExportPatch() {
    if (!fieldCommitted())
        return;
    if (const auto place = modals_.chooseSaveFile(this, QString::fromLatin1(kPatchFilter), {}))
        exportPatch(filenames::bytesOf(place->path),
                    formatOfFilter(kPatchFilter, place->filter, tablesession::kPatchFormats));
}

void TableWindow::exportPatch(const std::string& path, ExportFormat chosen) {
    // A patch needs a clean image to diff against; the action is disabled without one.
    if (!document_.isOpen() || !document_.clean() || !fieldCommitted())
        return;
    const tablesession::ExportTarget target =
        tablesession::exportTarget(path, chosen, tablesession::kPatchFormats);
    try {
        // exportPatch gives back the clean image's layout, for the copier-header check below.
        const store::Layout cleanLayout =
            tablefiles::exportPatch(files_, document_.cleanImagePath(), target.path,
                                    tablesession::patchFormatOf(target.format), document_.shown(),
                                    document_.read().identity);
        showMessage(tr("Exported %1 to %2")
                        .arg(QLatin1String(tablesession::formatName(target.format)),
                             filenames::shownBase(target.path)));
        // An IPS export where either image has a copier header also gets a dialog with the IPS
        // header note.
        if (target.format == ExportFormat::Ips &&
            (cleanLayout == store::Layout::CopierHeader ||
             document_.read().layout == store::Layout::CopierHeader))
            modals_.message(this, tr("Exported %1 to %2. Note: %3.")
                                      .arg(QLatin1String(tablesession::formatName(target.format)),
                                           filenames::shownBase(target.path),
                                           QLatin1String(patch::kIpsHeaderNote)));
    } catch (const store::FileError& error) {
        showError(error);
    }
}

// The drop helper decides whether a drag is one it will take, on enter and on each move.
void TableWindow::dragEnterEvent(QDragEnterEvent* event) {
    drops_.take(event);
}

void TableWindow::dragMoveEvent(QDragMoveEvent* event) {
    drops_.take(event);
}

void TableWindow::dragLeaveEvent(QDragLeaveEvent*) {
    drops_.dragLeft();
}

// A dropped file is opened as one chosen in the dialog is (common/FileDrops.h).
void TableWindow::dropEvent(QDropEvent* event) {
    // A dropped file goes through openFile, so the commit and save checks apply to it.
    drops_.drop(event, this, [this](const std::string& path) { openFile(path); });
}

} // namespace tablewindow
