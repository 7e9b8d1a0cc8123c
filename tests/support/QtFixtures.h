#pragma once
// What the Qt tests add to the shared helpers: suites run over both file layers by
// QTest, bad files as _data() rows, and std::string in QCOMPARE's messages.

#include "tests/support/BadFiles.h"
#include "tests/support/Fixtures.h"

#include <QCoreApplication>
#include <QTest>
#include <initializer_list>

namespace fixtures {

// Runs one behaviour suite over both implementations of the file calls.
template <typename Suite> int runOverBothFileOps(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    store::PosixFileOps posix;
    ScriptedFileOps scripted;
    Suite overPosix(FileOpsUnderTest{posix});
    Suite overScripted(FileOpsUnderTest{scripted, &scripted});
    const int failedOverPosix = QTest::qExec(&overPosix, argc, argv);
    const int failedOverScripted = QTest::qExec(&overScripted, argc, argv);
    return failedOverPosix + failedOverScripted;
}

// The columns "badFile" (a BadFile) and "reason", for a _data() function.
inline void addBadFileColumns() {
    QTest::addColumn<int>("badFile");
    QTest::addColumn<QString>("reason");
}

// A row for each of kinds, in the columns of addBadFileColumns.
inline void addBadFileRows(std::initializer_list<BadFile> kinds) {
    for (const BadFileCase& bad : kBadFiles)
        for (BadFile kind : kinds)
            if (bad.kind == kind)
                QTest::newRow(bad.row) << int(bad.kind) << QString::fromLatin1(bad.reason);
}

} // namespace fixtures

namespace QTest {
template <> inline char* toString(const std::string& text) {
    return qstrdup(text.c_str());
}
} // namespace QTest
