#include "ItemCatalog.h"
#include "StoreCatalog.h"

#include <QTest>
#include <set>
#include <stdexcept>
#include <vector>

using namespace catalog;

class TestCatalog : public QObject {
    Q_OBJECT
private slots:
    void itemNamesAtTheirPositions_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << " Null";
        QTest::newRow("1") << 1 << " Franklin badge";
        QTest::newRow("22") << 22 << " Big league bat";
        QTest::newRow("49 underscore") << 49 << " Yo_yo";
        QTest::newRow("146 backquote") << 146 << " Multi`bottle rocket";
        QTest::newRow("152 backquote") << 152 << " Pair`of dirty socks";
        QTest::newRow("213") << 213 << " Big league bat";
        QTest::newRow("229") << 229 << " Lucky sandwich";
        QTest::newRow("234 backquote") << 234 << " Peanut cheese`bar";
        QTest::newRow("253") << 253 << " Carrot key";
        QTest::newRow("254") << 254 << "null";
        QTest::newRow("255") << 255 << "null";
    }
    void itemNamesAtTheirPositions() {
        QFETCH(int, id);
        QFETCH(QString, name);
        QCOMPARE(QString::fromLatin1(kItemNames[id].data(), kItemNames[id].size()), name);
    }

    void itemNamesRepeatOnlyWhereListed() {
        std::multiset<std::string_view> names(kItemNames.begin(), kItemNames.end());
        QCOMPARE(std::set<std::string_view>(kItemNames.begin(), kItemNames.end()).size(), 247u);
        QCOMPARE(names.count(" Lucky sandwich"), 6u);
        QCOMPARE(names.count(" Platinum band"), 2u);
        QCOMPARE(names.count(" Diamond band"), 2u);
        QCOMPARE(names.count(" Big league bat"), 2u);
        QCOMPARE(names.count("null"), 2u);
        QCOMPARE(names.count(" Null"), 1u);
        for (int id = 0; id < 254; ++id)
            QVERIFY2(kItemNames[id].front() == ' ', kItemNames[id].data());
    }

    void storeNamesAtTheirPositions_data() {
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Onett Drugstore 1";
        QTest::newRow("15") << 15 << "Happy Happy Village Drugstore?";
        QTest::newRow("22") << 22 << "Saturn Valley Store 2";
        QTest::newRow("36") << 36 << "Unknown 1";
        QTest::newRow("54") << 54 << "Happy Happy Village Drugstore";
        QTest::newRow("56") << 56 << "Saturn Valley Store";
        QTest::newRow("63") << 63 << "Unknown 4";
        QTest::newRow("64") << 64 << "Dr. Andonut's Caveman Store";
    }
    void storeNamesAtTheirPositions() {
        QFETCH(int, store);
        QFETCH(QString, name);
        QCOMPARE(QString::fromLatin1(kStoreNames[store].data(), kStoreNames[store].size()), name);
        QCOMPARE(std::set<std::string_view>(kStoreNames.begin(), kStoreNames.end()).size(), 65u);
    }
};

QTEST_APPLESS_MAIN(TestCatalog)
#include "test_catalog.moc"
