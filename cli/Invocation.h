#pragma once
// One run of quendle-stores: its file calls, its standard streams, the inputs it
// has read (so that no output is written over one), and the steps the commands
// share.

#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "messages/TerminalLines.h"
#include "operands/Inputs.h"
#include "operands/Output.h"
#include "store/FileIdentity.h"
#include "store/TableLoad.h"
#include "text/TableText.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The operands and outputs of operands/, as the commands name them.
using messages::lineFor;
using messages::nameOf;
using operands::CheckedWriter;
using operands::Content;
using operands::extensionOf;
using operands::Input;
using operands::InputKind;
using operands::kAcceptsImage;
using operands::kAcceptsPatch;
using operands::kAcceptsText;
using operands::kStandardStream;

// A command line that the program cannot take: the line after the program's name,
// followed by the pointer to --help. Every other refusal is a store::FileError,
// which names its file.
struct UsageError {
    std::string line;
};

[[noreturn]] void refuseUsage(const std::string& line);

// Refuses, as a usage error, fewer than least or more than most operands.
void expectOperands(const std::vector<std::string>& operands, std::size_t least, std::size_t most);

class Invocation {
public:
    Invocation(store::FileOps& ops, const StandardStreams& streams)
        : ops_(ops), streams_(streams), out_(ops, streams.output) {}

    store::FileOps& ops() { return ops_; }
    CheckedWriter& out() { return out_; }

    void say(const std::string& line); // one line on standard error, in one write
    void sayTryHelp();

    // An operand read and remembered as an input; a text is read and checked.
    Input read(const std::string& name, unsigned accepts);
    // Another file the command reads, remembered as an input.
    void rememberInput(const store::FileIdentity& identity) { inputs_.push_back(identity); }

    // The stores of an image, or those a text lists.
    text::Stores storesOf(const std::string& name, const Input& input);
    // A text's stores; on errors, says them and refuses.
    text::TableText parseText(const std::string& name, const std::string& bytes);

    // The table change of the image that name names (readTableChange); when the
    // file is too short to be an image, the refusal says what it is instead.
    store::TableChange readImageChange(
        const std::string& name,
        const std::function<store::Table(const store::ImageFile&, const store::Table&)>& change);
    // The image that name names, open for reading only and remembered as an input;
    // refused as readImageChange refuses it.
    store::ImageFile openImage(const std::string& name);

    // Refuses standard output that is a regular file among the inputs.
    void checkStandardOutputIsNoInput();
    // Writes a command's whole output where -o names, or to standard output.
    void writeOutput(const std::optional<std::string>& output, std::string_view bytes,
                     Content kind);
    // The slots in which two sets of stores differ, a line each on standard output
    // (refused when it is an input); gives how many.
    std::size_t putDifferences(const text::Stores& before, const text::Stores& after);

private:
    // Refuses name by what it is when it is a regular file too short to be an image
    // (a text or a patch given in an image's place); else does nothing.
    void refuseShortFileByItsKind(const std::string& name);
    // Says, once for each image, which positions an image of neither layout's size
    // was read at.
    void noteLayout(const std::string& name, store::Layout layout);

    store::FileOps& ops_;
    StandardStreams streams_;
    CheckedWriter out_;
    std::vector<store::FileIdentity> inputs_;
    std::vector<std::string> noted_; // the images whose positions were said
};

} // namespace cli
