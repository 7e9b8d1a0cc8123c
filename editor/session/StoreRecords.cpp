/*
 * Moves one store's seven-byte record between the image file and the window's slot texts, and
 * reads what Open needs. Each sequence first takes what the window holds (selectedStore,
 * convertSlotTexts), so an InputProblem is thrown before a file opens. Only after the file work
 * succeeds do the view and ImageMemory change. ImageMemory ties the calls together: readOpening
 * yields its image, readCurrentStore sets its store and onDisk, and writeCurrentStore needs that
 * store, hands memory.image to writeTableRuns and passes onDisk as the expected bytes.
 */
#include "editor/session/StoreRecords.h"

#include "editor/session/Conversions.h"
#include "editor/session/InputProblem.h"
#include "store/FileError.h"
#include "store/TableWrite.h"

namespace session {

using namespace store;

namespace {

// The marker bytes 66, 111, 111 ("Boo") as the marker text reads them: their decimal
// texts joined, taken as a number.
constexpr double kPossessedMarker = 66111111;

int selectedStore(const StoreView& view, const std::string& action) {
    const int store = view.storeSelection();
    // Any value isStoreNumber rejects, kNoStore among them, counts as no selection; action begins
    // the resulting sentence.
    if (!isStoreNumber(store))
        throw InputProblem::noStoreSelected(action);
    return store;
}

Record convertSlotTexts(const StoreView& view) {
    Record record{};
    for (int slot = 0; slot < kSlotsPerStore; ++slot) {
        const std::string text = view.slotText(slot);
        const auto byte = textToByte(text);
        // One text textToByte cannot take stops the whole conversion, so no record with only some
        // slots converted reaches a write.
        if (!byte)
            throw InputProblem::slotNotAnItemId(slot, text);
        record[std::size_t(slot)] = *byte;
    }
    return record;
}

void requireOpenedFile(const ImageFile& image, const ImageMemory& memory) {
    // A different identity means the path now names another file than Open read; a layout mismatch
    // carries both layouts, so the message can say what it is now and what it was.
    if (image.identity() != memory.image.identity)
        throw FileError(Failure::Replaced, image.path());
    if (image.layout() != memory.image.layout) {
        FileError error(Failure::ChangedLayoutSinceOpened, image.path());
        error.layout = image.layout();
        error.wasLayout = memory.image.layout;
        throw error;
    }
}

} // namespace

OpeningRead readOpening(FileOps& ops, const std::string& path) {
    ImageFile image = ImageFile::open(ops, path);
    OpeningRead read;
    read.image = {image.identity(), image.layout()};
    read.storeZero = image.readRecord(kFirstStore);
    read.marker = image.readMarker();
    image.close();
    return read;
}

void readCurrentStore(StoreView& view, FileOps& ops, ImageMemory& memory) {
    const int store = selectedStore(view, "Cannot read the store");
    ImageFile image = ImageFile::open(ops, view.fileName());
    requireOpenedFile(image, memory);
    const Record record = image.readRecord(store);
    image.close();
    memory.store = store;
    memory.onDisk = record;
    showRecord(view, record);
}

void writeCurrentStore(const StoreView& view, FileOps& ops, ImageMemory& memory) {
    const int store = selectedStore(view, "Cannot save");
    // The slot texts hold memory.store's record; saving them under another selected store would
    // copy one store's items over another's.
    if (store != memory.store)
        throw InputProblem::slotsHoldAnotherStore(store);
    const Record record = convertSlotTexts(view);

    const std::vector<std::uint8_t> bytes(record.begin(), record.end());
    TableRun run{store, std::nullopt, bytes};
    // With remembered bytes the run also carries what the store should still hold on disk; without
    // them it carries none.
    if (memory.onDisk)
        run.expected.emplace(memory.onDisk->begin(), memory.onDisk->end());
    try {
        writeTableRuns(ops, view.fileName(), memory.image, {run});
    } catch (const FileError& error) {
        // The error says what the image now holds: New means the record went in, so it becomes the
        // remembered bytes; Unknown forgets them; any other state keeps the old ones.
        if (error.state() == ImageState::New)
            memory.onDisk = record;
        else if (error.state() == ImageState::Unknown)
            memory.onDisk.reset();
        throw;
    }
    // After a full write, the saved record is what disk holds, and the next save compares against
    // it.
    memory.onDisk = record;
}

void showRecord(StoreView& view, const Record& record) {
    for (int slot = 0; slot < kSlotsPerStore; ++slot)
        view.setSlotText(slot, byteToText(record[std::size_t(slot)]));
}

bool showMarker(StoreView& view, const MarkerBytes& marker) {
    // The program has always built the marker as text in its hidden marker field and
    // compared that text as a number ("66" "111" "111" is 66111111); kept, since the
    // field shows it.
    view.setMarkerText(byteToText(marker.front()));
    // Each later byte's text is appended to the field, so bytes 12, 0, 7 build "12", then "120",
    // then "1207".
    for (std::size_t i = 1; i < marker.size(); ++i)
        view.setMarkerText(view.markerText() + byteToText(marker[i]));
    const auto number = textToNumber(view.markerText());
    // A marker text that textToNumber cannot read counts as not possessed.
    return number && *number == kPossessedMarker;
}

} // namespace session
