// The table window's file commands run once for each file call they make, with
// that call failing (EIO, EINTR) or giving a short count: a Save that writes three
// runs of stores, an Open, an Apply of a text and an Export of a patch. After each
// run: the image holds its old bytes or exactly the stores shown (nothing outside
// the table), success is said only when it came, the edits shown are never lost;
// and then one more Save is harmless: it writes nothing, or exactly the table the
// window shows into the file it names.
#include "table/StoreTableModel.h"
#include "table/TableWindow.h"
#include "tests/support/FakeModals.h"
#include "tests/support/QtFixtures.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using common::Modals;
using tablewindow::TableWindow;

using fixtures::Folder;
using tools::Image;
using Call = ScriptedFileOps::Call;
using Fault = ScriptedFileOps::Fault;

namespace {

enum class Command { Save, Open, Apply, ExportPatch };
constexpr Command kCommands[] = {Command::Save, Command::Open, Command::Apply,
                                 Command::ExportPatch};

const char* name(Command command) {
    switch (command) {
    case Command::Save:
        return "Save of three runs";
    case Command::Open:
        return "Open";
    case Command::Apply:
        return "Apply a text";
    case Command::ExportPatch:
        return "Export a patch";
    }
    return "";
}

// The stores edited before each command: three runs of consecutive stores.
constexpr int kEdited[] = {3, 4, 5, 20, 64};

struct Scene {
    FakeModals modals;
    ScriptedFileOps files;
    Folder folder;
    TableWindow window{modals, files};
    std::string rom, other, text, clean;
    Image before, otherImage;

    explicit Scene(std::int64_t length) {
        before = Image::random(31, length);
        otherImage = Image::random(32, length);
        rom = folder.write("rom.smc", before);
        other = folder.write("other.smc", otherImage);
        clean = folder.write("clean.smc", before);
        text = folder.path("edit.txt");
        QFile file(QString::fromStdString(text));
        if (file.open(QIODevice::WriteOnly))
            file.write("quendle-stores-table 1\n30 1 2 3 4 5 6 7\n");
        window.openFile(rom);
        window.compareWith(clean);
        for (int s : kEdited)
            window.model().setData(window.model().index(s, 1), 200 + s / 2);
        modals.clear();
        files.reset();
    }

    void run(Command command) {
        switch (command) {
        case Command::Save:
            window.save();
            break;
        case Command::Open:
            modals.saveAnswers.push_back(Modals::SaveChoice::Discard);
            window.openFile(other);
            break;
        case Command::Apply:
            window.applyFile(text);
            break;
        case Command::ExportPatch:
            window.exportPatch(folder.path("out.bps"));
            break;
        }
    }

    // The image as the window shows it: its bytes before, with the table shown.
    Image shownImage(const Image& base) const {
        Image image = base;
        for (int s = 0; s < store::kStoreCount; ++s)
            image.setRecord(s, window.document().shown()[std::size_t(s)]);
        return image;
    }
};

} // namespace

class TestTableFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void sweep_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("error");
        for (const auto& layout : fixtures::kLayoutRows) {
            for (Command command : kCommands) {
                Scene scene(layout.length);
                scene.run(command);
                QVERIFY2(scene.modals.errors().isEmpty(),
                         qPrintable(scene.modals.errors().join('\n')));
                const std::vector<Call> calls = scene.files.log;
                for (std::size_t i = 0; i < calls.size(); ++i) {
                    const int n = int(i + 1);
                    const char* call = ScriptedFileOps::name(calls[i]);
                    QTest::addRow("%s, %s, call %d (%s) fails", layout.name, name(command), n, call)
                        << qint64(layout.length) << int(command) << n << int(Fault::Error) << EIO;
                    QTest::addRow("%s, %s, call %d (%s) is interrupted", layout.name, name(command),
                                  n, call)
                        << qint64(layout.length) << int(command) << n << int(Fault::Error) << EINTR;
                    if (ScriptedFileOps::canBeShort(calls[i]))
                        QTest::addRow("%s, %s, call %d (%s) is short", layout.name, name(command),
                                      n, call)
                            << qint64(layout.length) << int(command) << n << int(Fault::Short) << 0;
                }
            }
        }
    }
    void sweep() {
        QFETCH(qint64, length);
        QFETCH(int, command);
        QFETCH(int, call);
        QFETCH(int, fault);
        QFETCH(int, error);
        Scene scene(length);
        const store::Table shownBefore = scene.window.document().shown();
        const Image edited = scene.shownImage(scene.before);
        scene.files.add({call, {}, Fault(fault), error});
        scene.run(Command(command));
        QVERIFY(scene.files.fired);
        const bool failed = !scene.modals.errors().isEmpty();
        const QString said = scene.modals.errors().join('\n');

        // The image: its old bytes, or exactly the stores shown; the other image and
        // the clean one untouched.
        const auto now = Image::load(scene.rom).bytes;
        QVERIFY2(now == scene.before.bytes ||
                     (Command(command) == Command::Save && now == edited.bytes),
                 qPrintable(said));
        QVERIFY(Image::load(scene.other).bytes == scene.otherImage.bytes);
        QVERIFY(Image::load(scene.clean).bytes == scene.before.bytes);
        // Success only when it came; a failure never loses the edits shown.
        if (failed) {
            QVERIFY(!scene.window.statusText().contains("Saved"));
            QVERIFY(scene.window.fileName().ends_with("rom.smc"));
            QVERIFY(scene.window.document().shown() == shownBefore);
            // What was not written is still marked as a change to save.
            if (now == scene.before.bytes)
                QCOMPARE(scene.window.document().changedStores(), int(std::size(kEdited)));
        }
        if (!failed && Command(command) == Command::Save)
            QVERIFY2(now == edited.bytes, "a Save said nothing, and did not write");
        if (now == edited.bytes && failed)
            QVERIFY2(said.contains("written"), qPrintable(said));
        // Written and flushed, and only the close failed: the stores are saved, so
        // nothing is marked as a change any more.
        if (failed && said.contains("written and flushed to disk"))
            QCOMPARE(scene.window.document().changedStores(), 0);
        QCOMPARE(scene.files.openDescriptors(), 0);

        // One more Save, with nothing failing: nothing written, or the table shown
        // into the file the window names.
        scene.files.reset();
        scene.modals.clear();
        const std::string named = scene.window.fileName();
        const Image namedBefore = Image::load(named);
        scene.window.save();
        const Image namedAfter = Image::load(named);
        QVERIFY(namedAfter.bytes == namedBefore.bytes ||
                namedAfter.bytes == scene.shownImage(namedBefore).bytes);
        if (named != scene.rom)
            QVERIFY(Image::load(scene.rom).bytes == now);
    }
};

QTEST_MAIN(TestTableFaults)
#include "test_tablefaults.moc"
