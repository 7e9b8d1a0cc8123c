#include "store/TableWrite.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace store {

namespace {

int lastStoreOf(const TableRun& run) {
    return run.firstStore + int(run.replacement.size() / kSlotsPerStore) - 1;
}

Offset offsetOf(const ImageFile& image, const TableRun& run) {
    return recordOffset(image.layout(), run.firstStore);
}

// "the seven bytes of store 12" for one record, else "stores 3 to 5, 9".
std::string storesText(const std::vector<TableRun>& runs) {
    if (runs.size() == 1 && runs[0].firstStore == lastStoreOf(runs[0]))
        return "the seven bytes of store " + std::to_string(runs[0].firstStore);
    std::string text = "stores ";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int first = runs[i].firstStore, last = lastStoreOf(runs[i]);
        text += (i == 0 ? "" : ", ") + std::to_string(first);
        if (last != first)
            text += " to " + std::to_string(last);
    }
    return text;
}

// Every run holds whole records, lies inside the table and does not overlap another:
// checked before the image is opened, so that a bad run writes no byte.
void checkRuns(const std::string& path, Layout layout, const std::vector<TableRun>& runs) {
    std::vector<std::pair<int, int>> stores; // each run's first and last store
    for (const TableRun& run : runs) {
        const std::size_t size = run.replacement.size();
        if (size == 0 || size % kSlotsPerStore != 0)
            throw FileError(Failure::Refused, path,
                            "a run of " + std::to_string(size) +
                                " bytes to write is not a whole number of store records");
        const long long last = (long long)run.firstStore + (long long)(size / kSlotsPerStore) - 1;
        if (!isStoreNumber(run.firstStore) || last > kLastStore) {
            FileError error(Failure::WriteOutsideTable, path);
            error.first = tableOffset(layout) + (long long)run.firstStore * kSlotsPerStore;
            error.last = error.first + Offset(size) - 1;
            throw error;
        }
        stores.emplace_back(run.firstStore, int(last));
    }
    std::sort(stores.begin(), stores.end());
    for (std::size_t i = 1; i < stores.size(); ++i)
        if (stores[i].first <= stores[i - 1].second)
            throw FileError(Failure::Refused, path,
                            "two runs to write hold store " + std::to_string(stores[i].first));
}

// After a failed write or flush: puts the runs written back as they were read, and
// says what the image now holds.
[[noreturn]] void putBackAndFail(ImageFile& image, const FileError& cause,
                                 const std::vector<TableRun>& written) {
    if (written.empty())
        throw cause.nothingWritten();
    try {
        for (const TableRun& run : written)
            image.write(offsetOf(image, run), *run.expected);
        image.flush();
    } catch (const FileError&) {
        FileError error = cause.after(Aftermath::PartlyWritten);
        error.stores = storesText(written);
        throw error;
    }
    try {
        image.close();
    } catch (const FileError& closing) {
        FileError error = cause.after(Aftermath::PutBackThenFailed);
        error.then = std::make_shared<const FileError>(closing);
        throw error;
    }
    throw cause.after(Aftermath::PutBack);
}

// A failure after every run was written.
[[noreturn]] void failAfterWriting(FileError error, Aftermath aftermath,
                                   const std::vector<TableRun>& runs) {
    error = error.after(aftermath);
    error.stores = storesText(runs);
    throw error;
}

} // namespace

void writeTableRuns(FileOps& ops, const std::string& path, const ReadImage& read,
                    const std::vector<TableRun>& runs) {
    std::optional<ImageFile> image;
    Offset lengthBefore = 0;
    try {
        checkRuns(path, read.layout, runs);
        image.emplace(ImageFile::open(ops, path));
        // No other of our programs checks or writes it until this one closes it.
        image->lock();
        if (image->identity() != read.identity)
            throw FileError(Failure::Replaced, path);
        // Its size has moved it to the other layout: its table lies elsewhere now,
        // so the bytes read are not the ones that would be written over.
        if (image->layout() != read.layout) {
            FileError error(Failure::ChangedLayoutSinceRead, path);
            error.layout = image->layout();
            error.wasLayout = read.layout;
            throw error;
        }
        for (const TableRun& run : runs) {
            std::vector<std::uint8_t> onDisk(run.replacement.size());
            image->read(offsetOf(*image, run), onDisk);
            if (!run.expected || *run.expected != onDisk) {
                FileError error(Failure::StoreChanged, path);
                error.store = run.firstStore;
                for (std::size_t i = 0; run.expected && i < onDisk.size(); ++i)
                    if (onDisk[i] != (*run.expected)[i]) {
                        error.store = run.firstStore + int(i / kSlotsPerStore);
                        break;
                    }
                throw error;
            }
        }
        lengthBefore = image->currentLength();
        if (lengthBefore != image->length())
            throw FileError(Failure::SizeChangedWhileOpen, path);
    } catch (const FileError& error) {
        throw error.nothingWritten();
    }

    std::vector<TableRun> written;
    for (const TableRun& run : runs) {
        try {
            image->write(offsetOf(*image, run), run.replacement);
        } catch (const WriteError& error) {
            if (error.partlyWritten)
                written.push_back(run);
            putBackAndFail(*image, error, written);
        }
        written.push_back(run);
    }
    try {
        image->flush();
    } catch (const FileError& error) {
        putBackAndFail(*image, error, written);
    }

    Offset lengthAfter = 0;
    try {
        lengthAfter = image->currentLength();
    } catch (const FileError& error) {
        failAfterWriting(error, Aftermath::WrittenThenFailed, runs);
    }
    if (lengthAfter != lengthBefore) {
        FileError error(Failure::SizeChangedWhileSaved, path);
        error.lengthBefore = lengthBefore;
        error.length = lengthAfter;
        failAfterWriting(error, Aftermath::Written, runs);
    }
    // The path must still name the file written: another file renamed over it, or
    // the image removed, while it was saved leaves the stores in a file that the
    // path no longer names.
    FileStatus now{};
    if (retryInterrupted([&] { return ops.stat(path.c_str(), &now); }) != 0) {
        const int error = errno;
        failAfterWriting(error == ENOENT ? FileError(Failure::ReplacedWhileSaved, path)
                                         : callFailed(Failure::ReplacedWhileSaved, path, error),
                         Aftermath::Written, runs);
    }
    if (FileIdentity::of(now) != image->identity())
        failAfterWriting(FileError(Failure::ReplacedWhileSaved, path), Aftermath::Written, runs);
    try {
        image->close();
    } catch (const FileError& error) {
        failAfterWriting(error, Aftermath::WrittenAndFlushed, runs);
    }
}

} // namespace store
