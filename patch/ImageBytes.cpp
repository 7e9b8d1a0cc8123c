/*
 * Gives where a layout puts the store table, that place as text for messages, and the runs in
 * which two tables' bytes differ, which writeIps turns into one record each.
 */
#include "patch/ImageBytes.h"

#include "patch/PatchReader.h"

namespace patch {

std::string TablePlace::text() const {
    // end is one past the table, so the last byte given is end - 1.
    return offsetText(first) + " to " + offsetText(end - 1);
}

TablePlace placeIn(Layout layout) {
    return {std::uint64_t(store::tableOffset(layout)), std::uint64_t(store::tableEnd(layout))};
}

std::vector<std::pair<std::size_t, std::size_t>> differingRuns(const Table& source,
                                                               const Table& target) {
    const store::TableBytes a = store::bytesOfTable(source), b = store::bytesOfTable(target);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    // The loop moves i itself, either by one over an equal byte or past a whole differing run.
    // Tables differing at bytes 3, 4 and 7 give the runs (3, 5) and (7, 8).
    for (std::size_t i = 0; i < a.size();) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        while (i < a.size() && a[i] != b[i])
            ++i;
        runs.emplace_back(first, i);
    }
    return runs;
}

} // namespace patch
