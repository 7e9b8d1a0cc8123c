#pragma once
// BPS (version 1): "BPS1", the source's and the target's sizes, metadata, actions
// (SourceRead, TargetRead, SourceCopy, TargetCopy), and the CRC-32s of the source,
// the target and the patch. Written from two tables, for an image whose size and
// checksums are known; read back as untrusted input against the whole image, every
// action bounded, the target the image itself but for its store table.

#include "patch/ImageBytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace patch {

inline constexpr std::string_view kBpsHeader = "BPS1";

// A store patch needs a few hundred actions (one or two per run of changed table
// bytes, of which there are at most 228); a patch of more is refused when it gets
// there, so that no patch keeps a load busy.
inline constexpr std::size_t kMostBpsActions = 4096;

// A BPS patch is applied to the whole image in memory (a SNES image is at most a
// few MiB), so that each action costs what its bytes cost; a larger image is
// refused.
inline constexpr std::uint64_t kLargestBpsImage = std::uint64_t(32) << 20;

// Appends a number as BPS writes it: seven bits a byte, the last byte's top bit
// set, each further byte counting one more than it would.
void putBpsNumber(std::string& out, std::uint64_t value);

// The CRC-32 (zlib's) of a whole image, and of the same image with its store table
// (where layout puts it) replaced by table.
struct ImageChecksums {
    std::uint32_t image = 0;
    std::uint32_t withTable = 0;
};
ImageChecksums checksumsOf(const ImageBytes& image, const Table& table, Layout layout);

// The image's size twice (a store patch keeps the length) and an empty metadata
// size, then SourceRead for unchanged stretches and TargetRead for changed bytes (the
// table where layout puts it), then the CRC-32s of the source, the target and the
// patch.
std::string writeBps(std::uint64_t imageSize, const ImageChecksums& checksums, const Table& source,
                     const Table& target, Layout layout);

// Why no BPS patch is made of image: load applies one to images of at most
// kLargestBpsImage without their header, so a larger one is refused before the patch
// is shared. "holds 34603008 bytes; a BPS patch is applied to images of at most 32
// MiB", to which the caller adds what to do instead; nothing when one may be made.
std::optional<std::string> tooLargeForBps(const store::ImageFile& image);

// The source size a BPS patch names, when its start can be read.
std::optional<std::uint64_t> bpsSourceSize(std::string_view patch);

// Refuses a BPS patch that is cut short or damaged (its own CRC-32 does not match).
void checkBpsFrame(std::string_view patch);

// Applies a BPS patch to image, whose store table, where layout puts it, is table.
// Refused (PatchError) unless the source size and CRC-32 match image, the patch's
// CRC-32 is right, every action stays inside the source, the target and the patch,
// the target has the source's size, its CRC-32 matches what the actions produce, and
// it differs from image only inside the store table. Gives the target's store table.
// header: the bytes of a copier header that image leaves out of the file it was
// read from, so that messages give offsets in that file and say whose CRC-32 is
// meant.
Table applyBps(std::string_view patch, const ImageBytes& image, const Table& table, Layout layout,
               std::uint64_t header = 0);

} // namespace patch
