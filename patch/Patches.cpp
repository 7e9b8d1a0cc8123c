/*
 * Picks a patch's format by its magic bytes and sends writing and applying to the IPS or BPS code.
 * Writing addresses the image as patches see it: the source is read past store::headerBytes of its
 * layout, and the layout passed on is patchedLayout's. Applying a BPS patch compares the patch's
 * recorded source size with the image's size. That decides whether to skip the copier header,
 * refuse the patch, or patch the whole image.
 */
#include "patch/Patches.h"

namespace patch {

std::optional<Format> formatOf(std::string_view bytes) {
    if (bytes.starts_with(kIpsHeader))
        return Format::Ips;
    if (bytes.starts_with(kBpsHeader))
        return Format::Bps;
    return std::nullopt;
}

// Only a nonempty part shorter than the magic counts, so "PAT" is taken as IPS, while a full
// "PATCH" is left to formatOf.
std::optional<Format> cutFormatOf(std::string_view whole) {
    if (whole.empty())
        return std::nullopt;
    if (whole.size() < kIpsHeader.size() && kIpsHeader.starts_with(whole))
        return Format::Ips;
    if (whole.size() < kBpsHeader.size() && kBpsHeader.starts_with(whole))
        return Format::Bps;
    return std::nullopt;
}

std::string makePatch(Format format, const ImageBytes& source, Layout layout, const Table& table,
                      const Table& target) {
    const SkippedImageBytes seen(source, std::uint64_t(store::headerBytes(layout)));
    const Layout seenLayout = patchedLayout(layout);
    if (format == Format::Ips)
        return writeIps(table, target, seenLayout);
    return writeBps(seen.size(), checksumsOf(seen, target, seenLayout), table, target, seenLayout);
}

Applied applyPatch(Format format, std::string_view patch, const ImageBytes& image, Layout layout,
                   const Table& table) {
    if (format == Format::Ips) {
        const IpsResult result = applyIps(patch, table);
        // An IPS patch with no records names no layout, so the image's own layout is reported.
        return {result.table, result.madeFor.value_or(layout)};
    }
    const std::uint64_t size = image.size();
    const std::uint64_t header = std::uint64_t(store::kCopierHeaderBytes);
    const std::optional<std::uint64_t> sourceSize = bpsSourceSize(patch);
    // For example, with the 512-byte header, an image of 1049088 bytes whose patch records a
    // source of 1048576 bytes is patched past its header. A patch whose source size cannot be read
    // matches neither case.
    if (layout == Layout::CopierHeader && sourceSize == size - header) {
        const SkippedImageBytes seen(image, header);
        return {applyBps(patch, seen, table, Layout::NoHeader, header), Layout::NoHeader};
    }
    if (layout == Layout::NoHeader && sourceSize == size + header) {
        // The patch's frame is checked before the layout is refused, so a patch with a faulty
        // frame is refused for that fault instead.
        checkBpsFrame(patch);
        throw PatchError(kBpsHeader.size(),
                         "the patch was made for " +
                             std::string(store::layoutName(Layout::CopierHeader)) + " (" +
                             std::to_string(*sourceSize) + " bytes), and this image has none (" +
                             std::to_string(size) +
                             " bytes); apply it to the image with its header, or use a "
                             "patch made for an image without one");
    }
    return {applyBps(patch, image, table, layout), layout};
}

} // namespace patch
