// patch SOURCE TARGET [-o FILE] [--format ips|bps]: a patch of the store table.
#include "cli/CommandTable.h"
#include "cli/Invocation.h"
#include "patch/Patches.h"
#include "quoting/Quoting.h"

#include <cctype>

namespace cli {

using store::Failure;
using store::FileError;

namespace {

// Extensions of patch formats that this command does not write.
constexpr const char* kOtherPatchExtensions[] = {"ups", "xdelta", "xdelta3", "vcdiff",
                                                 "ppf", "aps",    "bdf",     "rup"};

// The patch's format: as told, else from the output file's extension, else BPS.
patch::Format formatFor(const std::optional<std::string>& told,
                        const std::optional<std::string>& output) {
    // --format takes precedence over the output's extension, so an explicitly named format always
    // wins.
    if (told) {
        if (*told == "ips")
            return patch::Format::Ips;
        if (*told == "bps")
            return patch::Format::Bps;
        refuseUsage("unknown format '" + quoting::escaped(*told) + "'; expected ips or bps");
    }
    // With --format=bps, -o out.ups writes BPS into it. Without --format, the same name is
    // refused. Any extension not listed, or no -o at all, falls through to BPS.
    if (output) {
        const std::string extension = extensionOf(*output);
        if (extension == "ips")
            return patch::Format::Ips;
        for (const char* other : kOtherPatchExtensions)
            if (extension == other)
                refuseUsage("'" + quoting::escaped(*output) +
                            "' names a patch of another format (." + other +
                            "); this command writes IPS or BPS: give --format=ips or "
                            "--format=bps to write one into it all the same");
    }
    return patch::Format::Bps;
}

} // namespace

int runPatch(Invocation& invocation, const Arguments& arguments) {
    expectOperands(arguments.operands, 2, 2);
    const std::string& source = arguments.operands[0];
    // This is checked before the format, so this refusal comes before any format usage error.
    if (source == kStandardStream)
        throw FileError(Failure::Refused, source,
                        "a patch is made from a named clean image, which it reads whole");
    const patch::Format format = formatFor(arguments.format, arguments.output);
    // The target is read and recorded as an input before the source is opened.
    const Input target = invocation.read(arguments.operands[1], kAcceptsImage | kAcceptsText);
    std::optional<text::Stores> listed;
    // A text target is parsed here, and refused on any error, before the source image is opened.
    if (target.kind == InputKind::Text)
        listed = invocation.storesOf(arguments.operands[1], target);
    std::string bytes;
    bool sourceHasHeader = false;
    try {
        // The source is read whole (for BPS's checksums) through one read-only open.
        store::ImageFile image = invocation.openImage(source);
        // Kept for the IPS note, which is said after the patch is written.
        sourceHasHeader = image.layout() == store::Layout::CopierHeader;
        // The size check applies only to BPS, and its refusal points to IPS.
        const auto tooLarge =
            format == patch::Format::Bps ? patch::tooLargeForBps(image) : std::nullopt;
        if (tooLarge)
            throw FileError(Failure::Refused, source,
                            *tooLarge + ", so write an IPS patch (--format=ips)");
        const store::Table table = image.readTable();
        store::Table wanted = target.image.table;
        // A text target begins as the source's table with the listed stores laid over it, so
        // unlisted stores stay as the source has them.
        if (listed) {
            wanted = table;
            for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
                if ((*listed)[s])
                    wanted[s] = *(*listed)[s];
        }
        try {
            bytes = patch::makePatch(format, patch::FileImageBytes(image), image.layout(), table,
                                     wanted);
        } catch (patch::PatchError& refusal) {
            // The refusal is given the source's name and rethrown unchanged otherwise.
            refusal.file = source;
            throw;
        }
        // The source is closed before any output is written.
        image.close();
    } catch (const FileError& error) {
        // Every FileError from reading or making the patch is marked nothingWritten.
        throw error.nothingWritten();
    }
    // Content::Binary makes writeOutput refuse a terminal on standard output.
    invocation.writeOutput(arguments.output, bytes, Content::Binary);
    const bool targetHasHeader =
        target.kind == InputKind::Image && target.image.layout == store::Layout::CopierHeader;
    // The note follows a written IPS patch when either side has a copier header.
    if (format == patch::Format::Ips && (sourceHasHeader || targetHasHeader))
        invocation.say(std::string("note: ") + patch::kIpsHeaderNote);
    return kSuccess;
}

} // namespace cli
