#pragma once
// What the table window does with files, without Qt: reading an image's table,
// saving the changed stores, applying a text or a patch, comparing with a clean
// image and exporting text and patches. Each reads everything it needs before it
// changes anything, through the file layer's seam, and throws store::FileError that
// says what failed and what the image holds; the window only shows the result.

#include "FileOps.h"
#include "ImageReader.h"
#include "Patches.h"

#include <string>

namespace tablefiles {

// The image's table, read once through the one image reader; never writes.
store::ImageTable readImage(store::FileOps& ops, const std::string& path);

// Writes every store of shown that differs from read.table into the image at path,
// through the one write sequence (one positioned write per run of consecutive
// stores, one flush), after checking that the file is still the one read, holding
// the bytes read, of the same layout. Gives how many stores it wrote.
int save(store::FileOps& ops, const std::string& path, const store::ImageTable& read,
         const store::Table& shown);

// The table that the text or patch at file makes of the image at image, as load
// would make it: a text's listed stores set; a patch applied to the image as read
// from disk, with its checks (a BPS patch's CRC-32 against that image). Refused with
// the words load uses; never writes.
store::Table applied(store::FileOps& ops, const std::string& image, const store::Table& read,
                     const std::string& file);

// Writes table as the text of dump into the file output (replaced once whole).
void exportText(store::FileOps& ops, const std::string& output, const store::Table& table,
                const store::FileIdentity& image);

// Writes the patch in format that turns the clean image at clean into that image
// with table, as `quendle-stores patch` makes it, into the file output.
void exportPatch(store::FileOps& ops, const std::string& clean, const std::string& output,
                 patch::Format format, const store::Table& table, const store::FileIdentity& image);

} // namespace tablefiles
