#include "Assembler.h"

#include "StoreCatalog.h"
#include "TableText.h"

#include <cstdio>

namespace text {

namespace {

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "$%0*X", digits, value);
    return text;
}

} // namespace

std::string formatTableAsm(const store::Table& table) {
    std::string out = "; The store table, written by quendle-stores. Assemble it onto the clean\n"
                      "; image: each line sets one store's seven item ids.\n"
                      "hirom\n"
                      "org " +
                      hex(tableAddress(), 6) + "\n";
    for (int s = store::kFirstStore; s <= store::kLastStore; ++s) {
        char label[16];
        std::snprintf(label, sizeof label, "store_%02d:", s);
        out += std::string(label) + " db ";
        const store::Record& record = table[std::size_t(s)];
        for (std::size_t k = 0; k < record.size(); ++k)
            out += (k == 0 ? "" : ",") + hex(record[k], 2);
        out += " ; " + std::string(catalog::kStoreNames[std::size_t(s)]) + ":";
        for (std::size_t k = 0; k < record.size(); ++k)
            out += (k == 0 ? " " : ", ") + itemName(record[k]);
        out += "\n";
    }
    return out;
}

} // namespace text
