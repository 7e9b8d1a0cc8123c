#include "TableFiles.h"

#include "FileError.h"
#include "Inputs.h"
#include "Output.h"
#include "Quoting.h"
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
    const text::TextError& first = read.errors.front();
    std::string reason =
        "line " + std::to_string(first.line) + ": " +
        (first.text.empty() ? ""
                            : quoting::quotedForWindow(first.text, quoting::Length::Cut) + ": ") +
        "expected " + first.expected;
    if (read.errorCount > 1)
        reason += " (and " + std::to_string(read.errorCount - 1) + " more errors)";
    throw FileError(Failure::Refused, file, reason).nothingWritten();
}

// The image's bytes for a BPS patch: the file, opened read-only, as it is now; it
// must still be of the layout read.
store::Table appliedToImage(store::FileOps& ops, const tablesession::TableDocument& document,
                            const std::string& file, patch::Format format,
                            const std::string& bytes) {
    const store::ImageTable& read = document.read();
    store::ImageFile opened =
        store::ImageFile::open(ops, document.path(), store::ImageFile::Access::ReadOnly);
    if (opened.layout() != read.layout) {
        FileError error(Failure::ChangedLayoutSinceRead, document.path());
        error.layout = opened.layout();
        error.wasLayout = read.layout;
        throw error;
    }
    const patch::FileImageBytes onDisk(opened);
    const patch::TableShownBytes shown(onDisk, document.shown(), opened.layout());
    store::Table table;
    try {
        table = patch::applyPatch(format, bytes, shown, opened.layout(), document.shown()).table;
    } catch (patch::PatchError& refusal) {
        refusal.file = file;
        throw;
    }
    opened.close();
    return table;
}

} // namespace

store::ImageTable readImage(store::FileOps& ops, const std::string& path) {
    return store::readImageTableOf(ops, path);
}

int save(store::FileOps& ops, const std::string& path, const store::ImageTable& read,
         const store::Table& shown) {
    const store::TableChange change{read.table, shown, {read.identity, read.layout}};
    return store::writeTableChange(ops, path, change);
}

store::Table applied(store::FileOps& ops, const tablesession::TableDocument& document,
                     const std::string& file) {
    try {
        const operands::Input input = operands::readInput(
            ops, file, kNoStandardInput,
            operands::kAcceptsText | operands::kAcceptsPatch | operands::kForWindow);
        if (input.identity == document.read().identity)
            throw store::inputIsOutput(document.path(), file);
        if (input.kind == operands::InputKind::Text) {
            const text::TableText listed = text::parseTableText(input.bytes);
            if (listed.errorCount != 0)
                refuseText(file, listed);
            store::Table table = document.shown();
            for (const text::ListedStore& store : listed.stores)
                table[std::size_t(store.store)] = store.ids;
            return table;
        }
        if (input.kind == operands::InputKind::IpsPatch) {
            try {
                return patch::applyIps(input.bytes, document.shown()).table;
            } catch (patch::PatchError& refusal) {
                refusal.file = file;
                throw;
            }
        }
        return appliedToImage(ops, document, file, patch::Format::Bps, input.bytes);
    } catch (const FileError& error) {
        throw error.nothingWritten();
    }
}

namespace {

// An output of the window: a regular file replaced whole. Every refusal before
// the rename leaves it as it was; a folder that could not be flushed after it is
// said as it is.
void writeOutput(store::FileOps& ops, const std::string& output, std::string_view bytes,
                 operands::Content content, const std::vector<store::FileIdentity>& inputs) {
    try {
        operands::writeOutputFile(ops, output, bytes, content, inputs, true);
    } catch (const FileError& error) {
        if (error.failure == Failure::Flush)
            throw;
        throw error.nothingWritten();
    }
}

} // namespace

void exportTable(store::FileOps& ops, const std::string& output, tablesession::ExportFormat format,
                 const store::Table& table, const store::FileIdentity& image,
                 const std::optional<store::Table>& clean) {
    writeOutput(ops, output, tablesession::tableTextIn(format, table, clean),
                operands::Content::Text, {image});
}

store::Layout exportPatch(store::FileOps& ops, const std::string& clean, const std::string& output,
                          patch::Format format, const store::Table& table,
                          const store::FileIdentity& image) {
    std::string bytes;
    store::FileIdentity cleanIdentity;
    store::Layout layout = store::Layout::OtherSize;
    try {
        // The clean image is read whole (for BPS's checksums) through one read-only open.
        store::ImageFile opened =
            store::ImageFile::open(ops, clean, store::ImageFile::Access::ReadOnly);
        cleanIdentity = opened.identity();
        layout = opened.layout();
        const auto tooLarge =
            format == patch::Format::Bps ? patch::tooLargeForBps(opened) : std::nullopt;
        if (tooLarge)
            throw FileError(Failure::Refused, clean, *tooLarge + ", so export an IPS patch");
        const store::Table cleanTable = opened.readTable();
        try {
            bytes = patch::makePatch(format, patch::FileImageBytes(opened), opened.layout(),
                                     cleanTable, table);
        } catch (patch::PatchError& refusal) {
            refusal.file = clean;
            throw;
        }
        opened.close();
    } catch (const FileError& error) {
        throw error.nothingWritten();
    }
    writeOutput(ops, output, bytes, operands::Content::Binary, {image, cleanIdentity});
    return layout;
}

} // namespace tablefiles
