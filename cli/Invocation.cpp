/*
 * Holds one run's file calls and standard streams, and records the identity of every input it
 * reads so that output can later be refused when it would land on one. Reads go through read,
 * openImage or readImageChange. Each records the input (load records its image itself), notes an
 * odd image layout once, and turns a short file's failure into a refusal that names its kind.
 * Outputs go through writeOutput or putDifferences. Both check the recorded inputs, so every input
 * must be read before any output is written. Usage errors are thrown as UsageError; the others are
 * FileError, which names its file.
 */
#include "cli/Invocation.h"

#include <algorithm>

#include "messages/TerminalLines.h"
#include "quoting/Quoting.h"

#include <unistd.h>

namespace cli {

using store::FileError;
using store::FileIdentity;
using namespace text;
using namespace operands;
using quoting::escaped;
using quoting::quotedForTerminal;

// Throws instead of returning, so a caller's following lines run only when the command line is
// acceptable.
void refuseUsage(const std::string& line) {
    throw UsageError{line};
}

// With operands {"a.sfc"} and least 2, this gives "missing operand after 'a.sfc'". With most 2 and
// three operands, operands[2] is named as the extra one. Find passes size_t(-1) as most, so it has
// no upper limit.
void expectOperands(const std::vector<std::string>& operands, std::size_t least, std::size_t most) {
    if (operands.size() < least)
        refuseUsage(operands.empty() ? "missing operand"
                                     : "missing operand after '" + escaped(operands.back()) + "'");
    if (operands.size() > most)
        refuseUsage("extra operand '" + escaped(operands[most]) + "'");
}

void Invocation::say(const std::string& line) {
    // The whole line is built first and handed to writeAll as one string, so it goes out in one
    // write.
    writeAll(ops_, streams_.error, std::string(kProgram) + ": " + line + "\n");
}

void Invocation::sayTryHelp() {
    writeAll(ops_, streams_.error,
             std::string("Try '") + kProgram + " --help' for more information.\n");
}

Input Invocation::read(const std::string& name, unsigned accepts) {
    // The identity is recorded for every kind of input, text and patch included; only an image can
    // get a layout note.
    Input input = readInput(ops_, name, streams_.input, accepts);
    inputs_.push_back(input.identity);
    if (input.kind == InputKind::Image)
        noteLayout(name, input.image.layout);
    return input;
}

void Invocation::noteLayout(const std::string& name, store::Layout layout) {
    // Only the two layouts of neither size are noted, and noted_ keeps a name from being noted
    // twice when the same image is read again.
    if ((layout != store::Layout::OtherSize && layout != store::Layout::OtherSizeNoHeader) ||
        std::find(noted_.begin(), noted_.end(), name) != noted_.end())
        return;
    noted_.push_back(name);
    say("note: " + nameOf(name) +
        (layout == store::Layout::OtherSize
             ? " is of neither layout's size; it is read at the positions of an image with a "
               "512-byte copier header"
             : " is of neither layout's size, and its internal header lies where an image "
               "without a copier header has it; it is read at that layout's positions"));
}

TableText Invocation::parseText(const std::string& name, const std::string& bytes) {
    // errors may hold fewer entries than errorCount. If errorCount is 12 and errors holds 10, ten
    // lines are said, then "2 more errors not shown", and the refusal reads "12 errors".
    TableText text = parseTableText(bytes);
    if (text.errorCount == 0)
        return text;
    const std::string where =
        name == kStandardStream ? std::string("standard input") : escaped(name);
    for (const TextError& error : text.errors)
        say(where + ":" + std::to_string(error.line) + ": " +
            (error.text.empty() ? "" : quotedForTerminal(error.text) + ": ") + "expected " +
            error.expected);
    if (text.errorCount > text.errors.size())
        say(nameOf(name) + ": " + std::to_string(text.errorCount - text.errors.size()) +
            " more errors not shown");
    // Marked nothingWritten, since the text is parsed before anything is written.
    throw FileError(store::Failure::Refused, name,
                    std::to_string(text.errorCount) + (text.errorCount == 1 ? " error" : " errors"))
        .nothingWritten();
}

void Invocation::refuseShortFileByItsKind(const std::string& name) {
    // Only a file too short for an image can be a text or a patch here (a longer one
    // is taken as an image); the reader names its kind.
    store::FileStatus status{};
    // If stat fails, the file is not regular, or its size can hold a table, this returns, and the
    // caller then rethrows its own error unchanged.
    if (ops_.stat(name.c_str(), &status) != 0 || !S_ISREG(status.mode) ||
        store::holdsTable(status.size))
        return;
    try {
        // A short file read as an image is expected to throw a FileError that names its kind; that
        // error replaces the caller's.
        read(name, kAcceptsImage);
    } catch (const FileError& kind) {
        throw kind.nothingWritten();
    }
}

store::TableChange Invocation::readImageChange(
    const std::string& name,
    const std::function<store::Table(const store::ImageFile&, const store::Table&)>& change) {
    try {
        // This reader does not record the image's identity, so a caller must call rememberInput
        // itself (load does).
        store::TableChange read = store::readTableChange(ops_, name, change);
        noteLayout(name, read.image.layout);
        return read;
    } catch (const FileError&) {
        // If this does not throw a more telling refusal, the bare throw rethrows the first error
        // as it was, without nothingWritten.
        refuseShortFileByItsKind(name);
        throw;
    }
}

store::ImageFile Invocation::openImage(const std::string& name) {
    try {
        store::ImageFile image =
            store::ImageFile::open(ops_, name, store::ImageFile::Access::ReadOnly);
        // Recorded as soon as the open succeeds, so a later output check sees this image even
        // while it is still open.
        rememberInput(image.identity());
        noteLayout(name, image.layout());
        return image;
    } catch (const FileError& error) {
        refuseShortFileByItsKind(name);
        // Unlike readImageChange, the rethrown error is marked nothingWritten.
        throw error.nothingWritten();
    }
}

text::Stores Invocation::storesOf(const std::string& name, const Input& input) {
    // An image gives every store. A text gives only those it lists and leaves the rest empty, and
    // parseText throws on any error.
    if (input.kind == InputKind::Image)
        return allStores(input.image.table);
    text::Stores stores;
    // If a text lists the same store twice, the later listing is the one kept.
    for (const ListedStore& listed : parseText(name, input.bytes).stores)
        stores[listed.store] = listed.ids;
    return stores;
}

// Standard output that is a regular file among the inputs (`dump IMAGE >> IMAGE`)
// would be written over what is read.
void Invocation::checkStandardOutputIsNoInput() {
    store::FileStatus status{};
    // A pipe, a terminal, or a descriptor that fstat cannot read is not checked, because only a
    // regular file can be one of the inputs.
    if (store::fstatRetrying(ops_, streams_.output, &status) != 0 || !S_ISREG(status.mode))
        return;
    for (const FileIdentity& input : inputs_)
        if (input == FileIdentity::of(status))
            throw store::inputIsOutput(kStandardStream);
}

void Invocation::writeOutput(const std::optional<std::string>& output, std::string_view bytes,
                             Content kind) {
    // Without -o, output goes to standard output.
    const std::string name = output.value_or(kStandardStream);
    // A name of an open descriptor is written into as it is, never replaced.
    std::optional<int> fd = name == kStandardStream ? streams_.output : namedDescriptor(name);
    // A named descriptor 0, 1 or 2 is mapped to this run's own streams, so a run given other
    // descriptors writes to those instead of the process's.
    if (fd == STDIN_FILENO)
        fd = streams_.input;
    else if (fd == STDOUT_FILENO)
        fd = streams_.output;
    else if (fd == STDERR_FILENO)
        fd = streams_.error;
    if (fd == streams_.output) {
        // Binary output is refused only on a terminal; a pipe or a file takes it.
        if (kind == Content::Binary && ::isatty(streams_.output))
            throw FileError(store::Failure::Refused, {},
                            "standard output is a terminal, and a patch is binary: name a file "
                            "with -o, or redirect standard output");
        // The check runs before out_ writes anything, so a refusal leaves standard output
        // untouched.
        checkStandardOutputIsNoInput();
        out_.put(bytes);
    } else if (fd) {
        // The descriptor is written as it is, and writeIntoDescriptor is given inputs_.
        writeIntoDescriptor(ops_, name, *fd, bytes, kind, inputs_);
    } else {
        // A plain name is handed to writeOutputFile together with inputs_.
        writeOutputFile(ops_, name, bytes, kind, inputs_);
    }
}

std::size_t Invocation::putDifferences(const text::Stores& before, const text::Stores& after) {
    // The check runs before the first line, so a refusal writes nothing.
    checkStandardOutputIsNoInput();
    const std::vector<SlotChange> changes = differences(before, after);
    for (const SlotChange& change : changes)
        out_.put(text::describe(change) + "\n");
    // Counts changed slots, not stores; diff tests only for zero.
    return changes.size();
}

} // namespace cli
