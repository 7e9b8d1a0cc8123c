/*
 * Reads an image's table through a read-only open and lets a callback build the target table from
 * it, then writes only the stores that differ, grouped into runs of consecutive stores and handed
 * to writeTableRuns. readTableChange must come first: its TableChange carries the identity and
 * layout that the write checks, and the original bytes that each run must still find on disk.
 */
#include "store/TableLoad.h"

namespace store {

namespace {

struct StoreRange {
    int first = 0, last = 0; // stores, both included
};

// Concatenates the records of stores first to last, both included, in store order; the run {3, 5}
// gives the records of stores 3, 4 and 5 end to end.
std::vector<std::uint8_t> bytesOf(const Table& table, const StoreRange& run) {
    std::vector<std::uint8_t> bytes;
    for (int s = run.first; s <= run.last; ++s)
        bytes.insert(bytes.end(), table[s].begin(), table[s].end());
    return bytes;
}

} // namespace

TableChange
readTableChange(FileOps& ops, const std::string& path,
                const std::function<Table(const ImageFile& image, const Table& table)>& change) {
    try {
        ImageFile image = ImageFile::open(ops, path, ImageFile::Access::ReadOnly);
        TableChange result;
        result.image = {image.identity(), image.layout()};
        result.original = image.readTable();
        result.target = change(image, result.original);
        image.close();
        return result;
    } catch (const FileError& error) {
        // A FileError while opening, reading or closing is rethrown marked as having written
        // nothing.
        throw error.nothingWritten();
    }
}

int writeTableChange(FileOps& ops, const std::string& path, const TableChange& change) {
    std::vector<int> changed;
    for (int s = kFirstStore; s <= kLastStore; ++s)
        if (change.target[s] != change.original[s])
            changed.push_back(s);
    if (changed.empty())
        return 0;

    // One write per run of consecutive changed stores.
    std::vector<StoreRange> runs;
    for (int s : changed) {
        // changed is ascending, so a store one past the last run's end extends that run: 3, 4, 5,
        // 9 gives the runs {3, 5} and {9, 9}.
        if (!runs.empty() && runs.back().last + 1 == s)
            runs.back().last = s;
        else
            runs.push_back({s, s});
    }
    std::vector<TableRun> tableRuns;
    for (const StoreRange& run : runs)
        tableRuns.push_back(
            {run.first, bytesOf(change.original, run), bytesOf(change.target, run)});
    writeTableRuns(ops, path, change.image, tableRuns);
    return static_cast<int>(changed.size());
}

} // namespace store
