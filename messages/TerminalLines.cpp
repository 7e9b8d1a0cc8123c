/*
 * Builds the one terminal line for a store::FileError. failurePhrase words the failure without
 * naming the file. detailOf adds what the image holds according to the aftermath, and for
 * PutBackThenFailed it recurses into the chained error. lineFor escapes the whole detail and puts
 * the quoted file name, or "standard input", in front.
 */
#include "messages/TerminalLines.h"

#include "quoting/Quoting.h"

namespace messages {

using store::Aftermath;
using store::Failure;
using store::FileError;

namespace {

// What failed, as a phrase that does not repeat the file's name.
std::string failurePhrase(const FileError& e) {
    // Computed once for every case; the cases that carry no system reason leave it unused.
    const std::string why = ": " + e.reason;
    switch (e.failure) {
    case Failure::NoImageChosen:
        return "no ROM image is chosen";
    case Failure::Open:
        return "cannot open" + why;
    case Failure::OpenForReading:
        return "cannot open for reading" + why;
    case Failure::OpenForReadingAndWriting:
        return "cannot open for reading and writing" + why;
    case Failure::NotRegularFile:
        return "cannot open: not a regular file";
    case Failure::TooShort:
        // shortfall() and sameFile() are FileError's own phrases, also used by the window
        // sentences.
        return e.shortfall();
    case Failure::Read:
        return "cannot read" + why;
    case Failure::ReadLength:
        return "cannot read the length" + why;
    case Failure::Write:
        return "cannot write" + why;
    case Failure::Flush:
        return "cannot flush" + why;
    case Failure::Close:
        return "cannot close" + why;
    case Failure::WriteOutsideTable:
        return "cannot write: bytes " + store::offsetText(e.first) + " to " +
               store::offsetText(e.last) + " do not lie inside the store table";
    case Failure::Replaced:
        return "another file has taken its place since it was read";
    case Failure::ChangedLayoutSinceOpened:
    // Both layout failures read alike on the terminal; the window sentences tell them apart.
    case Failure::ChangedLayoutSinceRead:
        return std::string("changed size since it was read: it is now ") +
               store::layoutName(e.layout) + ", and was " + store::layoutName(e.wasLayout);
    case Failure::StoreChanged:
        return "store " + std::to_string(e.store) +
               " is not as it was read: another program has changed it";
    case Failure::SizeChangedWhileOpen:
        return "changed size since it was opened: another program is changing it";
    case Failure::SizeChangedWhileSaved:
        return "changed size while it was saved: it held " + std::to_string(e.lengthBefore) +
               " bytes and now holds " + std::to_string(e.length) + "; " + e.stores +
               " were written, check the image before you use it";
    case Failure::ReplacedWhileSaved:
        // An empty reason means the path was found to name another file or nothing; a reason means
        // the check itself could not be made, and says why.
        return e.reason.empty()
                   ? e.stores + " were written into the file that was at this path when the load "
                                "began, but another file has taken its place since, or it was "
                                "removed; the file there now is unchanged"
                   : e.stores +
                         " were written and flushed, but whether the path still names "
                         "the image could not be checked: " +
                         e.reason + "; check the image before you use it";
    case Failure::Lock:
        return "cannot lock it to write it" + why;
    case Failure::InputIsOutput:
        return e.sameFile();
    case Failure::Refused:
        // Refused carries its whole wording in reason, and so does any value not listed, through
        // the return below.
        break;
    }
    return e.reason;
}

// What failed and what the image now holds.
std::string detailOf(const FileError& e) {
    const std::string failure = failurePhrase(e);
    switch (e.aftermath) {
    // None and Written add no clause about what the image holds.
    case Aftermath::None:
    case Aftermath::Written:
        return failure;
    case Aftermath::NothingWritten:
        return failure + "; nothing was written";
    case Aftermath::PutBack:
        return failure + "; the old bytes were put back, the image is as it was";
    case Aftermath::PutBackThenFailed:
        // The put-back succeeded and a later step failed; the chained error in then is worded
        // after "but", with its own aftermath.
        return failure +
               "; the old bytes were put back and flushed, so the image is as it was, but " +
               (e.then ? detailOf(*e.then) : std::string());
    case Aftermath::PartlyWritten:
        return failure + "; " + e.stores +
               " may be only partly written, check the image before you use it";
    case Aftermath::WrittenThenFailed:
        // The stores lead here because the write succeeded; the failure is what came after it.
        return e.stores + " were written and flushed, but " + failure +
               "; check the image before you use it";
    case Aftermath::WrittenAndFlushed:
        return e.stores + " were written and flushed to disk, but " + failure;
    }
    return failure;
}

} // namespace

std::string nameOf(const std::string& file) {
    // kStandardStream stands for standard input rather than a path, so it is named in words, not
    // quoted.
    return file == store::kStandardStream
               ? std::string("standard input")
               : quoting::quotedForTerminal(file, quoting::Length::Whole);
}

std::string lineFor(const FileError& error) {
    // Escaping the whole detail covers reasons and texts taken from the file, not only the name.
    const std::string detail = quoting::escaped(detailOf(error));
    // Only here does the standard stream stand for standard output; every other error names it
    // through nameOf as standard input.
    if (error.failure == Failure::InputIsOutput && error.file == store::kStandardStream)
        return "standard output: " + detail; // the file it names is an output
    // An empty file name gives the detail with no name in front.
    return error.file.empty() ? detail : nameOf(error.file) + ": " + detail;
}

} // namespace messages
