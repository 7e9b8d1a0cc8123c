#pragma once
// Reading one operand of a command or file of the table window, named by a path or
// "-" (standard input), and telling once what it is: a text of the table, an IPS or
// a BPS patch, or an image of one of the layouts. Memory stays bounded whatever an
// operand holds: a regular file is read by position (an image: its table's bytes
// alone), a stream no further than the largest text or patch, and an image from a
// stream only as far as its table (store/ImageReader.h).

#include "store/FileError.h"
#include "store/FileOps.h"
#include "store/ImageReader.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace operands {

using store::kStandardStream;

// A text of the table is a few kilobytes and a store patch less than one; anything
// past this is neither.
inline constexpr std::size_t kLargestText = std::size_t(16) << 20;

enum class InputKind { Text, IpsPatch, BpsPatch, Image };

// The kinds an operand may be, as a set; and how it is read.
enum Accepts : unsigned {
    kAcceptsText = 1u << 0,
    kAcceptsPatch = 1u << 1,
    kAcceptsImage = 1u << 2,
    // Read for a window: a regular file alone, refused at once when it is anything
    // else (a FIFO would keep the window waiting for a writer), and refusals that
    // name no command line.
    kForWindow = 1u << 3,
};

struct Input {
    InputKind kind = InputKind::Image;
    std::string bytes;            // a text's or a patch's bytes
    store::ImageTable image;      // an image's size, layout and table
    store::FileIdentity identity; // the file read, to tell an input from the output
};

// The lower-case extension of a file's name, without its dot ("" for none): the
// format that an output's or an operand's name asks for.
std::string extensionOf(const std::string& name);

// "a ROM image", "a store table text", "an IPS patch", "a BPS patch".
const char* kindName(InputKind kind);

// "a FIFO (a named pipe)", "a socket", "a character device", ... for a file of
// mode that is no regular file.
const char* fileKindName(mode_t mode);

// Reads the operand that name names (standard input for "-", from the descriptor
// input), tells its kind, and refuses a kind it does not accept, saying what the
// operand is. A file whose first bytes are a patch's or a text's, but that is long
// enough to hold an image's table, is taken as an image where an image is accepted.
// A file that is plainly no text (a spreadsheet's own file, UTF-16, assembler
// source) where a text is accepted is refused, saying what it is.
// Throws store::FileError naming the operand.
Input readInput(store::FileOps& ops, const std::string& name, int input, unsigned accepts);

// The most bytes of an operand of the kinds accepts that are worth reading: one more
// than the largest an operand of those kinds may hold, so that the refusal of a
// larger one can be told from them. The web page reads no more of a file than this.
std::size_t mostBytesRead(unsigned accepts);

// The same of an operand whose bytes are all at hand (a file given to the web page):
// told and refused as readInput tells and refuses a regular file of those bytes.
Input inputOfBytes(const std::string& name, std::string_view bytes, unsigned accepts);

// An image's table read from its bytes, all at hand: its layout told from their
// length (and the internal header), refused as readImageTable refuses a short one.
store::ImageTable imageOfBytes(const std::string& name, std::span<const std::uint8_t> bytes);

} // namespace operands
