#include "table/session/TableFiles.h"

#include "operands/Apply.h"
#include "operands/Inputs.h"
#include "operands/Output.h"
#include "store/FileError.h"
#include "store/TableLoad.h"

namespace tablefiles {

using store::Failure;
using store::FileError;

namespace {

// No operand of the window is standard input.
constexpr int kNoStandardInput = -1;

// The image's bytes as the window shows them, for a BPS patch: the file, opened
// read-only at the first read and still of the layout read, with the table shown in
// place of its own. A text or an IPS patch never opens it.
class ShownImageFile : public patch::ImageBytes {
public:
    ShownImageFile(store::FileOps& ops, const tablesession::TableDocument& document)
        : ops_(ops), document_(document) {}
    std::uint64_t size() const override { return shown().size(); }
    void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const override {
        shown().read(offset, bytes);
    }
    void close() {
        if (opened_)
            opened_->close();
    }

private:
    const patch::ImageBytes& shown() const {
        if (!shown_) {
            const store::ImageTable& read = document_.read();
            opened_.emplace(
                store::ImageFile::open(ops_, document_.path(), store::ImageFile::Access::ReadOnly));
            if (opened_->layout() != read.layout) {
                FileError error(Failure::ChangedLayoutSinceRead, document_.path());
                error.layout = opened_->layout();
                error.wasLayout = read.layout;
                throw error;
            }
            onDisk_.emplace(*opened_);
            shown_.emplace(*onDisk_, document_.shown(), read.layout);
        }
        return *shown_;
    }

    store::FileOps& ops_;
    const tablesession::TableDocument& document_;
    mutable std::optional<store::ImageFile> opened_;
    mutable std::optional<patch::FileImageBytes> onDisk_;
    mutable std::optional<patch::TableShownBytes> shown_;
};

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
        ShownImageFile image(ops, document);
        const store::Table table =
            operands::applyOperand(input, file,
                                   {document.path(), document.read().identity,
                                    document.read().layout, image, document.shown()})
                .table;
        image.close();
        return table;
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
