// The table window through its real widgets, with scripted dialogs and the
// scripted file layer: opening (by the kernel's path, by a name's bytes), edits and
// their marks, undo and redo, find, copy and paste, the selection and the open cell
// field, Save and its refusals, the unsaved-changes question, applying texts and
// patches, comparing and exporting.
#include "table/ItemDelegate.h"
#include "table/StoreTableModel.h"
#include "table/TableView.h"
#include "table/TableWindow.h"
#include "tests/support/FakeModals.h"
#include "tests/support/QtFixtures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <QUrl>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using common::Modals;
using tablewindow::ItemDelegate;
using tablewindow::StoreTableModel;
using tablewindow::TableView;
using tablewindow::TableWindow;

using fixtures::Folder;
using tools::Image;
using Call = ScriptedFileOps::Call;
using Fault = ScriptedFileOps::Fault;

namespace {

// One window with its scripted dialogs and a folder for images.
struct Table {
    FakeModals modals;
    ScriptedFileOps files;
    Folder folder;
    TableWindow window{modals, files};

    Table() { window.show(); }

    std::string open(const Image& image, const char* name = "rom.smc") {
        const auto path = folder.write(name, image);
        files.reset();
        if (!window.openFile(path))
            qWarning("the image did not open");
        return path;
    }
    QModelIndex cell(int store, int slot) const { return window.model().cell(store, slot); }
    int id(int store, int slot) const {
        return cell(store, slot).data(StoreTableModel::ItemIdRole).toInt();
    }
    void set(int store, int slot, int id) {
        QVERIFY(window.model().setData(cell(store, slot), id));
    }
    QAction* action(const QString& text) const {
        for (QAction* menu : window.menuBar()->actions())
            for (QAction* entry : menu->menu()->actions())
                if (entry->text().remove(QLatin1Char('&')) == text)
                    return entry;
        qFatal("no menu entry %s", qPrintable(text));
    }
    const store::Table& shown() const { return window.document().shown(); }
    // Selects the view's cells from (row, column) to (row, column), the current
    // cell at the first.
    void select(int top, int left, int bottom, int right) {
        QAbstractItemModel* view = window.view()->model();
        window.view()->setCurrentIndex(view->index(top, left));
        window.view()->selectionModel()->select(
            QItemSelection(view->index(top, left), view->index(bottom, right)),
            QItemSelectionModel::ClearAndSelect);
    }
};

void writeFile(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", path.c_str());
}

Image twoLayoutImage(std::int64_t length, std::uint32_t seed = 5) {
    return Image::random(seed, length);
}

} // namespace

class TestTableWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    // The table shows every store and slot of either layout, by name and id, and
    // opening writes nothing; the status bar names the layout, and for an image of
    // neither layout's size where it was read.
    void opensEitherLayout_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("headerlessPair"); // a checksum pair where no header puts it
        QTest::addColumn<QString>("layout");
        QTest::newRow("copier header")
            << qint64(tools::kDemoImageLength) << false << "With a 512-byte copier header";
        QTest::newRow("no header")
            << qint64(tools::kHeaderlessImageLength) << false << "Without a copier header";
        QTest::newRow("neither layout's size")
            << qint64(store::kTableEnd + 100) << false
            << "Of neither layout's size: read as with a 512-byte copier header";
        QTest::newRow("neither layout's size, its header where none puts it")
            << qint64(store::kTableEnd + 100) << true
            << "Of neither layout's size: read as without a copier header";
    }
    void opensEitherLayout() {
        QFETCH(qint64, length);
        QFETCH(bool, headerlessPair);
        QFETCH(QString, layout);
        Table t;
        Image image = twoLayoutImage(length);
        // A complement and checksum that sum to 0xFFFF where no header puts them (or
        // zeros: no pair), and zeros where a header puts them.
        const std::array<std::uint8_t, 4> validPair{0x00, 0x10, 0xFF, 0xEF};
        for (std::size_t i = 0; i < validPair.size(); ++i) {
            const auto at = store::Offset(i);
            image.set(store::checksumPairOffset(store::Layout::NoHeader) + at,
                      headerlessPair ? validPair[i] : 0);
            image.set(store::checksumPairOffset(store::Layout::CopierHeader) + at, 0);
        }
        const auto path = t.open(image);
        QCOMPARE(t.window.windowTitle(), QStringLiteral("rom.smc[*] - Quendle store table"));
        QVERIFY(!t.window.isWindowModified());
        QCOMPARE(t.window.view()->model()->rowCount(), 65);
        QCOMPARE(t.window.view()->model()->columnCount(), 7);
        const store::Layout read =
            headerlessPair ? store::Layout::OtherSizeNoHeader : image.layout();
        for (int s : {0, 12, 64})
            for (int k : {0, 6})
                QCOMPARE(t.id(s, k), int(image.at(store::slotOffset(read, s, k))));
        QCOMPARE(t.window.model().headerData(12, Qt::Vertical).toString(),
                 QStringLiteral("12 Burglin Park Egg Stand"));
        QCOMPARE(t.window.model().headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Slot 3"));
        QVERIFY(t.window.statusText().contains(layout));
        QVERIFY(Image::load(path).bytes == image.bytes);
        for (int flags : t.files.openFlags)
            QCOMPARE(flags & O_ACCMODE, O_RDONLY);
    }

    // The file a name leads the kernel to is the file opened and saved: a ".." after a
    // symbolic link is followed, not folded as text, and a name whose bytes are no
    // UTF-8 keeps its bytes, from the command line, a drop and Open Recent alike.
    void theKernelsFileIsOpenedAndSaved() {
        Table t;
        namespace fs = std::filesystem;
        const fs::path root = t.folder.path("tree");
        fs::create_directories(root / "dir");
        fs::create_directories(root / "other" / "deep");
        fs::create_symlink("../other/deep", root / "dir" / "link");
        const Image image = twoLayoutImage(tools::kDemoImageLength, 25);
        const Image decoy = twoLayoutImage(tools::kDemoImageLength, 26);
        image.save((root / "other" / "img.smc").string());
        decoy.save((root / "dir" / "img.smc").string());
        QVERIFY(t.window.openFile((root / "dir" / "link" / ".." / "img.smc").string()));
        QCOMPARE(t.id(9, 1), int(image.record(9)[1]));
        t.set(9, 1, 200);
        QVERIFY(t.window.save());
        QCOMPARE(Image::load((root / "other" / "img.smc").string()).record(9)[1],
                 std::uint8_t(200));
        QVERIFY(Image::load((root / "dir" / "img.smc").string()).bytes == decoy.bytes);

        const std::string odd = t.folder.path("x\xff.smc");
        image.save(odd);
        QVERIFY(t.window.openFile(odd));
        QCOMPARE(t.window.windowTitle(), QStringLiteral("x\\xFF.smc[*] - Quendle store table"));
        t.set(9, 2, 201);
        QVERIFY(t.window.save());
        QCOMPARE(Image::load(odd).record(9)[2], std::uint8_t(201));
        QVERIFY(!fs::exists(t.folder.path("x\xef\xbf\xbd.smc")));

        // Dropped, as a file manager gives it (percent-encoded), and from Open Recent.
        QVERIFY(t.window.openFile((root / "other" / "img.smc").string()));
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     "file://" +
                         QByteArray::fromStdString(t.folder.path("")).toPercentEncoding("/") +
                         "x%FF.smc\r\n");
        const QPoint middle = t.window.rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&t.window, &enter);
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&t.window, &drop);
        QVERIFY(drop.isAccepted());
        QCoreApplication::processEvents();
        QCOMPARE(t.window.fileName(), odd);
        QVERIFY(t.window.openFile((root / "other" / "img.smc").string()));
        QAction* recent = nullptr;
        for (QAction* entry : t.action("Open Recent")->menu()->actions())
            if (entry->text().contains(QStringLiteral("x\\xFF.smc")))
                recent = entry;
        QVERIFY(recent);
        recent->trigger();
        QCOMPARE(t.window.fileName(), odd);
    }

    // Another file renamed over the image, or the image removed, while it is saved:
    // the stores went into the file that was there, the window says so, and the
    // edits stay unsaved; the next Save writes nothing.
    void replacedWhileSaved_data() {
        QTest::addColumn<bool>("removed");
        QTest::newRow("another file renamed over it") << false;
        QTest::newRow("removed") << true;
    }
    void replacedWhileSaved() {
        QFETCH(bool, removed);
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength, 27);
        const Image other = twoLayoutImage(tools::kDemoImageLength, 28);
        const auto path = t.open(image);
        const auto kept = t.folder.path("kept.smc");
        QVERIFY(::link(path.c_str(), kept.c_str()) == 0); // the file written, whatever its name
        const auto otherPath = t.folder.write("other.smc", other);
        t.set(4, 0, 1);
        t.files.reset();
        t.files.beforeCall(Call::Fsync, 1, [&] {
            if (removed)
                ::unlink(path.c_str());
            else
                ::rename(otherPath.c_str(), path.c_str());
        });
        QVERIFY(!t.window.save());
        QCOMPARE(t.modals.errors().size(), 1);
        const QString said = t.modals.errors().front();
        QVERIFY2(said.contains("were written into the file that was at") &&
                     said.contains("The file there now is unchanged") &&
                     said.contains("Your edits are still unsaved."),
                 qPrintable(said));
        QVERIFY(!t.window.statusText().contains("Saved"));
        QVERIFY(t.window.isWindowModified());
        QCOMPARE(Image::load(kept).record(4)[0], std::uint8_t(1));
        if (!removed)
            QVERIFY(Image::load(path).bytes == other.bytes);
        t.files.reset();
        t.modals.clear();
        QVERIFY(!t.window.save());
        if (!removed)
            QVERIFY(Image::load(path).bytes == other.bytes);
        QVERIFY(!std::filesystem::exists(path) == removed);
    }

    // A cell shows its item by name and id, says what it was when changed, and names
    // itself for assistive technology.
    void cellsShowAndMarkTheirItem() {
        Table t;
        Image image = twoLayoutImage(tools::kDemoImageLength);
        image.setRecord(12, {1, 2, 88, 4, 5, 6, 7});
        t.open(image);
        const QModelIndex cell = t.cell(12, 2);
        QCOMPARE(cell.data().toString(), QStringLiteral("Cookie (88)"));
        QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("store 12 Burglin Park Egg Stand, slot 3: Cookie (88)"));
        QVERIFY(!cell.data(StoreTableModel::ChangedRole).toBool());
        t.set(12, 2, 1);
        QVERIFY(cell.data(StoreTableModel::ChangedRole).toBool());
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Franklin badge (1)\nwas: Cookie (88)"));
        // The current cell's whole name and what it was are in the status bar too.
        t.window.view()->setCurrentIndex(t.window.view()->model()->index(12, 2));
        QVERIFY2(
            t.window.statusText().contains("Store 12, slot 3: Franklin badge (1), was Cookie (88)"),
            qPrintable(t.window.statusText()));
        // The row's header marks the store as changed, whichever slot changed.
        QCOMPARE(t.window.model().headerData(12, Qt::Vertical).toString(),
                 QStringLiteral("* 12 Burglin Park Egg Stand"));
        QVERIFY(t.window.model().headerData(12, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(t.window.model().headerData(13, Qt::Vertical).toString().left(3),
                 QStringLiteral("13 "));
        QVERIFY(t.window.isWindowModified());
        QVERIFY(t.window.statusText().contains("1 store changed"));
        // Set back to what was read, it is no change to save.
        t.set(12, 2, 88);
        QVERIFY(!t.window.isWindowModified());
        QVERIFY(!t.action("Save")->isEnabled());
        QVERIFY(t.window.statusText().contains("0 stores changed"));
    }

    // Every change is one undo step: a cell, a paste, a Delete, a revert.
    void everyChangeIsOneUndoStep() {
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength);
        t.open(image);
        QUndoStack& undo = t.window.undoStack();
        t.set(3, 0, 100);
        QCOMPARE(undo.count(), 1);
        t.window.view()->selectionModel()->select(
            QItemSelection(t.window.view()->model()->index(4, 0),
                           t.window.view()->model()->index(5, 6)),
            QItemSelectionModel::ClearAndSelect);
        t.window.deleteCells();
        QCOMPARE(undo.count(), 2);
        for (int k = 0; k < store::kSlotsPerStore; ++k)
            QCOMPARE(t.id(5, k), 0);
        QGuiApplication::clipboard()->setText(QStringLiteral("40 9 9 9 9 9 9 9\n41 $0A 0x0b 12 "
                                                             "13 14 15 16\n"));
        t.window.paste();
        QCOMPARE(undo.count(), 3);
        QCOMPARE(t.id(41, 0), 10);
        QCOMPARE(t.id(41, 1), 11);
        t.window.view()->setCurrentIndex(t.window.view()->model()->index(41, 0));
        t.window.revertStore();
        QCOMPARE(undo.count(), 4);
        QCOMPARE(t.id(41, 0), int(image.record(41)[0]));
        undo.undo();
        QCOMPARE(t.id(41, 0), 10);
        undo.undo();
        QCOMPARE(t.id(40, 0), int(image.record(40)[0]));
        undo.undo();
        QCOMPARE(t.id(5, 6), int(image.record(5)[6]));
        undo.undo();
        QCOMPARE(t.id(3, 0), int(image.record(3)[0]));
        QVERIFY(!t.window.isWindowModified());
        undo.redo();
        QCOMPARE(t.id(3, 0), 100);
        QVERIFY(t.window.isWindowModified());
        t.window.revertAll();
        QCOMPARE(t.window.document().changedStores(), 0);
        QCOMPARE(undo.count(), 2);
    }

    // Open and Reload start a new history: Undo never reaches the image before.
    void undoNeverReachesAnotherImage_data() {
        QTest::addColumn<bool>("reload");
        QTest::newRow("open another") << false;
        QTest::newRow("reload") << true;
    }
    void undoNeverReachesAnotherImage() {
        QFETCH(bool, reload);
        Table t;
        const Image first = twoLayoutImage(tools::kDemoImageLength, 21);
        const auto path = t.open(first, "first.smc");
        t.set(30, 3, 123);
        t.modals.saveAnswers.push_back(Modals::SaveChoice::Discard);
        const Image second = twoLayoutImage(tools::kDemoImageLength, 22);
        if (reload) {
            second.save(path);
            t.window.reload();
        } else {
            t.open(second, "second.smc");
        }
        QVERIFY(!t.window.undoStack().canUndo());
        t.window.undoStack().undo();
        QCOMPARE(t.id(30, 3), int(second.record(30)[3]));
        QVERIFY(!t.window.isWindowModified());
        QVERIFY(t.window.save() == false || Image::load(t.window.fileName()).bytes == second.bytes);
    }

    // Copy gives the selected block, tab-separated; a whole store pasted on another
    // sets it; a bad id pastes nothing and says why.
    void copyAndPasteAsSpreadsheetsDo() {
        Table t;
        Image image = twoLayoutImage(tools::kDemoImageLength);
        image.setRecord(7, {1, 2, 3, 4, 5, 6, 7});
        image.setRecord(8, {11, 12, 13, 14, 15, 16, 17});
        t.open(image);
        t.select(7, 1, 8, 2);
        t.window.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2\t3\n12\t13\n"));
        t.select(7, 0, 7, 6);
        t.window.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\t2\t3\t4\t5\t6\t7\n"));
        t.select(30, 3, 30, 3); // anywhere in store 30
        t.window.paste();
        QCOMPARE(t.shown()[30], (store::Record{1, 2, 3, 4, 5, 6, 7}));

        t.select(20, 4, 20, 4);
        QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n4\t5\n"));
        t.window.paste();
        QCOMPARE(t.id(20, 4), 1);
        QCOMPARE(t.id(21, 5), 5);
        t.modals.clear();
        const int steps = t.window.undoStack().count();
        for (const char* refused : {"1\t300\n", "99 1 2 3 4 5 6 7\n", "1\t2\t3\t4\n"}) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(refused));
            t.window.paste();
        }
        QCOMPARE(t.window.undoStack().count(), steps);
        QCOMPARE(t.modals.errors().size(), 3);
        QVERIFY(t.modals.errors()[0].contains("There is no item \"300\""));
        QVERIFY(t.modals.errors()[1].contains("line 1: \"99\": expected a store number"));
        QVERIFY(t.modals.errors()[2].contains("past slot 7"));
        for (const QString& error : t.modals.errors())
            QVERIFY(error.endsWith("Nothing was pasted."));
    }

    // A cursor move without Shift makes the cell moved to the selection, as in a
    // spreadsheet: Delete then sets that cell alone.
    void aMoveWithoutShiftCollapsesTheSelection_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << int(Qt::NoModifier);
        QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier);
    }
    void aMoveWithoutShiftCollapsesTheSelection() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Table t;
        Image image(tools::kDemoImageLength);
        for (int s = 0; s < 65; ++s)
            image.setRecord(s, {9, 9, 9, 9, 9, 9, 9});
        t.open(image);
        t.select(10, 1, 12, 3);
        t.window.view()->setFocus();
        QTest::keyClick(t.window.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QModelIndexList selected = t.window.view()->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.front(), t.window.view()->currentIndex());
        t.window.deleteCells();
        int zeroed = 0;
        for (int s = 0; s < 65; ++s)
            for (int k = 0; k < store::kSlotsPerStore; ++k)
                zeroed += t.id(s, k) == 0;
        QCOMPARE(zeroed, 1);
        // Shift extends it.
        const bool atRight = t.window.view()->currentIndex().column() == 6;
        QTest::keyClick(t.window.view(), atRight ? Qt::Key_Left : Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(t.window.view()->selectionModel()->selectedIndexes().size(), 2);
    }

    // A field still open is committed before a command, or keeps it from running
    // and says why; Enter takes a part of a name that one item alone holds.
    void anOpenFieldIsCommittedFirst() {
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength, 23);
        const auto path = t.open(image);
        t.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&t.window));
        TableView* view = t.window.view();
        // The field open on a cell, with text typed into it.
        const auto typeInto = [&](int store, int slot, const QString& text) {
            view->setFocus();
            view->setCurrentIndex(view->model()->index(store, slot));
            view->edit(view->currentIndex());
            auto* field = qobject_cast<QComboBox*>(view->indexWidget(view->currentIndex()));
            if (field)
                field->lineEdit()->setText(text);
            return field;
        };
        // Ctrl+S with a typed value: saved with it.
        QVERIFY(typeInto(2, 0, QStringLiteral("cookie")));
        QVERIFY(t.window.save());
        QCOMPARE(Image::load(path).record(2)[0], std::uint8_t(88));
        // Enter on a name no item has: the field stays open and the status bar says why.
        QComboBox* field = typeInto(2, 1, QStringLiteral("no such thing"));
        QVERIFY(field);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(view->indexWidget(view->currentIndex()), field);
        QVERIFY2(t.window.statusText().contains("No item's name holds \"no such thing\""),
                 qPrintable(t.window.statusText()));
        // Save refuses to run past it.
        QVERIFY(!t.window.save());
        QCOMPARE(Image::load(path).record(2)[1], image.record(2)[1]);
        // Enter on a part that one item alone holds takes that item.
        field->lineEdit()->setText(QStringLiteral("franklin"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(t.id(2, 1), 1);
        // Quit with a typed value asks about it.
        QVERIFY(typeInto(3, 0, QStringLiteral("$58")));
        t.modals.saveAnswers.push_back(Modals::SaveChoice::Cancel);
        QVERIFY(!t.window.close());
        QCOMPARE(t.modals.questions, 1);
        QCOMPARE(t.id(3, 0), 88);
    }

    // Find matches items by the one rule of find: an id in any form, the cell's own
    // text, or any part of a name; store names only when asked. The status bar
    // counts grammatically, and the filter shows only the stores with a match.
    void findCountsAndFilters_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("storesNamed");
        QTest::addColumn<QString>("said");
        QTest::newRow("part of a name, any case") << "cOOk" << false << "3 slots in 2 stores match";
        QTest::newRow("an id in hexadecimal") << "$58" << false << "3 slots in 2 stores match";
        QTest::newRow("the cell's own text")
            << "Cookie (88)" << false << "3 slots in 2 stores match";
        QTest::newRow("an id, not names that hold it")
            << "1" << false << "1 slot in 1 store matches";
        QTest::newRow("an id past 255")
            << "300" << false << "There is no item 300: ids run from 0 to 255";
        QTest::newRow("a store's name, not asked")
            << "egg stand" << false << "No item's name holds \"egg stand\"";
        QTest::newRow("a store's name, asked") << "egg stand" << true << "7 slots in 1 store match";
    }
    void findCountsAndFilters() {
        QFETCH(QString, query);
        QFETCH(bool, storesNamed);
        QFETCH(QString, said);
        Table t;
        Image image(tools::kDemoImageLength);
        image.setRecord(3, {88, 88, 0, 0, 0, 0, 0});
        image.setRecord(7, {1, 0, 0, 0, 0, 0, 0});
        image.setRecord(50, {0, 0, 0, 0, 0, 0, 88});
        t.open(image);
        t.window.storesNamedBox()->setChecked(storesNamed);
        t.window.findField()->setText(query);
        QVERIFY2(t.window.statusText().contains(said), qPrintable(t.window.statusText()));
        t.window.onlyMatchesBox()->setChecked(true);
        QCOMPARE(t.window.view()->model()->rowCount(), t.window.model().found().matchingStores);
    }

    // F3 and Enter in the find field go to the next match, Shift+F3 to the one before,
    // round past the end; a paste goes to the rows the filter shows.
    void matchesAreOneKeyAway() {
        Table t;
        Image image(tools::kDemoImageLength);
        image.setRecord(3, {88, 88, 0, 0, 0, 0, 0});
        image.setRecord(50, {0, 0, 0, 0, 0, 0, 88});
        t.open(image);
        t.window.findField()->setText(QStringLiteral("cookie"));
        const auto at = [&] {
            const QModelIndex current = t.window.view()->currentIndex();
            return std::make_pair(current.row(), current.column());
        };
        t.window.view()->setCurrentIndex(t.window.view()->model()->index(0, 0));
        t.action("Find next")->trigger();
        QCOMPARE(at(), std::make_pair(3, 0));
        QTest::keyClick(t.window.findField(), Qt::Key_Return);
        QCOMPARE(at(), std::make_pair(3, 1));
        t.action("Find next")->trigger();
        QCOMPARE(at(), std::make_pair(50, 6));
        t.action("Find next")->trigger();
        QCOMPARE(at(), std::make_pair(3, 0));
        QVERIFY(t.window.statusText().contains("Went round to the first match"));
        t.action("Find previous")->trigger();
        QCOMPARE(at(), std::make_pair(50, 6));
        QCOMPARE(t.action("Find next")->shortcut(), QKeySequence(Qt::Key_F3));

        // A paste goes to the rows shown: stores 3 and 50, with those between hidden.
        t.window.onlyMatchesBox()->setChecked(true);
        QCOMPARE(t.window.view()->model()->rowCount(), 2);
        t.select(0, 2, 0, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("1\n2\n"));
        t.window.paste();
        QCOMPARE(t.id(3, 2), 1);
        QCOMPARE(t.id(50, 2), 2);
        QCOMPARE(t.id(4, 2), 0);
        t.window.onlyMatchesBox()->setChecked(false);
        QCOMPARE(t.window.view()->model()->rowCount(), 65);

        // Next change goes through the changed slots in the order shown.
        t.window.view()->setCurrentIndex(t.window.view()->model()->index(0, 0));
        t.action("Next change")->trigger();
        QCOMPARE(at(), std::make_pair(3, 2));
        t.action("Next change")->trigger();
        QCOMPARE(at(), std::make_pair(50, 2));
        t.action("Previous change")->trigger();
        QCOMPARE(at(), std::make_pair(3, 2));
        QVERIFY(t.action("Next change")->shortcut() == QKeySequence(Qt::Key_F8));
    }

    // Save writes every changed store, one positioned write per run of consecutive
    // stores and one flush, and nothing else; the marks clear.
    void saveWritesTheChangedStoresInRuns_data() {
        QTest::addColumn<qint64>("length");
        for (const auto& row : fixtures::kLayoutRows)
            QTest::newRow(row.name) << qint64(row.length);
    }
    void saveWritesTheChangedStoresInRuns() {
        QFETCH(qint64, length);
        Table t;
        const Image image = twoLayoutImage(length, 7);
        const auto path = t.open(image);
        for (int s : {3, 4, 40})
            t.set(s, 1, 200 + s);
        t.files.reset();
        QVERIFY(t.window.save());
        QCOMPARE(std::count(t.files.log.begin(), t.files.log.end(), Call::Pwrite), 2);
        QCOMPARE(std::count(t.files.log.begin(), t.files.log.end(), Call::Fsync), 1);
        Image expected = image;
        for (int s : {3, 4, 40}) {
            auto record = image.record(s);
            record[1] = std::uint8_t(200 + s);
            expected.setRecord(s, record);
        }
        QVERIFY(Image::load(path).bytes == expected.bytes);
        QVERIFY(!t.window.isWindowModified());
        QCOMPARE(t.window.document().changedStores(), 0);
        QVERIFY(t.window.statusText().contains("Saved 3 stores"));
    }

    // A Save that another program's change makes unsafe writes nothing, says so in
    // the editor's words, and keeps the edits.
    void saveRefusesWhatChangedOnDisk() {
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength, 8);
        const auto path = t.open(image);
        t.set(10, 0, 1);
        Image theirs = image;
        theirs.set(theirs.slotAt(10, 4), std::uint8_t(theirs.at(theirs.slotAt(10, 4)) ^ 0x5A));
        theirs.save(path);
        QVERIFY(!t.window.save()); // the offer of Reload keeping my edits, declined
        QCOMPARE(t.modals.errors().size(), 1);
        QCOMPARE(t.modals.offered.size(), 1);
        // In this window's words: its own remedies, none of the editor's.
        const QString said = t.modals.errors().front();
        QVERIFY2(said.contains("Store 10") && said.contains("another program has changed it") &&
                     said.contains("File > Reload keeping my edits") &&
                     said.contains("Nothing was written.") && !said.contains("OpenRom") &&
                     !said.contains("Choose the store"),
                 qPrintable(said));
        QVERIFY(Image::load(path).bytes == theirs.bytes);
        QVERIFY(t.window.isWindowModified());
        QCOMPARE(t.id(10, 0), 1);
    }

    // Another program's change, refused by Save, is taken in by Reload keeping my
    // edits (offered in the refusal): its slots take the file's ids, the edits stay,
    // a slot both changed keeps the edit as a conflict; one undo step, and nothing
    // written until Save, which then writes the edits over the other program's.
    void reloadKeepingMyEdits() {
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength, 29);
        const auto path = t.open(image);
        t.set(10, 0, 1);
        t.set(11, 0, 2);
        Image theirs = image;
        theirs.setRecord(12, {9, 9, 9, 9, 9, 9, 9}); // only theirs
        auto record = theirs.record(11);
        record[0] = 3; // both: a conflict
        theirs.setRecord(11, record);
        theirs.save(path);
        const int steps = t.window.undoStack().count();
        t.modals.offerAnswers.push_back(true);
        QVERIFY(!t.window.save());
        QCOMPARE(t.modals.offered, QStringList{QStringLiteral("Reload keeping my edits")});
        QVERIFY(t.modals.errors().front().contains("another program has changed it"));
        QVERIFY(Image::load(path).bytes == theirs.bytes); // nothing written yet
        QCOMPARE(t.id(10, 0), 1);
        QCOMPARE(t.id(11, 0), 2);
        QCOMPARE(t.id(12, 3), 9);
        QVERIFY(t.cell(11, 0).data(StoreTableModel::ConflictRole).toBool());
        QCOMPARE(t.window.model().headerData(11, Qt::Vertical).toString().left(5),
                 QStringLiteral("! 11 "));
        QVERIFY2(
            t.window.statusText().contains("1 conflict kept against the file: store 11 slot 1"),
            qPrintable(t.window.statusText()));
        QCOMPARE(t.window.undoStack().count(), steps + 1);
        QVERIFY(t.window.isWindowModified());
        // Next change reaches the conflict.
        t.window.view()->setCurrentIndex(t.window.view()->model()->index(10, 6));
        t.window.goToChange(false);
        QCOMPARE(t.window.view()->currentIndex().row(), 11);
        QVERIFY(t.window.save());
        Image expected = theirs;
        record = expected.record(10);
        record[0] = 1;
        expected.setRecord(10, record);
        record = expected.record(11);
        record[0] = 2;
        expected.setRecord(11, record);
        QVERIFY(Image::load(path).bytes == expected.bytes);
        QVERIFY(!t.cell(11, 0).data(StoreTableModel::ConflictRole).toBool());
    }

    // Open, Reload and closing ask Save, Discard or Cancel when there are unsaved
    // changes, and only then.
    void unsavedChangesAreAskedAbout_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("saved");
        QTest::newRow("save") << int(Modals::SaveChoice::Save) << true << true;
        QTest::newRow("discard") << int(Modals::SaveChoice::Discard) << true << false;
        QTest::newRow("cancel") << int(Modals::SaveChoice::Cancel) << false << false;
    }
    void unsavedChangesAreAskedAbout() {
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, saved);
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength, 9);
        const auto path = t.open(image);
        const auto other = t.folder.write("other.smc", twoLayoutImage(tools::kDemoImageLength, 10));
        QVERIFY(t.window.openFile(other)); // nothing to ask
        QCOMPARE(t.modals.questions, 0);
        t.window.openFile(path);
        t.set(1, 0, 77);
        t.modals.saveAnswers.push_back(Modals::SaveChoice(answer));
        QCOMPARE(t.window.openFile(other), goesOn);
        QCOMPARE(t.modals.questions, 1);
        QCOMPARE(Image::load(path).record(1)[0] == 77, saved);
        QCOMPARE(t.window.fileName().ends_with("other.smc"), goesOn);
        // File > Open asks once, before its dialog.
        if (goesOn) {
            t.window.openFile(path);
            t.set(1, 1, 78);
            t.modals.questions = 0;
            t.modals.saveAnswers.push_back(Modals::SaveChoice::Discard);
            t.modals.fileAnswers.push_back(QString::fromStdString(other));
            t.action("Open...")->trigger();
            QCOMPARE(t.modals.questions, 1);
            QVERIFY(t.window.fileName().ends_with("other.smc"));
        }

        // Reload asks the same: the edit is saved and read again, dropped, or kept.
        Table r;
        r.open(image);
        r.window.reload(); // nothing to ask
        QCOMPARE(r.modals.questions, 0);
        r.set(2, 0, 77);
        r.modals.saveAnswers.push_back(Modals::SaveChoice(answer));
        r.window.reload();
        QCOMPARE(r.modals.questions, 1);
        QCOMPARE(r.id(2, 0) == 77, !goesOn || saved);
        QCOMPARE(r.window.isWindowModified(), !goesOn);
        // And so does closing the window, which Cancel keeps open.
        r.set(3, 0, 77);
        r.modals.saveAnswers.push_back(Modals::SaveChoice(answer));
        QCOMPARE(r.window.close(), goesOn);
        QCOMPARE(r.modals.questions, 2);
        QCOMPARE(r.window.isVisible(), !goesOn);
    }

    // Applying a text or a patch sets the cells of the table shown, as load would
    // set the stores of an image that holds it; a bad text is refused in load's words,
    // but for its hints, and a FIFO or a device at once.
    void applyingTextsAndPatches() {
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength, 11);
        const auto path = t.open(image);
        const auto text = t.folder.path("edit.txt");
        writeFile(text, "quendle-stores-table 1\n5 1 2 3 4 5 6 7\n");
        t.window.applyFile(text);
        QCOMPARE(t.id(5, 6), 7);
        QCOMPARE(t.window.undoStack().count(), 1);
        QVERIFY(t.window.isWindowModified());

        // Store 6 edited, then a text that lists the file's own ids for it: the edit is
        // set back, and Save writes nothing for store 6.
        t.set(6, 0, std::uint8_t(image.record(6)[0] ^ 1));
        QByteArray own = "quendle-stores-table 1\n6";
        for (std::uint8_t id : image.record(6))
            own += " " + QByteArray::number(id);
        writeFile(t.folder.path("own.txt"), own + "\n");
        t.window.applyFile(t.folder.path("own.txt"));
        QCOMPARE(t.id(6, 0), int(image.record(6)[0]));
        QVERIFY2(t.window.statusText().contains("1 slot set"), qPrintable(t.window.statusText()));

        const auto bad = t.folder.path("bad.txt");
        writeFile(bad, "quendle-stores-table 1\n5 1 2 3 4 5 6 300\n");
        t.window.applyFile(bad);
        QCOMPARE(t.modals.errors().size(), 1);
        QVERIFY2(t.modals.errors().front().contains("line 2: \"300\": expected an item id"),
                 qPrintable(t.modals.errors().front()));
        const int steps = t.window.undoStack().count();

        // No command line's hints; a FIFO refused at once; a spreadsheet's own file named.
        t.modals.clear();
        t.window.applyFile(path); // the image itself
        const auto fifo = t.folder.path("pipe");
        QVERIFY(::mkfifo(fifo.c_str(), 0600) == 0);
        t.window.applyFile(fifo);
        writeFile(t.folder.path("sheet.xlsx"), QByteArray("PK\x03\x04rest of a zip"));
        t.window.applyFile(t.folder.path("sheet.xlsx"));
        QCOMPARE(t.modals.errors().size(), 3);
        QVERIFY2(t.modals.errors()[0].contains("is a ROM image, not a store table text or a patch"),
                 qPrintable(t.modals.errors()[0]));
        QVERIFY2(t.modals.errors()[1].contains("is a FIFO (a named pipe), not a regular file"),
                 qPrintable(t.modals.errors()[1]));
        QVERIFY2(t.modals.errors()[2].contains("save it as CSV"), qPrintable(t.modals.errors()[2]));
        for (const QString& error : t.modals.errors())
            QVERIFY2(!error.contains("load ") && error.contains("Nothing was written."),
                     qPrintable(error));
        t.window.compareWith(fifo);
        QCOMPARE(t.modals.errors().size(), 4);
        QCOMPARE(t.window.undoStack().count(), steps);
    }

    // Compared with a clean image, the cells that differ are marked; the patch
    // exported from it gives, loaded into the clean image, the table shown.
    void compareAndExportAPatch() {
        Table t;
        const Image clean = twoLayoutImage(tools::kDemoImageLength, 12);
        Image hack = clean;
        hack.setRecord(20, {9, 9, 9, 9, 9, 9, 9});
        t.open(hack, "hack.smc");
        const auto cleanPath = t.folder.write("clean.smc", clean);
        t.window.compareWith(cleanPath);
        QVERIFY(t.cell(20, 0).data(StoreTableModel::DiffersFromCleanRole).toBool());
        QVERIFY(!t.cell(21, 0).data(StoreTableModel::DiffersFromCleanRole).toBool());
        t.set(21, 0, 1);
        const auto patchPath = t.folder.path("stores.bps");
        t.window.exportPatch(patchPath);
        QVERIFY2(t.modals.errors().isEmpty(), qPrintable(t.modals.errors().join('\n')));
        Table other;
        other.open(clean, "clean.smc");
        other.window.applyFile(patchPath);
        QVERIFY(other.modals.errors().isEmpty());
        QCOMPARE(other.shown(), t.shown());
        // The BPS patch is for the clean image alone: the hack refuses it, naming the
        // patch and the byte of it at fault, and keeps its cells.
        const store::Table shown = t.shown();
        t.window.applyFile(patchPath);
        QCOMPARE(t.modals.errors().size(), 1);
        QVERIFY2(t.modals.errors().front().contains("stores.bps\": byte "),
                 qPrintable(t.modals.errors().front()));
        QCOMPARE(t.shown(), shown);
    }

    // Export text follows the name's extension as dump -o does; Export patch writes
    // the filter's format and gives a bare name its suffix; the status names the
    // format, and an IPS patch of an image with a copier header gets the command's
    // note.
    void exportsFollowTheNameAndTheFilter() {
        Table t;
        const Image clean = twoLayoutImage(tools::kDemoImageLength, 24);
        t.open(clean, "hack.smc");
        t.window.compareWith(t.folder.write("clean.smc", clean));
        t.set(3, 2, 3);
        const auto read = [&](const char* name) {
            QFile file(QString::fromStdString(t.folder.path(name)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        t.window.exportText(t.folder.path("t.csv"));
        QVERIFY(read("t.csv").startsWith("store,store name"));
        QVERIFY(t.window.statusText().contains("Exported the CSV table to t.csv"));
        t.window.exportText(t.folder.path("t.asm"));
        QVERIFY(read("t.asm").contains("\nhirom\n"));
        t.window.exportText(t.folder.path("plain"));
        QVERIFY(read("plain.txt").startsWith("quendle-stores-table 1"));

        t.modals.saveFileAnswers.push_back(
            {QString::fromStdString(t.folder.path("bare")), QStringLiteral("IPS patches (*.ips)")});
        t.action("Export patch...")->trigger();
        QVERIFY(read("bare.ips").startsWith("PATCH"));
        QVERIFY(t.window.statusText().contains("Exported the IPS patch to bare.ips"));
        QCOMPARE(t.modals.messages().size(), 1);
        QVERIFY2(t.modals.messages().front().contains("patchers apply it 512 bytes early"),
                 qPrintable(t.modals.messages().front()));
        t.modals.saveFileAnswers.push_back({QString::fromStdString(t.folder.path("bare2")),
                                            QStringLiteral("BPS patches (*.bps)")});
        t.action("Export patch...")->trigger();
        QVERIFY(read("bare2.bps").startsWith("BPS1"));
        t.modals.saveFileAnswers.push_back(
            {QString::fromStdString(t.folder.path("t2")), QStringLiteral("CSV tables (*.csv)")});
        t.action("Export text...")->trigger();
        QVERIFY(read("t2.csv").startsWith("store,"));

        // A folder that is not there: the refusal says that nothing was written.
        t.modals.clear();
        t.window.exportText(t.folder.path("no/such/folder/t.txt"));
        QCOMPARE(t.modals.errors().size(), 1);
        QVERIFY2(t.modals.errors().front().contains("Nothing was written."),
                 qPrintable(t.modals.errors().front()));
    }

    // A changed cell's colour reads on light and dark palettes, the default blue
    // link on a dark base among them.
    void changedCellsReadOnAnyPalette_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("alternate");
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<QColor>("link");
        QTest::newRow("light, blue links") << QColor(Qt::white) << QColor(0xF7, 0xF7, 0xF7)
                                           << QColor(0x30, 0x8C, 0xC6) << QColor(Qt::blue);
        QTest::newRow("dark, the default blue links")
            << QColor(0x20, 0x20, 0x20) << QColor(0x35, 0x35, 0x35) << QColor(0x2A, 0x82, 0xDA)
            << QColor(Qt::blue);
        // Fusion's dark palette keeps blue links, with an alternate base of 0x424242.
        QTest::newRow("Fusion's dark palette")
            << QColor(0x2A, 0x2A, 0x2A) << QColor(0x42, 0x42, 0x42) << QColor(0x2A, 0x82, 0xDA)
            << QColor(0x00, 0x00, 0xFF);
        QTest::newRow("dark, light links") << QColor(0x23, 0x26, 0x29) << QColor(0x31, 0x36, 0x3B)
                                           << QColor(0x3D, 0xAE, 0xE9) << QColor(0x29, 0x80, 0xB9);
        QTest::newRow("black, dark links") << QColor(Qt::black) << QColor(0x10, 0x10, 0x10)
                                           << QColor(0x00, 0x00, 0x80) << QColor(0x00, 0x00, 0x80);
    }
    void changedCellsReadOnAnyPalette() {
        QFETCH(QColor, base);
        QFETCH(QColor, alternate);
        QFETCH(QColor, highlight);
        QFETCH(QColor, link);
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::AlternateBase, alternate);
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(QPalette::Link, link);
        const QColor shown = ItemDelegate::changedColour(palette);
        const QColor selected = ItemDelegate::changedSelectedColour(palette);
        for (const QColor& background : {base, alternate})
            QVERIFY2(ItemDelegate::contrast(shown, background) >= ItemDelegate::kLeastContrast,
                     qPrintable(shown.name() + " on " + background.name()));
        QVERIFY2(ItemDelegate::contrast(selected, highlight) >= ItemDelegate::kLeastContrast,
                 qPrintable(selected.name() + " on " + highlight.name()));
        if (ItemDelegate::contrast(link, base) >= ItemDelegate::kLeastContrast &&
            ItemDelegate::contrast(link, alternate) >= ItemDelegate::kLeastContrast)
            QCOMPARE(shown, link); // a link colour that reads is kept as it is
    }

    // The seven slots fit a window on a 1280-pixel screen: a name is elided, its id
    // kept, and whole in the tooltip; View > Ids only narrows the columns to ids.
    void theWholeTableInView() {
        Table t;
        Image image = twoLayoutImage(tools::kDemoImageLength, 30);
        image.setRecord(4, {80, 80, 80, 80, 80, 80, 80}); // Goddess ribbon
        t.open(image);
        TableView* view = t.window.view();
        const int tableWidth =
            view->verticalHeader()->width() + view->horizontalHeader()->length() +
            view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 * view->frameWidth();
        QVERIFY2(tableWidth <= 1280 * 9 / 10, qPrintable(QString::number(tableWidth)));
        // What the delegate draws: the name cut short, the id whole.
        struct Shown : ItemDelegate {
            using ItemDelegate::ItemDelegate;
            QString text(const QModelIndex& index, int width) const {
                QStyleOptionViewItem option;
                option.rect = QRect(0, 0, width, 20);
                initStyleOption(&option, index);
                return option.text;
            }
        } delegate;
        const QString narrow = delegate.text(t.cell(4, 0), 90);
        QVERIFY2(narrow.endsWith(QStringLiteral("\u2026 (80)")), qPrintable(narrow));
        QCOMPARE(delegate.text(t.cell(4, 0), 400), QStringLiteral("Goddess ribbon (80)"));
        QVERIFY(t.cell(4, 0).data(Qt::ToolTipRole).toString().startsWith("Goddess ribbon (80)"));

        const int nameColumn = view->columnWidth(0);
        t.action("Ids only")->trigger();
        QCOMPARE(t.cell(4, 0).data().toString(), QStringLiteral("80"));
        QVERIFY(view->columnWidth(0) < nameColumn / 2);
        t.action("Ids only")->trigger();
        QCOMPARE(view->columnWidth(0), nameColumn);
    }

    // A narrow window cuts the labels of the status bar, never the message.
    void theMessageIsNeverCut() {
        Table t;
        t.open(twoLayoutImage(tools::kDemoImageLength, 31), "show-demo.smc");
        t.window.resize(420, 300);
        QCoreApplication::processEvents();
        auto* message = t.window.findChild<QLabel*>(QStringLiteral("message"));
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("Opened show-demo.smc"));
        QVERIFY2(message->width() >= message->fontMetrics().horizontalAdvance(message->text()),
                 qPrintable(QString::number(message->width())));
    }

    // A dropped local file opens as in the editor; two files are refused.
    void droppedFilesOpenByTheEditorsRule() {
        Table t;
        t.open(twoLayoutImage(tools::kDemoImageLength, 14));
        const auto dropped = QString::fromStdString(
            t.folder.write("drop.sfc", twoLayoutImage(tools::kHeaderlessImageLength, 15)));
        const QPoint middle = t.window.rect().center();
        QMimeData two, one;
        two.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(dropped)});
        one.setUrls({QUrl::fromLocalFile(dropped)});
        QDropEvent refused(QPointF(middle), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&t.window, &refused);
        QVERIFY(!refused.isAccepted());
        QDragEnterEvent enter(middle, Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&t.window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent taken(QPointF(middle), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&t.window, &taken);
        QVERIFY(taken.isAccepted());
        QCoreApplication::processEvents();
        QCOMPARE(t.window.fileName(), dropped.toStdString());
        QVERIFY(t.window.statusText().contains("Without a copier header"));
    }

    // The item editor takes a name, "Name (id)" and an id in any of its forms.
    void theItemEditorTakesNamesAndIds_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("id");
        QTest::newRow("a decimal id") << "88" << 88;
        QTest::newRow("0x") << "0x58" << 88;
        QTest::newRow("$") << "$58" << 88;
        QTest::newRow("as the list shows it") << "Cookie (88)" << 88;
        QTest::newRow("a name, any case") << "cookie" << 88;
        QTest::newRow("a part one item holds") << "franklin" << 1;
        QTest::newRow("past 255") << "256" << -1;
        QTest::newRow("no such item") << "Cookies" << -1;
    }
    void theItemEditorTakesNamesAndIds() {
        QFETCH(QString, typed);
        QFETCH(int, id);
        QCOMPARE(ItemDelegate::itemOf(typed).value_or(-1), id);
    }
};

QTEST_MAIN(TestTableWindow)
#include "test_tablewindow.moc"
