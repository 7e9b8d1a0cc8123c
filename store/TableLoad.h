#pragma once
// The write sequence of quendle-stores load and of the table window's Save: the
// image's whole table read through a read-only open, the target table made from it
// (a text's stores, a patch applied, the edits shown), and then the stores that
// differ written in one positioned write per run of consecutive stores, through the
// same write transaction as the editor's Save (TableWrite.h).

#include "store/ImageFile.h"
#include "store/TableWrite.h"

#include <functional>
#include <string>

namespace store {

// A change of an image's table: the table as read, the table to write instead, and
// the file that was read, with its layout.
struct TableChange {
    Table original{};
    Table target{};
    ReadImage image;
};

// Opens the image at path for reading only, reads its table, and lets change make
// the target table from the open image and its table (a patch may read the whole
// image); closes it again. Throws store::FileError, saying that nothing was written.
TableChange
readTableChange(FileOps& ops, const std::string& path,
                const std::function<Table(const ImageFile& image, const Table& table)>& change);

// Writes the stores of change.target that differ from change.original into the
// image at path, one positioned write per run of consecutive stores, through the
// write transaction (which checks that the file and the bytes are still the ones
// read), and gives how many stores changed. Writes nothing, and never opens the
// image for writing, when none differs.
int writeTableChange(FileOps& ops, const std::string& path, const TableChange& change);

} // namespace store
