/*
 * Carries out the table window's file work through the store, text and patch layers: reading an
 * image's table, writing the changed stores back, building the table that a text or patch makes,
 * and exporting text or a patch. Each function reads everything it needs first. A failure raised
 * before anything is written is rethrown marked nothingWritten, so the caller knows the image and
 * any output are untouched. Applying a patch and exporting one both run against the image as
 * opened from disk, not against a table already held in memory.
 */
#include "TableFiles.h"

#include "FileError.h"
#include "Inputs.h"
#include "Output.h"
#include "TableLoad.h"
#include "TableText.h"

namespace tablefiles {

using store::Failure;
using store::FileError;

namespace {

// No operand of the window is standard input.
constexpr int kNoStandardInput = -1;

// A text's errors as one refusal: the first, and how many there are.
[[noreturn]] void refuseText(const std::string& file, const text::TableText& read) {
    // Called only after a nonzero errorCount, so the refusal is built from the first error
    // recorded.
    const text::TextError& first = read.errors.front();
    std::string reason = "line " + std::to_string(first.line) + ": " +
                         (first.text.empty() ? "" : "\"" + first.text + "\": ") + "expected " +
                         first.expected;
    // With an errorCount of 3, the reason ends "(and 2 more errors)"; a single error adds nothing.
    if (read.errorCount > 1)
        reason += " (and " + std::to_string(read.errorCount - 1) + " more errors)";
    // Marked as nothing written, since a text is refused before any table is built or file
    // touched.
    throw FileError(Failure::Refused, file, reason).nothingWritten();
}

} // namespace

store::ImageTable readImage(store::FileOps& ops, const std::string& path) {
    return store::readImageTableOf(ops, path);
}

int save(store::FileOps& ops, const std::string& path, const store::ImageTable& read,
         const store::Table& shown) {
    // The change runs from the table as read to the table shown, and carries the identity and
    // layout recorded when the image was read.
    const store::TableChange change{read.table, shown, {read.identity, read.layout}};
    return store::writeTableChange(ops, path, change);
}

store::Table applied(store::FileOps& ops, const std::string& image, const store::Table& read,
                     const std::string& file) {
    // Holds the input's kind, its bytes and its file identity, which the patch branch uses below.
    files::Input input;
    try {
        // No operand stands for standard input, and only a text or a patch is accepted.
        input = files::readInput(ops, file, kNoStandardInput,
                                 files::kAcceptsText | files::kAcceptsPatch);
    } catch (const FileError& error) {
        // A failed read of the input has written nothing, so it is rethrown marked as such.
        throw error.nothingWritten();
    }
    if (input.kind == files::InputKind::Text) {
        const text::TableText listed = text::parseTableText(input.bytes);
        if (listed.errorCount != 0)
            refuseText(file, listed);
        // Starts from the table as read, so every store the text does not list keeps its value; a
        // text listing only store 5 changes store 5 alone.
        store::Table table = read;
        for (const text::ListedStore& store : listed.stores)
            table[std::size_t(store.store)] = store.ids;
        return table;
    }
    // Any input that is not text and not IPS is taken as BPS.
    const patch::Format format =
        input.kind == files::InputKind::IpsPatch ? patch::Format::Ips : patch::Format::Bps;
    // readTableChange opens the image and hands the callback the opened file and its table; the
    // patch is applied to those, not to read.
    const store::TableChange change = store::readTableChange(
        ops, image, [&](const store::ImageFile& opened, const store::Table& table) {
            // An input whose identity is the image's own is the image itself, and is refused.
            if (opened.identity() == input.identity)
                throw store::inputIsOutput(image, file);
            try {
                return patch::applyPatch(format, input.bytes, patch::FileImageBytes(opened),
                                         opened.layout(), table)
                    .table;
            } catch (patch::PatchError& refusal) {
                // The refusal is given the patch's path so its message names that file, then
                // rethrown as it was.
                refusal.file = file;
                throw;
            }
        });
    // Only the resulting table is given back.
    return change.target;
}

void exportText(store::FileOps& ops, const std::string& output, const store::Table& table,
                const store::FileIdentity& image) {
    // The table is formatted as text and written as text content, with the image's identity passed
    // to the output writer.
    files::writeOutputFile(ops, output, text::formatTableText(table), files::Content::Text,
                           {image});
}

void exportPatch(store::FileOps& ops, const std::string& clean, const std::string& output,
                 patch::Format format, const store::Table& table,
                 const store::FileIdentity& image) {
    // The patch bytes are built whole before the output is touched; the output is written only
    // once the clean image has been read and the patch made.
    std::string bytes;
    store::FileIdentity cleanIdentity;
    try {
        // The clean image is read whole (for BPS's checksums) through one read-only open.
        store::ImageFile opened =
            store::ImageFile::open(ops, clean, store::ImageFile::Access::ReadOnly);
        // Kept outside the try so it can be passed to writeOutputFile along with the image's
        // identity.
        cleanIdentity = opened.identity();
        // The size check applies only to BPS; IPS skips it, and the refusal tells the user to
        // export IPS instead.
        const auto tooLarge =
            format == patch::Format::Bps ? patch::tooLargeForBps(opened) : std::nullopt;
        if (tooLarge)
            throw FileError(Failure::Refused, clean, *tooLarge + ", so export an IPS patch");
        // The clean table comes from the same open as the bytes and layout, so all three describe
        // one file.
        const store::Table cleanTable = opened.readTable();
        try {
            bytes = patch::makePatch(format, patch::FileImageBytes(opened), opened.layout(),
                                     cleanTable, table);
        } catch (patch::PatchError& refusal) {
            // A refusal while making the patch is given the clean image's path before it is
            // rethrown.
            refusal.file = clean;
            throw;
        }
        // Closed inside the try, so a failed close is also a FileError marked nothing written.
        opened.close();
    } catch (const FileError& error) {
        throw error.nothingWritten();
    }
    // Both the edited image's identity and the clean image's identity are passed to the output
    // writer.
    files::writeOutputFile(ops, output, bytes, files::Content::Binary, {image, cleanIdentity});
}

} // namespace tablefiles
