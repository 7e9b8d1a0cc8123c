/*
 * Appends each catalogue table to the end of the list it is handed; clearing the list and
 * selecting an entry are left to the caller.
 */
#include "editor/session/ListFilling.h"

#include "catalog/ItemCatalog.h"
#include "catalog/StoreCatalog.h"

namespace session {

using catalog::kItemNames;
using catalog::kStoreNameCount;
using catalog::kStoreNames;

void fillStoreNumbers(TextList& storeNumberList) {
    // One decimal text per store name, from "0" to kStoreNameCount minus one, so the number list
    // and the name list come out the same length.
    for (int store = 0; store < kStoreNameCount; ++store)
        storeNumberList.append(std::to_string(store));
}

void fillStoreNames(TextList& storeNameList) {
    storeNameList.appendAll(kStoreNames);
}

void fillItemList(TextList& itemList) {
    itemList.appendAll(kItemNames);
}

} // namespace session
