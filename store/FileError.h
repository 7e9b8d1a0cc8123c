#pragma once
// The one failure type of file access and of the sequences built on it. It holds
// facts, not sentences: the file, what failed and why, and what the image holds
// afterwards. The editor renders it as a sentence in a message box, the command as
// a line on standard error; each renders it where it shows it, and nowhere else.

#include "store/StoreTable.h"

#include <exception>
#include <memory>
#include <string>

namespace store {

// The name of standard input (and output) on a command line, and in a FileError.
inline constexpr char kStandardStream[] = "-";

// What failed.
enum class Failure {
    NoImageChosen,            // no file name was given
    Open,                     // reason: why it could not be opened, or its status read
    OpenForReading,           // reason: why
    OpenForReadingAndWriting, // reason: why
    NotRegularFile,           // a directory, a FIFO, a device
    TooShort,                 // length; layout: the layout of that length
    Read,                     // reason: why
    ReadLength,               // reason: why
    Write,                    // reason: why
    Flush,                    // reason: why
    Close,                    // reason: why
    WriteOutsideTable,        // first, last: the bytes asked for
    Replaced,                 // another file has taken the path's place since it was read
    ChangedLayoutSinceOpened, // layout: now; wasLayout: when the window opened it
    ChangedLayoutSinceRead,   // layout: now; wasLayout: when it was read
    StoreChanged,             // store: the first whose bytes are not as they were read
    SizeChangedWhileOpen,     // between the save's open and its writes
    SizeChangedWhileSaved,    // lengthBefore, length: between the writes and the close
    ReplacedWhileSaved,       // the path names another file, or none, after the writes;
                              // reason: why it could not be checked, or empty
    Lock,                     // reason: why the save could not lock the image
    InputIsOutput,            // file: the output (- standard output); reason: the input, or empty
    Refused,                  // reason: the phrase that says why, made where it is found
};

// What the image holds after the failure, as its Aftermath tells it.
enum class ImageState {
    AsBefore, // nothing was written, or what was written has been put back and flushed
    New,      // every run was written and flushed (the failure came after)
    Unknown,  // some runs may be partly written
};

// What was done about the image before or after the failure, as messages tell it.
enum class Aftermath {
    None,              // nothing to say (a read, a refusal of a command's own file)
    NothingWritten,    // nothing was written
    PutBack,           // written bytes were put back and flushed
    PutBackThenFailed, // put back and flushed, and then `then` failed (the close)
    PartlyWritten,     // putting back failed: `stores` may be only partly written
    WrittenThenFailed, // `stores` were written and flushed, then this failure came
    Written,           // `stores` were written, and this failure came with them
    WrittenAndFlushed, // `stores` were written and flushed to disk, then the close failed
};

class FileError : public std::exception {
public:
    FileError(Failure failure, std::string file, std::string reason = {})
        : failure(failure), file(std::move(file)), reason(std::move(reason)) {}

    Failure failure;
    std::string file;   // the path as given, empty when the failure concerns no file
    std::string reason; // strerror's text, a phrase, or a slot's text (see Failure)

    // Facts that some failures carry.
    Offset length = 0, lengthBefore = 0, first = 0, last = 0;
    Layout layout = Layout::OtherSize, wasLayout = Layout::OtherSize;
    int store = kNoStore;

    Aftermath aftermath = Aftermath::None;
    std::string stores; // "the seven bytes of store 12", "stores 3 to 5, 9"
    std::shared_ptr<const FileError> then;

    // The same failure, with what was done about the image after it.
    FileError after(Aftermath what) const {
        FileError error = *this;
        error.aftermath = what;
        return error;
    }
    FileError nothingWritten() const { return after(Aftermath::NothingWritten); }

    // What the image holds, as what was done tells it.
    ImageState state() const noexcept {
        switch (aftermath) {
        case Aftermath::WrittenAndFlushed:
            return ImageState::New;
        case Aftermath::PartlyWritten:
        case Aftermath::WrittenThenFailed:
        case Aftermath::Written:
            return ImageState::Unknown;
        case Aftermath::None:
        case Aftermath::NothingWritten:
        case Aftermath::PutBack:
        case Aftermath::PutBackThenFailed:
            break;
        }
        return ImageState::AsBefore;
    }

    // A plain description for logs and tests: the reason, or the failure's name.
    // (InputIsOutput's reason is the other file's name, not a reason.)
    const char* what() const noexcept override {
        return reason.empty() || failure == Failure::InputIsOutput ? failureName(failure)
                                                                   : reason.c_str();
    }
    static const char* failureName(Failure failure) noexcept;

    // TooShort's phrase, alike in every message: "too short to be the ROM image: it
    // holds 0 bytes, and the store table ends at byte 1407616".
    std::string shortfall() const;
    // InputIsOutput's: "input file is output file (it is also stores.txt)".
    std::string sameFile() const;
};

// The refusal of a file call, with errno's text as the reason.
FileError callFailed(Failure failure, const std::string& file, int error);

// An offset as messages give it: in decimal, and in hexadecimal as patch tools and
// hex editors show it: "4096 (0x1000)".
std::string offsetText(std::uint64_t offset);

// The refusal of an output that is also an input (named, when it is known which):
// nothing was written.
FileError inputIsOutput(const std::string& output, const std::string& input = {});

// A write that failed: partlyWritten tells whether some of its bytes may have
// reached the file, so that the caller knows whether to put the old bytes back.
class WriteError : public FileError {
public:
    WriteError(const FileError& error, bool partlyWritten)
        : FileError(error), partlyWritten(partlyWritten) {}
    bool partlyWritten;
};

} // namespace store
