#pragma once
// IPS: "PATCH", records of an offset (3 bytes, big-endian), a size (2 bytes) and the
// bytes, or a run of one byte (size 0, a 2-byte count, the byte), then "EOF". Written
// from two tables, one record per run of changed table bytes; read back into a table
// as untrusted input, every record inside the store table of one layout.

#include "patch/ImageBytes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace patch {

inline constexpr std::string_view kIpsHeader = "PATCH";

// A store patch needs a few hundred records (one per run of changed table bytes, of
// which there are at most 228); a patch of more is refused when it gets there.
inline constexpr std::size_t kMostIpsRecords = 4096;

// What a writer of an IPS patch of an image with a copier header is told: IPS
// patchers apply it 512 bytes early to such an image.
inline constexpr char kIpsHeaderNote[] =
    "the IPS patch is for the image without its 512-byte copier header; patchers apply it "
    "512 bytes early to an image that has one";

// One record per run of bytes in which target differs from source, at its offset in
// an image of layout.
std::string writeIps(const Table& source, const Table& target, Layout layout);

// An IPS patch applied to a table: the new table, and the layout of the image whose
// table the records write (nothing when there are none).
struct IpsResult {
    Table table{};
    std::optional<Layout> madeFor;
};

// Applies an IPS patch to table. The two layouts' tables never overlap, so records
// that all lie inside one of them are for that layout, and change the same stores
// and slots of table. Refused (PatchError) unless every record, run-length ones
// included, lies wholly inside the same one of the two tables, and "EOF" ends the
// patch.
IpsResult applyIps(std::string_view patch, const Table& table);

} // namespace patch
