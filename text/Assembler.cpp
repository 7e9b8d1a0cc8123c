/*
 * Turns store records into assembler source. formatTableAsm writes one org at tableAddress and
 * then a line for every store in order. formatStoresAsm writes only the stores its argument holds,
 * each under its own org at storeAddress, so that no other store is written. storeLine builds each
 * line from a label, the record's bytes in hex, and a comment naming the store and its items.
 */
#include "text/Assembler.h"

#include "catalog/StoreCatalog.h"
#include "text/TableText.h"

#include <cstdio>

namespace text {

namespace {

std::string hex(unsigned value, int digits) {
    char text[16];
    // The width comes from digits and is padded with zeros, so hex(0x1C, 2) gives "$1C"; addresses
    // use six digits.
    std::snprintf(text, sizeof text, "$%0*X", digits, value);
    return text;
}

} // namespace

namespace {

// "store_12: db $01,... ; Burglin Park Egg Stand: Franklin badge, ..."
std::string storeLine(int s, const store::Record& record) {
    char label[16];
    std::snprintf(label, sizeof label, "store_%02d:", s);
    std::string out = std::string(label) + " db ";
    for (std::size_t k = 0; k < record.size(); ++k)
        out += (k == 0 ? "" : ",") + hex(record[k], 2);
    out += " ; " + std::string(catalog::kStoreNames[std::size_t(s)]) + ":";
    for (std::size_t k = 0; k < record.size(); ++k)
        out += (k == 0 ? " " : ", ") + itemName(record[k]);
    return out + "\n";
}

} // namespace

std::string formatStoresAsm(const Stores& stores, const std::string& header) {
    std::string out = header + "hirom\n";
    int written = 0;
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s) {
        // A store the argument does not hold is skipped and gets no org.
        if (!stores[std::size_t(s)])
            continue;
        out += "org " + hex(storeAddress(s), 6) + "\n" + storeLine(s, *stores[std::size_t(s)]);
        ++written;
    }
    if (written == 0)
        out += "; No store to write.\n";
    return out;
}

std::string formatTableAsm(const store::Table& table) {
    std::string out = "; The store table, written by quendle-stores. Assemble it onto the clean\n"
                      "; image: each line sets one store's seven item ids.\n"
                      "hirom\n"
                      "org " +
                      hex(tableAddress(), 6) + "\n";
    // One org serves the whole table, because each db line goes on where the last one ended.
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
        out += storeLine(s, table[std::size_t(s)]);
    return out;
}

} // namespace text
