// The Open dialog, the real one, driven as a user would.
#include "common/Modals.h"
#include "editor/CommonDialog.h"
#include "tests/support/ModalWatch.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>

using common::DesktopModals;
using editor::CommonDialog;

using fixtures::whenModal;

class TestCommonDialog : public QObject {
    Q_OBJECT
private slots:
    // The dialog shows "Snes Rom (*.smc)" and lists files whose names match *.smc*.
    void fileDialogShowsTheRomFilter() {
        // The folder holds three empty files. Only a.smc and b.smc.bak match the pattern *.smc*,
        // and c.sfc does not, so the listing below must show exactly two rows.
        QTemporaryDir dir;
        for (const char* name : {"a.smc", "b.smc.bak", "c.sfc"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        DesktopModals modals;
        CommonDialog dialog(modals, nullptr);
        dialog.setFilter(QStringLiteral("Snes Rom (*.smc)|*.smc*"));
        // The text before "|" becomes the caption and the text after it the pattern, which Qt's
        // form puts in parentheses after that caption.
        QCOMPARE(dialog.qtNameFilter(), QStringLiteral("Snes Rom (*.smc) (*.smc*)"));
        bool seen = false;
        // The check runs while the real dialog is up. seen lets the test prove afterwards that the
        // check actually ran and did not pass by being skipped.
        whenModal<QFileDialog>(
            [&](QFileDialog* fileDialog) {
                auto* filters = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QVERIFY(filters);
                QCOMPARE(filters->currentText(), QStringLiteral("Snes Rom (*.smc)"));
                fileDialog->setDirectory(dir.path());
                auto* model = fileDialog->findChild<QFileSystemModel*>();
                QVERIFY(model);
                QCOMPARE(model->nameFilters(), QStringList{QStringLiteral("*.smc*")});
                const QModelIndex folder = model->index(dir.path());
                // QFileSystemModel fills its rows in the background, so the count is polled until
                // it settles.
                QTRY_COMPARE(model->rowCount(folder), 2);
                QStringList listed;
                for (int row = 0; row < model->rowCount(folder); ++row)
                    listed << model->index(row, 0, folder).data().toString();
                listed.sort();
                QCOMPARE(listed,
                         QStringList({QStringLiteral("a.smc"), QStringLiteral("b.smc.bak")}));
                // With nameFilterDisables false, non-matching files are hidden rather than greyed,
                // so c.sfc is absent and not merely disabled.
                QVERIFY(!model->nameFilterDisables());
            },
            &seen);
        dialog.showOpen();
        QVERIFY(seen);
        QCOMPARE(dialog.fileName(), std::string()); // cancelled: the name stays as it was
    }
};

QTEST_MAIN(TestCommonDialog)
#include "test_commondialog.moc"
