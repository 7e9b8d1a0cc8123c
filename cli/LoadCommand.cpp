// load IMAGE FILE [--dry-run]: a text's stores, or a patch's changes, into an image.
#include "cli/CommandTable.h"
#include "cli/Invocation.h"
#include "messages/TerminalLines.h"
#include "operands/Apply.h"
#include "patch/Patches.h"

namespace cli {

using store::Failure;
using store::FileError;

namespace {

// Says how many stores changed, and whether anything was written.
std::string loadedLine(const std::string& image, int changed, const std::string& what) {
    return nameOf(image) + ": " + std::to_string(changed) + what +
           (changed ? ", written and flushed" : "; nothing was written");
}

} // namespace

// A text's stores, or a patch's changes, are applied to the table read through a
// read-only open (a patch may read the whole image), all of it checked before
// anything is written; then the changed stores go through the write transaction.
int runLoad(Invocation& invocation, const Arguments& arguments) {
    expectOperands(arguments.operands, 2, 2);
    const std::string& image = arguments.operands[0];
    const std::string& file = arguments.operands[1];
    if (image == kStandardStream)
        throw FileError(Failure::Refused, image,
                        "cannot load into standard input; name an image file");
    Input operand;
    try {
        operand = invocation.read(file, kAcceptsText | kAcceptsPatch);
    } catch (const FileError& error) {
        throw error.nothingWritten();
    }
    // A text's errors are all said before the image is read.
    std::optional<text::TableText> listed;
    if (operand.kind == InputKind::Text)
        listed = invocation.parseText(file, operand.bytes);
    store::Layout imageLayout = store::Layout::OtherSize, madeFor = imageLayout;
    const store::TableChange change = invocation.readImageChange(
        image, [&](const store::ImageFile& opened, const store::Table& table) {
            const patch::FileImageBytes bytes(opened);
            const patch::Applied applied = applyOperand(
                operand, file, {image, opened.identity(), opened.layout(), bytes, table},
                listed ? std::optional(listed->stores) : std::nullopt);
            imageLayout = opened.layout();
            madeFor = applied.madeFor;
            return applied.table;
        });
    invocation.rememberInput(change.image.identity);
    if (arguments.dryRun) {
        // Where the patch's table and the image's lie apart, say so: the same stores
        // and slots change all the same.
        if (store::layoutShift(madeFor) != store::layoutShift(imageLayout))
            invocation.say(nameOf(file) + ": made for " + store::layoutName(madeFor) + "; " +
                           nameOf(image) + " is " + store::layoutName(imageLayout) +
                           ", so the patch changes the same stores and slots in its store table");
        invocation.putDifferences(text::allStores(change.original), text::allStores(change.target));
        return kSuccess;
    }
    const int changed = store::writeTableChange(invocation.ops(), image, change);
    invocation.say(loadedLine(
        image, changed,
        listed ? " of " + std::to_string(listed->stores.size()) + " listed stores changed"
               : std::string(changed == 1 ? " store" : " stores") + " changed by the patch"));
    return kSuccess;
}

} // namespace cli
