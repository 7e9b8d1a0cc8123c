/*
 * Checks the item and store name tables: sample ids and stores hold their exact names, with item
 * names' leading space and punctuation kept as written, and only the listed item names repeat.
 */
#include "catalog/ItemCatalog.h"
#include "catalog/StoreCatalog.h"

#include <doctest/doctest.h>
#include <set>
#include <stdexcept>
#include <vector>

using namespace catalog;

struct ItemNamesAtTheirPositionsRow {
    std::string label;
    int id;
    std::string name;
};

// The labels mark rows whose names keep an underscore or backquote. Ids 254 and 255 hold "null"
// with no leading space, unlike " Null" at id 0.
std::vector<ItemNamesAtTheirPositionsRow> itemNamesAtTheirPositions_rows() {
    std::vector<ItemNamesAtTheirPositionsRow> rows;
    rows.push_back({"0", 0, " Null"});
    rows.push_back({"1", 1, " Franklin badge"});
    rows.push_back({"22", 22, " Big league bat"});
    rows.push_back({"49 underscore", 49, " Yo_yo"});
    rows.push_back({"146 backquote", 146, " Multi`bottle rocket"});
    rows.push_back({"152 backquote", 152, " Pair`of dirty socks"});
    rows.push_back({"213", 213, " Big league bat"});
    rows.push_back({"229", 229, " Lucky sandwich"});
    rows.push_back({"234 backquote", 234, " Peanut cheese`bar"});
    rows.push_back({"253", 253, " Carrot key"});
    rows.push_back({"254", 254, "null"});
    rows.push_back({"255", 255, "null"});
    return rows;
}

TEST_CASE("itemNamesAtTheirPositions") {
    for (const ItemNamesAtTheirPositionsRow& row : itemNamesAtTheirPositions_rows()) {
        INFO(row.label);
        const int id = row.id;
        const std::string name = row.name;
        REQUIRE_EQ(kItemNames[id], name);
    }
}

TEST_CASE("itemNamesRepeatOnlyWhereListed") {
    std::multiset<std::string_view> names(kItemNames.begin(), kItemNames.end());
    // The duplicates counted below add 9 extra copies (5+1+1+1+1), so for 256 ids, 247 distinct
    // names leave no room for any other repeat.
    REQUIRE_EQ(std::set<std::string_view>(kItemNames.begin(), kItemNames.end()).size(), 247u);
    REQUIRE_EQ(names.count(" Lucky sandwich"), 6u);
    REQUIRE_EQ(names.count(" Platinum band"), 2u);
    REQUIRE_EQ(names.count(" Diamond band"), 2u);
    REQUIRE_EQ(names.count(" Big league bat"), 2u);
    // " Null" and "null" differ in case and leading space, so they are counted apart.
    REQUIRE_EQ(names.count("null"), 2u);
    REQUIRE_EQ(names.count(" Null"), 1u);
    // Only ids 254 and 255 may lack the leading space.
    for (int id = 0; id < 254; ++id)
        REQUIRE_MESSAGE(kItemNames[id].front() == ' ', kItemNames[id].data());
}

struct StoreNamesAtTheirPositionsRow {
    std::string label;
    int store;
    std::string name;
};

std::vector<StoreNamesAtTheirPositionsRow> storeNamesAtTheirPositions_rows() {
    std::vector<StoreNamesAtTheirPositionsRow> rows;
    rows.push_back({"0", 0, "Onett Drugstore 1"});
    rows.push_back({"15", 15, "Happy Happy Village Drugstore?"});
    rows.push_back({"22", 22, "Saturn Valley Store 2"});
    rows.push_back({"36", 36, "Unknown 1"});
    rows.push_back({"54", 54, "Happy Happy Village Drugstore"});
    rows.push_back({"56", 56, "Saturn Valley Store"});
    rows.push_back({"63", 63, "Unknown 4"});
    rows.push_back({"64", 64, "Dr. Andonut's Caveman Store"});
    return rows;
}

TEST_CASE("storeNamesAtTheirPositions") {
    for (const StoreNamesAtTheirPositionsRow& row : storeNamesAtTheirPositions_rows()) {
        INFO(row.label);
        const int store = row.store;
        const std::string name = row.name;
        REQUIRE_EQ(kStoreNames[store], name);
        // All 65 store names, for stores 0 to 64, must be distinct; this check does not depend on
        // the row.
        REQUIRE_EQ(std::set<std::string_view>(kStoreNames.begin(), kStoreNames.end()).size(), 65u);
    }
}
