#pragma once
// The store table as a spreadsheet keeps it: CSV (RFC 4180), a header line, then one
// row per store: its number, its name, and for each slot its item id and the item's
// name. Only the numbers are read back, so a table edited in a spreadsheet and
// saved as CSV (quoted fields, CR LF line ends, a byte order mark) loads as it is.
//
//     store,store name,slot 1 id,slot 1 item,...,slot 7 id,slot 7 item
//     0,Onett Drugstore 1,1,Franklin badge,...

#include "text/TableText.h"

#include <string>
#include <string_view>

namespace text {

// Whether bytes begin with a CSV table's header: its first field, "store", and a
// comma after it, or a semicolon (as spreadsheets in many locales separate fields).
bool isCsvTable(std::string_view bytes);
// Whether bytes, all there is so far, may still begin a CSV table's header.
bool mayStartCsvTable(std::string_view bytes);

// The whole table as CSV, with CR LF line ends.
std::string formatTableCsv(const Table& table);

// Reads a whole CSV table (without a byte order mark), its header line first. Never
// throws; every fault is counted, as parseTableText counts a text's.
TableText parseTableCsv(std::string_view text);

} // namespace text
