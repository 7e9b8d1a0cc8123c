#include "TableWindow.h"

#include "FileError.h"
#include "ItemDelegate.h"
#include "Modals.h"
#include "Sentences.h"
#include "StoreTableModel.h"
#include "TableFiles.h"
#include "TableText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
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
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

using store::kFirstSlot;
using store::kSlotsPerStore;
using store::kStoreCount;

namespace {

constexpr char kProgramTitle[] = "Quendle store table";
constexpr char kImageFilter[] = "SNES ROM images (*.sfc *.smc *.SFC *.SMC);;All files (*)";
constexpr char kTextFilter[] = "Store table texts (*.txt *.csv);;All files (*)";
constexpr char kApplyFilter[] = "Texts and patches (*.txt *.csv *.ips *.bps);;All files (*)";
constexpr char kPatchFilter[] = "BPS patches (*.bps);;IPS patches (*.ips)";
constexpr int kMostRecentFiles = 8;
constexpr char kGeometryKey[] = "geometry";
constexpr char kRecentKey[] = "recentFiles";
constexpr int kDefaultWidth = 1100, kDefaultHeight = 700;
constexpr int kRowPadding = 6; // pixels above and below a row's text

std::size_t at(int index) {
    return std::size_t(index);
}

QString sentence(const store::FileError& error) {
    return QString::fromStdString(session::sentenceFor(error));
}

std::string local(const QString& path) {
    return path.toLocal8Bit().toStdString();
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
    model_ = new StoreTableModel(undo_, this);
    shown_ = new MatchingStores(this);
    shown_->setSourceModel(model_);

    view_ = new QTableView(this);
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
    view_->installEventFilter(this);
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
    connect(&undo_, &QUndoStack::cleanChanged, this, [this](bool clean) {
        setWindowModified(!clean);
        updateActions();
    });
    connect(model_, &StoreTableModel::changesCounted, this, [this] {
        static_cast<MatchingStores*>(shown_)->refilter();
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
}

// Enter on a cell opens its editor, as F2 does. (While a cell is edited, its keys go
// to the editor, which commits on Enter.)
bool TableWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier && view_->currentIndex().isValid()) {
            view_->edit(view_->currentIndex());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TableWindow::updateTitle() {
    setWindowTitle(path_.isEmpty()
                       ? QString::fromLatin1(kProgramTitle)
                       : QStringLiteral("%1[*] - %2")
                             .arg(QFileInfo(path_).fileName(), QString::fromLatin1(kProgramTitle)));
}

QString TableWindow::statusText() const {
    return QStringList{statusBar()->currentMessage(), findLabel_->text(), changesLabel_->text(),
                       layoutLabel_->text()}
        .join(QStringLiteral(" | "));
}

void TableWindow::updateStatus() {
    if (!read_) {
        layoutLabel_->setText(tr("No image open"));
        changesLabel_->clear();
    } else {
        layoutLabel_->setText(
            read_->layout == store::Layout::CopierHeader ? tr("With a 512-byte copier header")
            : read_->layout == store::Layout::NoHeader   ? tr("Without a copier header")
                                                         : tr("Of neither layout's size"));
        const int changed = model_->changedStores();
        changesLabel_->setText(changed == 1 ? tr("1 store changed")
                                            : tr("%1 stores changed").arg(changed));
    }
    if (findField_->text().trimmed().isEmpty())
        findLabel_->clear();
    else
        findLabel_->setText(tr("%1 slots in %2 stores match")
                                .arg(model_->matchingSlots())
                                .arg(model_->matchingStores()));
}

void TableWindow::updateActions() {
    const bool open = read_.has_value();
    const bool changed = open && model_->changedStores() > 0;
    saveAction_->setEnabled(changed);
    reloadAction_->setEnabled(open);
    compareAction_->setEnabled(open);
    exportTextAction_->setEnabled(open);
    applyAction_->setEnabled(open);
    exportPatchAction_->setEnabled(open && model_->clean());
    revertStoreAction_->setEnabled(changed);
    revertAllAction_->setEnabled(changed);
}

void TableWindow::showError(const std::exception& error) {
    if (const auto* fileError = dynamic_cast<const store::FileError*>(&error))
        modals_.error(this, sentence(*fileError));
    else
        modals_.error(this, QString::fromStdString(error.what()));
}

bool TableWindow::maybeSave() {
    if (!isWindowModified())
        return true;
    switch (modals_.askToSave(
        this,
        tr("The table of %1 has unsaved changes. Save them?").arg(QFileInfo(path_).fileName()))) {
    case Modals::SaveChoice::Save:
        return save();
    case Modals::SaveChoice::Discard:
        return true;
    case Modals::SaveChoice::Cancel:
        break;
    }
    return false;
}

void TableWindow::chooseAndOpen() {
    if (!maybeSave())
        return;
    if (const auto path = modals_.chooseOpenFile(this, QString::fromLatin1(kImageFilter), path_))
        openFile(*path);
}

bool TableWindow::openFile(const QString& path) {
    if (!maybeSave())
        return false;
    try {
        const store::ImageTable image = tablefiles::readImage(files_, local(path));
        showImage(QFileInfo(path).absoluteFilePath(), image);
        return true;
    } catch (const store::FileError& error) {
        showError(error);
        return false;
    }
}

void TableWindow::showImage(const QString& path, const store::ImageTable& image) {
    path_ = path;
    read_ = image;
    cleanPath_.clear();
    model_->setClean(std::nullopt);
    model_->load(image.table);
    setWindowModified(false);
    rememberRecent(path);
    updateTitle();
    updateStatus();
    updateActions();
    view_->setCurrentIndex(shown_->index(0, 0));
    statusBar()->showMessage(tr("Opened %1").arg(QFileInfo(path).fileName()));
}

void TableWindow::reload() {
    if (path_.isEmpty() || !maybeSave())
        return;
    try {
        const store::ImageTable image = tablefiles::readImage(files_, local(path_));
        const QString clean = cleanPath_;
        const auto cleanTable = model_->clean();
        showImage(path_, image);
        cleanPath_ = clean;
        model_->setClean(cleanTable);
        updateActions();
    } catch (const store::FileError& error) {
        showError(error);
    }
}

bool TableWindow::save() {
    if (!read_)
        return false;
    const store::Table shown = model_->table();
    try {
        const int saved = tablefiles::save(files_, local(path_), *read_, shown);
        read_->table = shown;
        model_->markSaved();
        statusBar()->showMessage(saved == 1 ? tr("Saved 1 store")
                                            : tr("Saved %1 stores").arg(saved));
        return true;
    } catch (const store::FileError& error) {
        // Written and flushed, and only the close failed: the image holds the table
        // shown. Otherwise it is as it was, or no longer known: the table as read
        // stays, so the next Save checks against it and refuses.
        if (error.state() == store::ImageState::New) {
            read_->table = shown;
            model_->markSaved();
        }
        showError(error);
        return false;
    }
}

void TableWindow::closeEvent(QCloseEvent* event) {
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    QSettings().setValue(kGeometryKey, saveGeometry());
    event->accept();
}

void TableWindow::rememberRecent(const QString& path) {
    QSettings settings;
    QStringList recent = settings.value(kRecentKey).toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMostRecentFiles)
        recent.removeLast();
    settings.setValue(kRecentKey, recent);
    fillRecentMenu();
}

void TableWindow::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList recent = QSettings().value(kRecentKey).toStringList();
    for (int i = 0; i < recent.size(); ++i) {
        const QString& path = recent[i];
        recentMenu_
            ->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()), this,
                        [this, path] { openFile(path); })
            ->setToolTip(path);
    }
    recentMenu_->setEnabled(!recent.isEmpty());
}

QModelIndexList TableWindow::selectedCells() const {
    QModelIndexList cells;
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
        cells << shown_->mapToSource(index);
    if (cells.isEmpty() && view_->currentIndex().isValid())
        cells << shown_->mapToSource(view_->currentIndex());
    std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    return cells;
}

// Ids separated by tabs and lines, as spreadsheets copy; a whole store selected as
// a row is a line of the text format: its number, then its seven ids.
void TableWindow::copy() {
    const QModelIndexList cells = selectedCells();
    if (cells.isEmpty())
        return;
    std::array<std::array<bool, kSlotsPerStore>, kStoreCount> selected{};
    int left = kSlotsPerStore, right = -1;
    for (const QModelIndex& cell : cells) {
        selected[at(cell.row())][at(cell.column())] = true;
        left = std::min(left, cell.column()), right = std::max(right, cell.column());
    }
    QString text;
    for (int s = 0; s < kStoreCount; ++s) {
        const auto& row = selected[at(s)];
        if (std::none_of(row.begin(), row.end(), [](bool b) { return b; }))
            continue;
        const store::Record& record = model_->table()[at(s)];
        QStringList fields;
        if (std::all_of(row.begin(), row.end(), [](bool b) { return b; })) {
            fields << QString::number(s);
            for (std::uint8_t id : record)
                fields << QString::number(id);
            text += fields.join(QLatin1Char(' ')) + QLatin1Char('\n');
            continue;
        }
        for (int k = left; k <= right; ++k)
            fields << (row[at(k)] ? QString::number(record[at(k)]) : QString());
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    QGuiApplication::clipboard()->setText(text);
}

// Lines of the text format set the stores they name; anything else is a block of
// ids separated by tabs (or blanks) and lines, pasted from the current cell on.
void TableWindow::paste() {
    if (!read_)
        return;
    const QString clipboard = QGuiApplication::clipboard()->text();
    const std::string asText = clipboard.toStdString();
    std::vector<CellChange> changes;
    const bool storeLines = !clipboard.contains(QLatin1Char('\t'));
    if (storeLines) {
        const text::TableText lines =
            text::parseTableText(text::tableTextFormatLine() + "\n" + asText);
        if (lines.errorCount == 0 && !lines.stores.empty()) {
            for (const text::ListedStore& listed : lines.stores)
                for (int k = 0; k < kSlotsPerStore; ++k)
                    changes.push_back({listed.store, k + kFirstSlot, 0, listed.ids[at(k)]});
            model_->change(std::move(changes), tr("Paste"));
            return;
        }
    }
    const QModelIndex current = shown_->mapToSource(view_->currentIndex());
    if (!current.isValid())
        return;
    const QStringList rows = clipboard.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The rows pasted go to the stores shown from the current one on.
    int viewRow = view_->currentIndex().row();
    for (const QString& row : rows) {
        if (viewRow >= shown_->rowCount())
            break;
        const int store = shown_->mapToSource(shown_->index(viewRow++, 0)).row();
        const QStringList fields = row.trimmed().split(
            clipboard.contains(QLatin1Char('\t')) ? QRegularExpression(QStringLiteral("\t"))
                                                  : QRegularExpression(QStringLiteral("\\s+")));
        for (int i = 0; i < fields.size() && current.column() + i < kSlotsPerStore; ++i) {
            if (fields[i].trimmed().isEmpty())
                continue;
            const auto id = ItemDelegate::itemOf(fields[i]);
            if (!id) {
                modals_.error(this, tr("Cannot paste: \"%1\" is not an item id from 0 to 255 "
                                       "(decimal, 0x58 or $58). Nothing was changed.")
                                        .arg(fields[i].trimmed().left(40)));
                return;
            }
            changes.push_back({store, current.column() + i + kFirstSlot, 0, std::uint8_t(*id)});
        }
    }
    model_->change(std::move(changes), tr("Paste"));
}

void TableWindow::deleteCells() {
    if (!read_)
        return;
    std::vector<CellChange> changes;
    for (const QModelIndex& cell : selectedCells())
        changes.push_back({cell.row(), cell.column() + kFirstSlot, 0, 0});
    model_->change(std::move(changes), tr("Delete"));
}

void TableWindow::revertStore() {
    const QModelIndex current = shown_->mapToSource(view_->currentIndex());
    if (!read_ || !current.isValid())
        return;
    model_->changeTo(model_->readTable(), current.row(), current.row(),
                     tr("Revert store %1").arg(current.row()));
}

void TableWindow::revertAll() {
    if (read_)
        model_->changeTo(model_->readTable(), store::kFirstStore, store::kLastStore,
                         tr("Revert all"));
}

void TableWindow::chooseAndCompare() {
    if (const auto path =
            modals_.chooseOpenFile(this, QString::fromLatin1(kImageFilter), cleanPath_))
        compareWith(*path);
}

void TableWindow::compareWith(const QString& path) {
    try {
        const store::ImageTable clean = tablefiles::readImage(files_, local(path));
        cleanPath_ = QFileInfo(path).absoluteFilePath();
        model_->setClean(clean.table);
        int differing = 0;
        for (int s = 0; s < kStoreCount; ++s)
            for (int k = 0; k < kSlotsPerStore; ++k)
                differing += clean.table[at(s)][at(k)] != model_->table()[at(s)][at(k)];
        statusBar()->showMessage(
            tr("Compared with %1: %2 slots differ").arg(QFileInfo(path).fileName()).arg(differing));
        updateActions();
    } catch (const store::FileError& error) {
        showError(error);
    }
}

void TableWindow::chooseAndApply() {
    if (const auto path = modals_.chooseOpenFile(this, QString::fromLatin1(kApplyFilter), {}))
        applyFile(*path);
}

void TableWindow::applyFile(const QString& path) {
    if (!read_)
        return;
    try {
        const store::Table target =
            tablefiles::applied(files_, local(path_), read_->table, local(path));
        std::vector<CellChange> changes;
        for (int s = 0; s < kStoreCount; ++s)
            for (int k = 0; k < kSlotsPerStore; ++k)
                if (target[at(s)][at(k)] != read_->table[at(s)][at(k)])
                    changes.push_back({s, k + kFirstSlot, 0, target[at(s)][at(k)]});
        const auto count = changes.size();
        model_->change(std::move(changes), tr("Apply %1").arg(QFileInfo(path).fileName()));
        statusBar()->showMessage(
            tr("Applied %1: %2 slots set").arg(QFileInfo(path).fileName()).arg(count));
    } catch (const store::FileError& error) {
        showError(error);
    }
}

void TableWindow::chooseAndExportText() {
    if (const auto path = modals_.chooseSaveFile(this, QString::fromLatin1(kTextFilter), {}))
        exportText(*path);
}

void TableWindow::exportText(const QString& path) {
    if (!read_)
        return;
    try {
        tablefiles::exportText(files_, local(path), model_->table(), read_->identity);
        statusBar()->showMessage(tr("Exported the text to %1").arg(QFileInfo(path).fileName()));
    } catch (const store::FileError& error) {
        showError(error);
    }
}

void TableWindow::chooseAndExportPatch() {
    if (const auto path = modals_.chooseSaveFile(this, QString::fromLatin1(kPatchFilter), {}))
        exportPatch(*path);
}

void TableWindow::exportPatch(const QString& path) {
    if (!read_ || cleanPath_.isEmpty())
        return;
    const patch::Format format = path.endsWith(QLatin1String(".ips"), Qt::CaseInsensitive)
                                     ? patch::Format::Ips
                                     : patch::Format::Bps;
    try {
        tablefiles::exportPatch(files_, local(cleanPath_), local(path), format, model_->table(),
                                read_->identity);
        statusBar()->showMessage(tr("Exported the patch to %1").arg(QFileInfo(path).fileName()));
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
    drops_.drop(event, this, [this](const QString& path) { openFile(path); });
}
