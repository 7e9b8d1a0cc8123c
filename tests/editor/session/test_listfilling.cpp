// The procedures that fill the editor's lists: each appends its whole catalogue, in
// order, after what the list holds.
#include "catalog/ItemCatalog.h"
#include "catalog/StoreCatalog.h"
#include "editor/session/ListFilling.h"

#include <QTest>
#include <vector>

using namespace session;
using catalog::kItemNames;
using catalog::kStoreNames;

namespace {

// Keeps every appended text in order, so a test can compare the whole list at once. appendAll
// copies each string_view into an owned string.
struct VectorList : TextList {
    std::vector<std::string> entries;
    void append(const std::string& text) override { entries.push_back(text); }
    void appendAll(std::span<const std::string_view> texts) override {
        entries.insert(entries.end(), texts.begin(), texts.end());
    }
};

using Fill = void (*)(TextList&);
// The "fill" column indexes this array: 0 is fillItemList and 1 is fillStoreNames, so the rows
// must keep this order.
const Fill kFills[] = {fillItemList, fillStoreNames};

} // namespace

class TestListFilling : public QObject {
    Q_OBJECT
private slots:
    void fillStoreNumbersCountsInNumericOrder() {
        VectorList list;
        fillStoreNumbers(list);
        // 65 entries are expected, "0" through "64", each the plain decimal of its index.
        QCOMPARE(list.entries.size(), 65u);
        for (int n = 0; n < 65; ++n)
            QCOMPARE(list.entries[n], std::to_string(n));
    }

    void fillProceduresAppendWholeTables_data() {
        QTest::addColumn<int>("fill");
        QTest::addColumn<bool>("items");
        // One procedure fills every slot's item list.
        QTest::newRow("fillItemList") << 0 << true;
        QTest::newRow("fillStoreNames") << 1 << false;
    }
    void fillProceduresAppendWholeTables() {
        QFETCH(int, fill);
        QFETCH(bool, items);
        VectorList list;
        list.entries = {"kept"}; // appends after what is there, clears nothing
        kFills[fill](list);
        // The expected list is "kept" followed by the full catalogue, in catalogue order. So a
        // fill that cleared the list, skipped an entry or reordered entries fails the comparison.
        const std::vector<std::string> expected = [&] {
            std::vector<std::string> e{"kept"};
            if (items)
                e.insert(e.end(), kItemNames.begin(), kItemNames.end());
            else
                e.insert(e.end(), kStoreNames.begin(), kStoreNames.end());
            return e;
        }();
        QVERIFY(list.entries == expected);
    }
};

QTEST_APPLESS_MAIN(TestListFilling)
#include "test_listfilling.moc"
