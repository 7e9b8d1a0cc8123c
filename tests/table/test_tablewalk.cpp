// A random walk of table actions, checked after every step against a model of what
// the window shows and what the file holds: cell edits, Delete, pastes, reverts,
// undo and redo, Save, and another program rewriting a store in place.
// A failing walk prints its seed and its steps; QSE_WALK_SEED and QSE_WALK_STEPS
// replay one.
#include "table/StoreTableModel.h"
#include "table/TableView.h"
#include "table/TableWindow.h"
#include "tests/support/FakeModals.h"
#include "tests/support/QtFixtures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <random>

using tablewindow::TableWindow;

using fixtures::Folder;
using store::Table;
using tools::Image;

namespace {

constexpr int kSeeds[] = {1, 2, 3, 4};
constexpr int kSteps = 400;

// Returns the variable's value as a number, or the fallback when it is unset or empty; text that
// is not a number reads as 0, which for QSE_WALK_SEED means every seed and for QSE_WALK_STEPS
// means no steps.
int envOr(const char* name, int otherwise) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? otherwise : value.toInt();
}

// A cell's change: store, slot (0 to 6), and the ids before and after.
struct CellChange {
    int store = 0, slot = 0;
    std::uint8_t from = 0, to = 0;
};

// What the window should show and the file hold.
struct Expected {
    Table shown{};                              // the table the window shows
    Table read{};                               // what the window takes the file to hold
    Image disk;                                 // the file
    std::vector<std::vector<CellChange>> steps; // the undo stack's steps
    std::size_t done = 0;                       // how many of them are applied

    // Fills each cell's "from" with what the model shows now and drops cells that change nothing,
    // so a change that sets nothing adds no step and keeps the redo tail. Otherwise the steps past
    // "done" are cut first: with 3 steps and done 1, the new step becomes the second and done
    // becomes 2.
    void push(std::vector<CellChange> cells) {
        std::erase_if(cells, [this](CellChange& cell) {
            cell.from = shown[std::size_t(cell.store)][std::size_t(cell.slot)];
            return cell.from == cell.to;
        });
        if (cells.empty())
            return;
        steps.resize(done);
        for (const CellChange& cell : cells)
            shown[std::size_t(cell.store)][std::size_t(cell.slot)] = cell.to;
        steps.push_back(std::move(cells));
        ++done;
    }
};

} // namespace

class TestTableWalk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void walk_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<qint64>("length");
        const int only = envOr("QSE_WALK_SEED", 0);
        for (int seed : kSeeds) {
            if (only && seed != only)
                continue;
            // Seed parity picks the layout row: odd seeds take kLayoutRows[1], even seeds
            // kLayoutRows[0].
            const auto& layout = fixtures::kLayoutRows[std::size_t(seed) % 2];
            QTest::addRow("seed %d, %s", seed, layout.name) << seed << qint64(layout.length);
        }
        // A seed from QSE_WALK_SEED that is not in kSeeds still gets a row, with the demo image
        // length.
        if (only && std::find(std::begin(kSeeds), std::end(kSeeds), only) == std::end(kSeeds))
            QTest::addRow("seed %d", only) << only << qint64(tools::kDemoImageLength);
    }
    void walk() {
        QFETCH(int, seed);
        QFETCH(qint64, length);
        // Cleared so that settings such as recent files left by an earlier row do not reach this
        // one.
        QSettings().clear();
        std::mt19937 rng{std::uint32_t(seed)};
        // Draws in [0, below) by modulo; the whole walk is fixed by the seed.
        const auto pick = [&rng](int below) { return int(rng() % std::uint32_t(below)); };
        FakeModals modals;
        ScriptedFileOps files;
        Folder folder;
        TableWindow window(modals, files);
        Expected model;
        // The image is seeded apart from the walk, at seed + 100.
        model.disk = Image::random(std::uint32_t(seed) + 100, length);
        const std::string path = folder.write("rom.smc", model.disk);
        QVERIFY(window.openFile(path));
        // At the start the table shown, the table read and the disk all agree.
        for (int s = 0; s < store::kStoreCount; ++s)
            model.shown[std::size_t(s)] = model.read[std::size_t(s)] = model.disk.record(s);

        QStringList history;
        const int steps = envOr("QSE_WALK_STEPS", kSteps);
        for (int step = 0; step < steps; ++step) {
            // Store, slot and id are drawn on every step, whatever action follows, so each step
            // takes the same draws and a replay with the same seed repeats it exactly.
            const int store = pick(store::kStoreCount), slot = pick(store::kSlotsPerStore);
            const auto id = std::uint8_t(pick(256));
            modals.clear();
            QString action;
            // Ten cases: a single cell edit takes three of them (30%), and each other action one
            // (10%).
            switch (pick(10)) {
            case 0:
            case 1:
            case 2:
                action = QStringLiteral("set store %1 slot %2 to %3")
                             .arg(store)
                             .arg(store::slotNumber(slot))
                             .arg(id);
                window.model().setData(window.model().index(store, slot), int(id));
                // The 0 is overwritten by push with the id shown now.
                model.push({{store, slot, 0, id}});
                break;
            case 3: {
                action = QStringLiteral("delete store %1").arg(store);
                // Selects all seven columns of the store's row before Delete.
                window.view()->selectionModel()->select(
                    QItemSelection(window.view()->model()->index(store, 0),
                                   window.view()->model()->index(store, 6)),
                    QItemSelectionModel::ClearAndSelect);
                window.deleteCells();
                std::vector<CellChange> cells;
                for (int k = 0; k < store::kSlotsPerStore; ++k)
                    cells.push_back({store, k, 0, 0});
                model.push(cells);
                break;
            }
            case 4: {
                action = QStringLiteral("paste store %1 as a line").arg(store);
                // The line starts with its store number and then gives seven ids, id + k + 1,
                // wrapping at 256: for id 254 they are 255, 0, 1, 2, 3, 4, 5.
                QString line = QString::number(store);
                std::vector<CellChange> cells;
                for (int k = 0; k < store::kSlotsPerStore; ++k) {
                    const auto pasted = std::uint8_t(id + k + 1);
                    line += QStringLiteral(" %1").arg(int(pasted));
                    cells.push_back({store, k, 0, pasted});
                }
                QGuiApplication::clipboard()->setText(line + "\n");
                window.paste();
                model.push(cells);
                break;
            }
            case 5: {
                action = QStringLiteral("revert store %1").arg(store);
                // Revert acts on the current cell's store and sets it to what the window read, not
                // to the disk, which case 9 may have changed since.
                window.view()->setCurrentIndex(window.view()->model()->index(store, 0));
                window.revertStore();
                std::vector<CellChange> cells;
                for (int k = 0; k < store::kSlotsPerStore; ++k)
                    cells.push_back({store, k, 0, model.read[std::size_t(store)][std::size_t(k)]});
                model.push(cells);
                break;
            }
            case 6:
                action = QStringLiteral("undo");
                // Undo with nothing to undo is expected to leave the table as it is, so the model
                // only steps back when done > 0.
                window.undoStack().undo();
                if (model.done > 0) {
                    --model.done;
                    for (const CellChange& cell : model.steps[model.done])
                        model.shown[std::size_t(cell.store)][std::size_t(cell.slot)] = cell.from;
                }
                break;
            case 7:
                action = QStringLiteral("redo");
                window.undoStack().redo();
                if (model.done < model.steps.size()) {
                    for (const CellChange& cell : model.steps[model.done])
                        model.shown[std::size_t(cell.store)][std::size_t(cell.slot)] = cell.to;
                    ++model.done;
                }
                break;
            case 8: {
                action = QStringLiteral("save");
                // Save must refuse when some store both differs from what was read and differs on
                // disk from what was read, that is, one edited here and changed by another
                // program. A store changed only on disk, or only here, does not block it.
                bool safe = true;
                for (int s = 0; s < store::kStoreCount; ++s)
                    if (model.shown[std::size_t(s)] != model.read[std::size_t(s)] &&
                        model.disk.record(s) != model.read[std::size_t(s)])
                        safe = false;
                const bool saved = window.save();
                QVERIFY2(saved == safe, qPrintable(history.join('\n') + "\n" + action));
                if (safe) {
                    // Only stores that differ from what was read go to the disk model. "read" then
                    // takes "shown", so a store changed only on disk keeps the old read value, and
                    // it blocks a later Save if it is edited.
                    for (int s = 0; s < store::kStoreCount; ++s)
                        if (model.shown[std::size_t(s)] != model.read[std::size_t(s)])
                            model.disk.setRecord(s, model.shown[std::size_t(s)]);
                    model.read = model.shown;
                } else {
                    // Modals are cleared at the top of each step, so this counts this Save's error
                    // alone.
                    QCOMPARE(modals.errors().size(), 1);
                }
                break;
            }
            case 9: {
                action = QStringLiteral("another program changes store %1").arg(store);
                auto record = model.disk.record(store);
                // Adds 1 to one slot, wrapping 255 to 0, and writes the whole image over the path.
                // "read" and "shown" stay as they are, since the window is not told.
                record[std::size_t(slot)] = std::uint8_t(record[std::size_t(slot)] + 1);
                model.disk.setRecord(store, record);
                model.disk.save(path);
                break;
            }
            }
            history << QStringLiteral("%1: %2").arg(step).arg(action);
            const QString where =
                QStringLiteral("seed %1, after\n%2").arg(seed).arg(history.join('\n'));
            // Each step checks both what the window shows and the file's bytes against the model,
            // naming the seed and every step so far.
            QVERIFY2(window.document().shown() == model.shown, qPrintable(where));
            QVERIFY2(Image::load(path).bytes == model.disk.bytes, qPrintable(where));
        }
    }
};

QTEST_MAIN(TestTableWalk)
#include "test_tablewalk.moc"
