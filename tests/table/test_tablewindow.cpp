// The table window through its real widgets, with scripted dialogs and the
// scripted file layer: opening, edits and their marks, undo and redo, find, copy
// and paste, Save and its refusals, the unsaved-changes question, applying texts
// and patches, comparing and exporting.
#include "FakeModals.h"
#include "QtFixtures.h"
#include "ItemDelegate.h"
#include "StoreTableModel.h"
#include "TableWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <QUrl>
#include <filesystem>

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
        if (!window.openFile(QString::fromStdString(path)))
            qWarning("the image did not open");
        return path;
    }
    QModelIndex cell(int store, int slot) const { return window.model().index(store, slot - 1); }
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
};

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
    // opening writes nothing.
    void opensEitherLayout_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("layout");
        QTest::newRow("copier header")
            << qint64(tools::kDemoImageLength) << "With a 512-byte copier header";
        QTest::newRow("no header")
            << qint64(tools::kHeaderlessImageLength) << "Without a copier header";
    }
    void opensEitherLayout() {
        QFETCH(qint64, length);
        QFETCH(QString, layout);
        Table t;
        const Image image = twoLayoutImage(length);
        const auto path = t.open(image);
        QCOMPARE(t.window.windowTitle(), QStringLiteral("rom.smc[*] - Quendle store table"));
        QVERIFY(!t.window.isWindowModified());
        QCOMPARE(t.window.view()->model()->rowCount(), 65);
        QCOMPARE(t.window.view()->model()->columnCount(), 7);
        for (int s : {0, 12, 64})
            for (int k : {1, 7})
                QCOMPARE(t.id(s, k), int(image.record(s)[std::size_t(k - 1)]));
        QCOMPARE(t.window.model().headerData(12, Qt::Vertical).toString(),
                 QStringLiteral("12 Burglin Park Egg Stand"));
        QCOMPARE(t.window.model().headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Slot 3"));
        QVERIFY(t.window.statusText().contains(layout));
        QVERIFY(Image::load(path).bytes == image.bytes);
        for (int flags : t.files.openFlags)
            QCOMPARE(flags & O_ACCMODE, O_RDONLY);
    }

    // A cell shows its item by name and id, says what it was when changed, and names
    // itself for assistive technology.
    void cellsShowAndMarkTheirItem() {
        Table t;
        Image image = twoLayoutImage(tools::kDemoImageLength);
        image.setRecord(12, {1, 2, 88, 4, 5, 6, 7});
        t.open(image);
        const QModelIndex cell = t.cell(12, 3);
        QCOMPARE(cell.data().toString(), QStringLiteral("Cookie (88)"));
        QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("store 12 Burglin Park Egg Stand, slot 3: Cookie (88)"));
        QVERIFY(!cell.data(StoreTableModel::ChangedRole).toBool());
        t.set(12, 3, 1);
        QVERIFY(cell.data(StoreTableModel::ChangedRole).toBool());
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("was: Cookie (88)"));
        QVERIFY(t.window.isWindowModified());
        QVERIFY(t.window.statusText().contains("1 store changed"));
    }

    // Every change is one undo step: a cell, a paste, a Delete, a revert.
    void everyChangeIsOneUndoStep() {
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength);
        t.open(image);
        QUndoStack& undo = t.window.undoStack();
        t.set(3, 1, 100);
        QCOMPARE(undo.count(), 1);
        t.window.view()->selectionModel()->select(
            QItemSelection(t.window.view()->model()->index(4, 0),
                           t.window.view()->model()->index(5, 6)),
            QItemSelectionModel::ClearAndSelect);
        t.window.deleteCells();
        QCOMPARE(undo.count(), 2);
        for (int k = 1; k <= 7; ++k)
            QCOMPARE(t.id(5, k), 0);
        QGuiApplication::clipboard()->setText(QStringLiteral("40 9 9 9 9 9 9 9\n41 $0A 0x0b 12 "
                                                             "13 14 15 16\n"));
        t.window.paste();
        QCOMPARE(undo.count(), 3);
        QCOMPARE(t.id(41, 1), 10);
        QCOMPARE(t.id(41, 2), 11);
        t.window.view()->setCurrentIndex(t.window.view()->model()->index(41, 0));
        t.window.revertStore();
        QCOMPARE(undo.count(), 4);
        QCOMPARE(t.id(41, 1), int(image.record(41)[0]));
        undo.undo();
        QCOMPARE(t.id(41, 1), 10);
        undo.undo();
        QCOMPARE(t.id(40, 1), int(image.record(40)[0]));
        undo.undo();
        QCOMPARE(t.id(5, 7), int(image.record(5)[6]));
        undo.undo();
        QCOMPARE(t.id(3, 1), int(image.record(3)[0]));
        QVERIFY(!t.window.isWindowModified());
        undo.redo();
        QCOMPARE(t.id(3, 1), 100);
        QVERIFY(t.window.isWindowModified());
        t.window.revertAll();
        QCOMPARE(t.window.model().changedStores(), 0);
        QCOMPARE(undo.count(), 2);
    }

    // Copy gives ids separated by tabs and lines, and a whole store a line of the
    // text; a block pastes from the current cell on, and a bad id pastes nothing.
    void copyAndPasteAsSpreadsheetsDo() {
        Table t;
        Image image = twoLayoutImage(tools::kDemoImageLength);
        image.setRecord(7, {1, 2, 3, 4, 5, 6, 7});
        image.setRecord(8, {11, 12, 13, 14, 15, 16, 17});
        t.open(image);
        QAbstractItemModel* shown = t.window.view()->model();
        t.window.view()->selectionModel()->select(
            QItemSelection(shown->index(7, 1), shown->index(8, 2)),
            QItemSelectionModel::ClearAndSelect);
        t.window.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2\t3\n12\t13\n"));
        t.window.view()->selectionModel()->select(
            QItemSelection(shown->index(7, 0), shown->index(7, 6)),
            QItemSelectionModel::ClearAndSelect);
        t.window.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("7 1 2 3 4 5 6 7\n"));

        t.window.view()->setCurrentIndex(shown->index(20, 5));
        QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\t3\n4\t5\t6\n"));
        t.window.paste();
        QCOMPARE(t.id(20, 6), 1);
        QCOMPARE(t.id(20, 7), 2); // the third column falls past slot 7
        QCOMPARE(t.id(21, 6), 4);
        t.modals.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("1\t300\n"));
        const int steps = t.window.undoStack().count();
        t.window.paste();
        QCOMPARE(t.window.undoStack().count(), steps);
        QCOMPARE(t.modals.errors().size(), 1);
        QVERIFY(t.modals.errors().front().contains("\"300\""));
    }

    // Find takes an item's id or any part of its name, or a store's name; the
    // status bar counts the slots and stores, and the filter shows only those stores.
    void findCountsAndFilters() {
        Table t;
        Image image(tools::kDemoImageLength);
        image.setRecord(3, {88, 88, 0, 0, 0, 0, 0});
        image.setRecord(50, {0, 0, 0, 0, 0, 0, 88});
        t.open(image);
        t.window.findField()->setText(QStringLiteral("cOOk"));
        QVERIFY2(t.window.statusText().contains("3 slots in 2 stores match"),
                 qPrintable(t.window.statusText()));
        QVERIFY(t.cell(3, 1).data(StoreTableModel::MatchRole).toBool());
        QVERIFY(!t.cell(3, 3).data(StoreTableModel::MatchRole).toBool());
        t.window.onlyMatchesBox()->setChecked(true);
        QCOMPARE(t.window.view()->model()->rowCount(), 2);
        t.window.findField()->setText(QStringLiteral("$58"));
        QVERIFY(t.window.statusText().contains("3 slots in 2 stores match"));
        t.window.findField()->setText(QStringLiteral("egg stand"));
        QVERIFY(t.window.statusText().contains("7 slots in 1 stores match"));
        QCOMPARE(t.window.view()->model()->rowCount(), 1);
        t.window.onlyMatchesBox()->setChecked(false);
        QCOMPARE(t.window.view()->model()->rowCount(), 65);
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
            t.set(s, 2, 200 + s);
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
        QCOMPARE(t.window.model().changedStores(), 0);
        QVERIFY(t.window.statusText().contains("Saved 3 stores"));
    }

    // A Save that another program's change makes unsafe writes nothing, says so in
    // the editor's words, and keeps the edits.
    void saveRefusesWhatChangedOnDisk() {
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength, 8);
        const auto path = t.open(image);
        t.set(10, 1, 1);
        Image theirs = image;
        theirs.set(theirs.slotAt(10, 5), std::uint8_t(theirs.at(theirs.slotAt(10, 5)) ^ 0x5A));
        theirs.save(path);
        QVERIFY(!t.window.save());
        QCOMPARE(t.modals.errors().size(), 1);
        QVERIFY2(t.modals.errors().front().contains("Store 10") &&
                     t.modals.errors().front().contains("another program has changed it"),
                 qPrintable(t.modals.errors().front()));
        QVERIFY(Image::load(path).bytes == theirs.bytes);
        QVERIFY(t.window.isWindowModified());
        QCOMPARE(t.id(10, 1), 1);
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
        QVERIFY(t.window.openFile(QString::fromStdString(other))); // nothing to ask
        QCOMPARE(t.modals.questions, 0);
        t.window.openFile(QString::fromStdString(path));
        t.set(1, 1, 77);
        t.modals.saveAnswers.push_back(Modals::SaveChoice(answer));
        QCOMPARE(t.window.openFile(QString::fromStdString(other)), goesOn);
        QCOMPARE(t.modals.questions, 1);
        QCOMPARE(Image::load(path).record(1)[0] == 77, saved);
        QCOMPARE(t.window.fileName().endsWith("other.smc"), goesOn);
    }

    // Applying a text or a patch sets cells as unsaved changes, as load would set the
    // stores; a BPS patch made for another image is refused in load's words.
    void applyingTextsAndPatches() {
        Table t;
        const Image image = twoLayoutImage(tools::kDemoImageLength, 11);
        t.open(image);
        const auto text = t.folder.path("edit.txt");
        {
            QFile file(QString::fromStdString(text));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("quendle-stores-table 1\n5 1 2 3 4 5 6 7\n");
        }
        t.window.applyFile(QString::fromStdString(text));
        QCOMPARE(t.id(5, 7), 7);
        QCOMPARE(t.window.undoStack().count(), 1);
        QVERIFY(t.window.isWindowModified());

        const auto bad = t.folder.path("bad.txt");
        {
            QFile file(QString::fromStdString(bad));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("quendle-stores-table 1\n5 1 2 3 4 5 6 300\n");
        }
        t.window.applyFile(QString::fromStdString(bad));
        QCOMPARE(t.modals.errors().size(), 1);
        QVERIFY2(t.modals.errors().front().contains("line 2: \"300\": expected an item id"),
                 qPrintable(t.modals.errors().front()));
        QCOMPARE(t.window.undoStack().count(), 1);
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
        t.window.compareWith(QString::fromStdString(cleanPath));
        QVERIFY(t.cell(20, 1).data(StoreTableModel::DiffersFromCleanRole).toBool());
        QVERIFY(!t.cell(21, 1).data(StoreTableModel::DiffersFromCleanRole).toBool());
        t.set(21, 1, 1);
        const auto patchPath = t.folder.path("stores.bps");
        t.window.exportPatch(QString::fromStdString(patchPath));
        QVERIFY2(t.modals.errors().isEmpty(), qPrintable(t.modals.errors().join('\n')));
        Table other;
        other.open(clean, "clean.smc");
        other.window.applyFile(QString::fromStdString(patchPath));
        QVERIFY(other.modals.errors().isEmpty());
        QCOMPARE(other.window.model().table(), t.window.model().table());
        // The BPS patch is for the clean image alone: the hack refuses it, naming the
        // patch and the byte of it at fault, and keeps its cells.
        const store::Table shown = t.window.model().table();
        t.window.applyFile(QString::fromStdString(patchPath));
        QCOMPARE(t.modals.errors().size(), 1);
        QVERIFY2(t.modals.errors().front().contains("stores.bps\": byte "),
                 qPrintable(t.modals.errors().front()));
        QCOMPARE(t.window.model().table(), shown);
        const auto textPath = t.folder.path("stores.txt");
        t.window.exportText(QString::fromStdString(textPath));
        QVERIFY(QFile(QString::fromStdString(textPath)).size() > 0);
    }

    // A changed cell's colour reads on light and dark palettes, the default blue
    // link on a dark base among them.
    void changedCellsReadOnAnyPalette_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("link");
        QTest::newRow("light, blue links") << QColor(Qt::white) << QColor(Qt::blue);
        QTest::newRow("dark, the default blue links")
            << QColor(0x20, 0x20, 0x20) << QColor(Qt::blue);
        QTest::newRow("dark, light links") << QColor(0x23, 0x26, 0x29) << QColor(0x29, 0x80, 0xB9);
        QTest::newRow("black, dark links") << QColor(Qt::black) << QColor(0x00, 0x00, 0x80);
    }
    void changedCellsReadOnAnyPalette() {
        QFETCH(QColor, base);
        QFETCH(QColor, link);
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Link, link);
        const QColor shown = ItemDelegate::changedColour(palette);
        QVERIFY2(ItemDelegate::contrast(shown, base) >= ItemDelegate::kLeastContrast,
                 qPrintable(shown.name()));
        if (ItemDelegate::contrast(link, base) >= ItemDelegate::kLeastContrast)
            QCOMPARE(shown, link); // a link colour that reads is kept as it is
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
        QCOMPARE(t.window.fileName(), dropped);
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
