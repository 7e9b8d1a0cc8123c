#pragma once
// What the table window does with files, without Qt: reading an image's table,
// saving the changed stores, applying a text or a patch to the table shown,
// comparing with a clean image and exporting texts and patches. Each reads
// everything it needs before it changes anything, through the file layer's seam, and
// throws store::FileError that says what failed and what the image holds; the
// window only shows the result. Every file it reads or writes besides the image is
// a regular file, refused at once when it is not (a FIFO would keep it waiting).

#include "patch/Patches.h"
#include "store/FileOps.h"
#include "store/ImageReader.h"
#include "table/session/Exports.h"
#include "table/session/TableDocument.h"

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

// The table that the text or patch at file makes of the table document shows, as
// load would make it of an image that holds that table: a text's listed stores set;
// an IPS patch's records applied to it; a BPS patch applied to the image as the
// window shows it (the file's bytes, with the table shown), with its checks.
// Refused with the words load uses, but for the command's own hints; never writes.
store::Table applied(store::FileOps& ops, const tablesession::TableDocument& document,
                     const std::string& file);

// Writes table in format (a text, a CSV table or assembler source, of the stores
// that differ from clean too) into the file output (replaced once whole).
void exportTable(store::FileOps& ops, const std::string& output, tablesession::ExportFormat format,
                 const store::Table& table, const store::FileIdentity& image,
                 const std::optional<store::Table>& clean = std::nullopt);

// Writes the patch in format that turns the clean image at clean into that image
// with table, as `quendle-stores patch` makes it, into the file output. Gives the
// clean image's layout.
store::Layout exportPatch(store::FileOps& ops, const std::string& clean, const std::string& output,
                          patch::Format format, const store::Table& table,
                          const store::FileIdentity& image);

} // namespace tablefiles
