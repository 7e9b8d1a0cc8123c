#pragma once
// Store changes as patches that any patcher applies: IPS and BPS (version 1).
// Written from two store tables, holding only the bytes of the store table in which
// they differ, so that a store patch combines safely with other patches; and read
// back, as untrusted input, into a new store table: every length and offset is
// checked against the patch's own size and the image's before it is used, and a
// patch that would change any byte outside the store table, or the image's length,
// is refused. Each format is read and written in its own file (Ips, Bps), over the
// bounded reader (PatchReader) and the image's bytes (ImageBytes).
//
// Patches address the image without its copier header, as the patches published for
// the game do: a patch written from an image with a header holds the size and
// CRC-32 of the image without it, and the header-less table's offsets. An image of
// neither layout's size is patched as it is, byte for byte.

#include "patch/Bps.h"
#include "patch/ImageBytes.h"
#include "patch/Ips.h"
#include "patch/PatchReader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace patch {

enum class Format { Ips, Bps };

// A patch of more than this is no store patch; it is refused before it is read.
inline constexpr std::size_t kLargestPatch = std::size_t(16) << 20;

// The format whose magic bytes start bytes ("PATCH", "BPS1"); nothing for others.
std::optional<Format> formatOf(std::string_view bytes);

// The format of a patch cut short inside its magic bytes: whole, all the bytes
// there are, is a part of them ("PAT"), and not empty.
std::optional<Format> cutFormatOf(std::string_view whole);

// The layout of the bytes a patch addresses of an image of layout: an image with a
// copier header is seen without it.
constexpr Layout patchedLayout(Layout layout) {
    return layout == Layout::CopierHeader ? Layout::NoHeader : layout;
}

// The patch in format that gives the image source, of layout, whose table is table,
// the table target: written for the image as patches address it (patchedLayout).
std::string makePatch(Format format, const ImageBytes& source, Layout layout, const Table& table,
                      const Table& target);

// A patch applied to the table of an image of layout: the new table, and the layout
// of the image the patch was made for.
struct Applied {
    Table table{};
    Layout madeFor = Layout::OtherSize;
};

// Applies a patch in format to image, of layout, whose table is table. A BPS patch
// is applied to the image without its copier header when its source has that size,
// else to the whole image; one made for an image with a copier header is refused
// for an image without one, saying so. Refused as applyIps and applyBps refuse.
Applied applyPatch(Format format, std::string_view patch, const ImageBytes& image, Layout layout,
                   const Table& table);

} // namespace patch
