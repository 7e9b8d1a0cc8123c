#include "TableWindow.h"

#include "Clipboard.h"
#include "FileError.h"
#include "FileNames.h"
#include "ItemDelegate.h"
#include "Modals.h"
#include "Sentences.h"
#include "StoreTableModel.h"
#include "TableFiles.h"
#include "TableText.h"
#include "TableView.h"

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
#include <QScreen>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

using store::kFirstSlot;
using store::kSlotsPerStore;
using store::kStoreCount;
using tablesession::ExportFormat;

namespace {

constexpr char kProgramTitle[] = "Quendle store table";
constexpr char kImageFilter[] = "SNES ROM images (*.sfc *.smc *.SFC *.SMC);;All files (*)";
// The filters of Export text, in the order of kTableFormats, then every file.
constexpr char kTextFilter[] =
    "Store table texts (*.txt);;CSV tables (*.csv);;Assembler source (*.asm);;All files (*)";
constexpr char kApplyFilter[] = "Texts and patches (*.txt *.csv *.ips *.bps);;All files (*)";
// The filters of Export patch, in the order of kPatchFormats.
constexpr char kPatchFilter[] = "BPS patches (*.bps);;IPS patches (*.ips)";
constexpr int kMostRecentFiles = 8;
constexpr char kGeometryKey[] = "geometry";
constexpr char kRecentKey[] = "recentFiles";
constexpr int kDefaultWidth = 1100, kDefaultHeight = 700;
constexpr int kRowPadding = 6; // pixels above and below a row's text

// What this window tells its user to do after a refused save.
const session::Remedies kTableRemedies = {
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
    const QStringList listed = QString::fromLatin1(filters).split(QStringLiteral(";;"));
    const auto found = listed.indexOf(chosen);
    return found >= 0 && std::size_t(found) < N ? formats[found] : formats[0];
}

// The layout as the status bar names it; an image of neither layout's size says
// which positions it was read at.
QString layoutText(store::Layout layout) {
    switch (layout) {
    case store::Layout::CopierHeader:
        return QObject::tr("With a 512-byte copier header");
    case store::Layout::NoHeader:
        return QObject::tr("Without a copier header");
    case store::Layout::OtherSizeNoHeader:
        return QObject::tr("Of neither layout's size: read as without a copier header, where "
                           "its internal header lies");
    case store::Layout::OtherSize:
        break;
    }
    return QObject::tr("Of neither layout's size: read as with a 512-byte copier header");
}

// "1 slot", "2 slots".
QString counted(qsizetype count, const char* one, const char* many) {
    return count == 1 ? QStringLiteral("1 %1").arg(QLatin1String(one))
                      : QStringLiteral("%1 %2").arg(count).arg(QLatin1String(many));
}

// Shows only the stores with a match of the find, when asked to.
class MatchingStores : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setOnlyMatches(bool only) {
        only_ = only;
        invalidateRowsFilter();
    }
    void refilter() {
        if (only_)
            invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        return !only_ || static_cast<const StoreTableModel*>(sourceModel())->storeMatches(row);
    }

private:
    bool only_ = false;
};

} // namespace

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
    view_->setItemDelegate(new ItemDelegate(view_));
    view_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::DoubleClicked);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setAlternatingRowColors(true);
    view_->setWordWrap(false);
    // Every name whole: the columns as wide as the longest item name, scrolled when
    // the window is narrower. Set once, so that an edit does not measure the table.
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + kRowPadding);
    view_->setCornerButtonEnabled(false);
    setCentralWidget(view_);

    createActions();
    createFindBar();
    layoutLabel_ = new QLabel(this);
    changesLabel_ = new QLabel(this);
    findLabel_ = new QLabel(this);
    statusBar()->addPermanentWidget(findLabel_);
    statusBar()->addPermanentWidget(changesLabel_);
    statusBar()->addPermanentWidget(layoutLabel_);
    connectHandlers();
    setAcceptDrops(true);
    view_->setAcceptDrops(false);
    view_->viewport()->setAcceptDrops(false);

    fitColumns();
    QSettings settings;
    if (!restoreGeometry(settings.value(kGeometryKey).toByteArray())) {
        const QSize room = screen()->availableGeometry().size() * 9 / 10;
        resize(std::min(kDefaultWidth, room.width()), std::min(kDefaultHeight, room.height()));
    }
    fillRecentMenu();
    updateTitle();
    updateStatus();
    updateActions();
}

TableWindow::~TableWindow() = default;

// Each slot column as wide as the longest item name that it could show, whatever
// the table holds, at the view's font.
void TableWindow::fitColumns() {
    int widest = 0;
    const QFontMetrics metrics(view_->font());
    QFont bold = view_->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    for (int id = 0; id <= text::kLastItemId; ++id)
        widest = std::max(
            widest, boldMetrics.horizontalAdvance(StoreTableModel::itemText(std::uint8_t(id))));
    const int margin = 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) +
                       metrics.averageCharWidth() * 2;
    for (int column = 0; column < kSlotsPerStore; ++column)
        view_->setColumnWidth(column, widest + margin);
}

void TableWindow::createActions() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open..."), this, &TableWindow::chooseAndOpen);
    open->setShortcut(QKeySequence::Open);
    recentMenu_ = file->addMenu(tr("Open &Recent"));
    reloadAction_ = file->addAction(tr("Re&load"), this, &TableWindow::reload);
    reloadAction_->setShortcut(QKeySequence(Qt::Key_F5));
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
    QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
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
}

void TableWindow::createFindBar() {
    auto* bar = addToolBar(tr("Find"));
    bar->setObjectName(QStringLiteral("findBar"));
    bar->setMovable(false);
    auto* label = new QLabel(tr("Fi&nd:"), bar);
    findField_ = new QLineEdit(bar);
    findField_->setObjectName(QStringLiteral("findField"));
    findField_->setPlaceholderText(tr("An item's name or id, or a store's name"));
    findField_->setClearButtonEnabled(true);
    findField_->setAccessibleName(tr("Find"));
    label->setBuddy(findField_);
    onlyMatches_ = new QCheckBox(tr("&Only stores with a match"), bar);
    onlyMatches_->setObjectName(QStringLiteral("onlyMatches"));
    bar->addWidget(label);
    bar->addWidget(findField_);
    bar->addWidget(onlyMatches_);
}

void TableWindow::connectHandlers() {
    connect(model_, &StoreTableModel::changesCounted, this, [this] {
        static_cast<MatchingStores*>(shown_)->refilter();
        setWindowModified(document_.hasChanges());
        updateStatus();
        updateActions();
    });
    connect(findField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setFind(text);
        static_cast<MatchingStores*>(shown_)->refilter();
        updateStatus();
    });
    connect(findField_, &QLineEdit::returnPressed, view_, qOverload<>(&QWidget::setFocus));
    connect(onlyMatches_, &QCheckBox::toggled, this,
            [this](bool only) { static_cast<MatchingStores*>(shown_)->setOnlyMatches(only); });
    connect(static_cast<ItemDelegate*>(view_->itemDelegate()), &ItemDelegate::problem, this,
            [this](const QString& why) { statusBar()->showMessage(why); });
}

void TableWindow::updateTitle() {
    setWindowTitle(document_.isOpen() ? QStringLiteral("%1[*] - %2")
                                            .arg(filenames::shownBase(document_.path()),
                                                 QString::fromLatin1(kProgramTitle))
                                      : QString::fromLatin1(kProgramTitle));
}

QString TableWindow::statusText() const {
    return QStringList{statusBar()->currentMessage(), findLabel_->text(), changesLabel_->text(),
                       layoutLabel_->text()}
        .join(QStringLiteral(" | "));
}

void TableWindow::updateStatus() {
    if (!document_.isOpen()) {
        layoutLabel_->setText(tr("No image open"));
        changesLabel_->clear();
    } else {
        layoutLabel_->setText(layoutText(document_.read().layout));
        changesLabel_->setText(
            tr("%1 changed").arg(counted(document_.changedStores(), "store", "stores")));
    }
    if (findField_->text().trimmed().isEmpty())
        findLabel_->clear();
    else
        findLabel_->setText(tr("%1 slots in %2 stores match")
                                .arg(model_->matchingSlots())
                                .arg(model_->matchingStores()));
}

void TableWindow::updateActions() {
    const bool open = document_.isOpen();
    const bool changed = open && document_.hasChanges();
    saveAction_->setEnabled(changed);
    reloadAction_->setEnabled(open);
    compareAction_->setEnabled(open);
    exportTextAction_->setEnabled(open);
    applyAction_->setEnabled(open);
    exportPatchAction_->setEnabled(open && document_.clean());
    revertStoreAction_->setEnabled(changed);
    revertAllAction_->setEnabled(changed);
}

void TableWindow::showError(const store::FileError& error) {
    modals_.error(this, QString::fromStdString(session::sentenceFor(error, kTableRemedies)));
}

bool TableWindow::fieldCommitted() {
    return view_->commitOpenField();
}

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
    if (!fieldCommitted() || !maybeSave())
        return;
    if (const auto path = modals_.chooseOpenFile(this, QString::fromLatin1(kImageFilter),
                                                 filenames::shown(document_.path())))
        openPath(filenames::bytesOf(*path));
}

bool TableWindow::openFile(const std::string& path) {
    if (!fieldCommitted() || !maybeSave())
        return false;
    return openPath(path);
}

bool TableWindow::openPath(const std::string& path) {
    try {
        const store::ImageTable image = tablefiles::readImage(files_, path);
        document_.open(path, image);
        showImage();
        rememberRecent(path);
        statusBar()->showMessage(tr("Opened %1").arg(filenames::shownBase(path)));
        return true;
    } catch (const store::FileError& error) {
        showError(error);
        return false;
    }
}

// The document holds an image read anew: the table shown from scratch, a history of
// its own.
void TableWindow::showImage() {
    model_->reset();
    setWindowModified(document_.hasChanges());
    updateTitle();
    updateStatus();
    updateActions();
    view_->setCurrentIndex(shown_->index(0, 0));
}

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
        if (current.isValid())
            view_->setCurrentIndex(shown_->mapFromSource(model_->index(store, column)));
        statusBar()->showMessage(tr("Reloaded %1").arg(filenames::shownBase(document_.path())));
    } catch (const store::FileError& error) {
        showError(error);
    }
}

bool TableWindow::save() {
    if (!document_.isOpen() || !fieldCommitted())
        return false;
    try {
        const int saved =
            tablefiles::save(files_, document_.path(), document_.read(), document_.shown());
        model_->markSaved();
        statusBar()->showMessage(tr("Saved %1").arg(counted(saved, "store", "stores")));
        return true;
    } catch (const store::FileError& error) {
        // Written and flushed, and only the close failed: the image holds the table
        // shown. Otherwise it is as it was, or no longer known: the table as read
        // stays, so the next Save checks against it and refuses.
        if (error.state() == store::ImageState::New)
            model_->markSaved();
        showError(error);
        return false;
    }
}

void TableWindow::closeEvent(QCloseEvent* event) {
    if (!fieldCommitted() || !maybeSave()) {
        event->ignore();
        return;
    }
    QSettings().setValue(kGeometryKey, saveGeometry());
    event->accept();
}

namespace {

// The recent files, as the bytes of their names; a name kept as text by an older
// version is taken as the bytes it encodes.
std::vector<std::string> recentFiles() {
    std::vector<std::string> recent;
    for (const QVariant& name : QSettings().value(kRecentKey).toList())
        recent.push_back(name.typeId() == QMetaType::QByteArray
                             ? name.toByteArray().toStdString()
                             : filenames::bytesOf(name.toString()));
    return recent;
}

} // namespace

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
    recentMenu_->clear();
    const std::vector<std::string> recent = recentFiles();
    for (std::size_t i = 0; i < recent.size(); ++i) {
        const std::string path = recent[i];
        recentMenu_
            ->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(filenames::shownBase(path)), this,
                        [this, path] { openFile(path); })
            ->setToolTip(filenames::shown(path));
    }
    recentMenu_->setEnabled(!recent.empty());
}

QModelIndexList TableWindow::selectedCells() const {
    QModelIndexList cells;
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
        cells << shown_->mapToSource(index);
    if (cells.isEmpty() && view_->currentIndex().isValid())
        cells << shown_->mapToSource(view_->currentIndex());
    return cells;
}

std::vector<int> TableWindow::shownStoresFromCurrent() const {
    std::vector<int> stores;
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return stores;
    for (int row = current.row(); row < shown_->rowCount(); ++row)
        stores.push_back(shown_->mapToSource(shown_->index(row, 0)).row());
    return stores;
}

void TableWindow::copy() {
    std::vector<tablesession::SelectedCell> cells;
    QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    if (selected.isEmpty() && view_->currentIndex().isValid())
        selected << view_->currentIndex();
    for (const QModelIndex& index : selected)
        cells.push_back(
            {index.row(), shown_->mapToSource(index).row(), index.column() + kFirstSlot});
    if (!cells.empty())
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(tablesession::copiedText(document_.shown(), cells)));
}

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
    if (bytes.size() > qsizetype(tablesession::kLargestPaste))
        text.assign(tablesession::kLargestPaste + 1, ' ');
    else
        text = data->text().toStdString();
    const int slot = view_->currentIndex().column() + kFirstSlot;
    const tablesession::Pasted pasted =
        tablesession::pastedCells(text, shownStoresFromCurrent(), slot);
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
    for (const QModelIndex& cell : selectedCells())
        cells.push_back({cell.row(), cell.column() + kFirstSlot, 0});
    model_->change(document_.editOf(std::move(cells)), tr("Delete"));
}

void TableWindow::revertStore() {
    const QModelIndex current = shown_->mapToSource(view_->currentIndex());
    if (!document_.isOpen() || !current.isValid())
        return;
    model_->change(document_.editTo(document_.read().table, current.row(), current.row()),
                   tr("Revert store %1").arg(current.row()));
}

void TableWindow::revertAll() {
    if (document_.isOpen())
        model_->change(document_.editTo(document_.read().table), tr("Revert all"));
}

void TableWindow::chooseAndCompare() {
    if (const auto path = modals_.chooseOpenFile(this, QString::fromLatin1(kImageFilter),
                                                 filenames::shown(document_.cleanPath())))
        compareWith(filenames::bytesOf(*path));
}

void TableWindow::compareWith(const std::string& path) {
    if (!document_.isOpen())
        return;
    try {
        const store::ImageTable clean = tablefiles::readImage(files_, path);
        document_.compareWith(path, clean.table);
        model_->cleanChanged();
        statusBar()->showMessage(
            tr("Compared with %1: %2 differ")
                .arg(filenames::shownBase(path),
                     counted(document_.slotsDifferingFromClean(), "slot", "slots")));
        updateActions();
    } catch (const store::FileError& error) {
        showError(error);
    }
}

void TableWindow::chooseAndApply() {
    if (!fieldCommitted())
        return;
    if (const auto path = modals_.chooseOpenFile(this, QString::fromLatin1(kApplyFilter), {}))
        applyFile(filenames::bytesOf(*path));
}

void TableWindow::applyFile(const std::string& path) {
    if (!document_.isOpen() || !fieldCommitted())
        return;
    try {
        const tablesession::Edit edit =
            document_.editTo(tablefiles::applied(files_, document_, path));
        const auto count = qsizetype(edit.cells.size());
        model_->change(edit, tr("Apply %1").arg(filenames::shownBase(path)));
        statusBar()->showMessage(
            tr("Applied %1: %2 set")
                .arg(filenames::shownBase(path), counted(count, "slot", "slots")));
    } catch (const store::FileError& error) {
        showError(error);
    }
}

void TableWindow::chooseAndExportText() {
    if (!fieldCommitted())
        return;
    if (const auto place = modals_.chooseSaveFile(this, QString::fromLatin1(kTextFilter), {}))
        exportText(filenames::bytesOf(place->path),
                   formatOfFilter(kTextFilter, place->filter, tablesession::kTableFormats));
}

void TableWindow::exportText(const std::string& path, ExportFormat chosen) {
    if (!document_.isOpen() || !fieldCommitted())
        return;
    const tablesession::ExportTarget target =
        tablesession::exportTarget(path, chosen, tablesession::kTableFormats);
    try {
        tablefiles::exportTable(files_, target.path, target.format, document_.shown(),
                                document_.read().identity);
        statusBar()->showMessage(tr("Exported %1 to %2")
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
    if (!document_.isOpen() || !document_.clean() || !fieldCommitted())
        return;
    const tablesession::ExportTarget target =
        tablesession::exportTarget(path, chosen, tablesession::kPatchFormats);
    try {
        const store::Layout cleanLayout = tablefiles::exportPatch(
            files_, document_.cleanPath(), target.path, tablesession::patchFormatOf(target.format),
            document_.shown(), document_.read().identity);
        statusBar()->showMessage(tr("Exported %1 to %2")
                                     .arg(QLatin1String(tablesession::formatName(target.format)),
                                          filenames::shownBase(target.path)));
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
    drops_.drop(event, this, [this](const std::string& path) { openFile(path); });
}
