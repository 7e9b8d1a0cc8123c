// The table window's costs, in CPU time of this process: a cell's edit (an undo
// command pushed, the cell and the counts updated) and its undo, and what a Save of
// all 65 stores asks of the file layer. Not a test.
#include "table/StoreTableModel.h"
#include "table/TableWindow.h"
#include "tests/support/FakeModals.h"
#include "tests/support/ScriptedFileOps.h"
#include "tools/ImageMaker.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cstdio>
#include <ctime>

using tablewindow::StoreTableModel;
using tablewindow::TableWindow;

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The number of edit and undo pairs timed: 2000 unless QSE_BENCH_EDITS is set.
const int kEdits = qEnvironmentVariableIsSet("QSE_BENCH_EDITS")
                       ? qEnvironmentVariableIntValue("QSE_BENCH_EDITS")
                       : 2000;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Test mode moves QSettings to a throwaway location; clearing it keeps stored settings from
    // shaping the window.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rom.smc"));
    // An image of random bytes at the demo's length, written to the temporary folder the window
    // then opens.
    tools::Image::random(1, tools::kDemoImageLength).save(path.toStdString());
    FakeModals modals;
    ScriptedFileOps files;
    TableWindow window(modals, files);
    window.show();
    QApplication::processEvents();
    window.openFile(path.toStdString());
    QApplication::processEvents();

    StoreTableModel& model = window.model();
    double edits = 0, undos = 0;
    for (int i = 0; i < kEdits; ++i) {
        // Walks the cells with i % 65 for the row and i % 7 for the column: i = 70 gives row 5,
        // column 0. Since 65 and 7 share no factor, 455 edits reach all 455 cells.
        const QModelIndex cell = model.index(i % 65, i % 7);
        // One more than the current id, so each edit is a real change; 255 wraps to 0.
        const int id = (cell.data(StoreTableModel::ItemIdRole).toInt() + 1) % 256;
        const double start = cpuSeconds();
        model.setData(cell, id);
        QApplication::processEvents(); // the view's repaint of the cell
        const double edited = cpuSeconds();
        // The undo puts the cell back, so every edit starts from the file's own values.
        window.undoStack().undo();
        QApplication::processEvents();
        edits += edited - start;
        undos += cpuSeconds() - edited;
    }
    std::printf("%-38s %8.1f us CPU                       < 1000 us\n", "a cell's edit",
                edits / kEdits * 1e6);
    std::printf("%-38s %8.1f us CPU                       < 1000 us\n", "its undo",
                undos / kEdits * 1e6);

    // Changes column 0 of every store, so all 65 stores differ from the file before the Save.
    for (int s = 0; s < 65; ++s)
        model.setData(model.index(s, 0),
                      (model.index(s, 0).data(StoreTableModel::ItemIdRole).toInt() + 1) % 256);
    // Clears the log, so the counts below cover the Save alone.
    files.reset();
    window.save();
    const auto count = [&files](ScriptedFileOps::Call call) {
        return std::count(files.log.begin(), files.log.end(), call);
    };
    // The target is one positioned write and one flush, whatever the number of changed stores.
    std::printf("%-38s %8ld positioned write, %ld flush     1 and 1\n", "a Save of all 65 stores",
                long(count(ScriptedFileOps::Call::Pwrite)),
                long(count(ScriptedFileOps::Call::Fsync)));
    return 0;
}
