/*
 * Words a store::FileError as whole sentences for a message box. failureSentence says what failed,
 * with the quoted file, and adds the caller's Remedies sentence where another file, layout or
 * program is to blame. sentenceFor then adds what the image holds according to the aftermath. For
 * a failure after a put-back, it also adds the chained error's own sentences. kEditorRemedies is
 * the default set, and an empty remedy adds nothing.
 */
#include "messages/WindowSentences.h"

#include "quoting/Quoting.h"

namespace messages {

using store::Aftermath;
using store::Failure;
using store::FileError;

// kept is empty, so the editor adds no sentence about unsaved edits after a ReplacedWhileSaved
// failure.
const Remedies kEditorRemedies = {"Open it again with File > OpenRom to edit it.",
                                  "Choose the store again to read it afresh.", ""};

namespace {

// " sentence", or nothing for no sentence.
std::string then(const std::string& sentence) {
    // Lets an empty remedy be left out without leaving a stray space before it.
    return sentence.empty() ? sentence : " " + sentence;
}

std::string capitalized(std::string text) {
    // Only an ASCII lower-case first letter changes: "abc" gives "Abc", while a text starting with
    // a digit or a non-ASCII byte stays as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// What failed, without what the image holds after it.
std::string failureSentence(const FileError& e, const Remedies& remedies) {
    // why holds the system reason and the closing full stop, so every case that uses it ends
    // there.
    const std::string file = quoting::quotedForWindow(e.file);
    const std::string why = ": " + e.reason + ".";
    switch (e.failure) {
    case Failure::NoImageChosen:
        return "No ROM image is chosen.";
    case Failure::Open:
        return "Cannot open " + file + why;
    case Failure::OpenForReading:
        return "Cannot open " + file + " for reading" + why;
    case Failure::OpenForReadingAndWriting:
        return "Cannot open " + file + " for reading and writing" + why;
    case Failure::NotRegularFile:
        return "Cannot open " + file + ": it is not a regular file.";
    case Failure::TooShort:
        // shortfall() gives the phrase that follows "is", as on the terminal line.
        return file + " is " + e.shortfall() + ".";
    case Failure::Read:
        return "Reading " + file + " failed" + why;
    case Failure::ReadLength:
        return "Reading the length of " + file + " failed" + why;
    case Failure::Write:
        return "Writing " + file + " failed" + why;
    case Failure::Flush:
        return "Flushing " + file + " failed" + why;
    case Failure::Close:
        return "Closing " + file + " failed" + why;
    case Failure::WriteOutsideTable:
        return "Writing " + file + " refused: bytes " + store::offsetText(e.first) + " to " +
               store::offsetText(e.last) + " do not lie inside the store table.";
    case Failure::Replaced:
        // Replaced and both layout failures take remedies.reopen, because the file Open read is
        // gone or no longer matches.
        return file + " is no longer the image that was opened: another file has taken its place." +
               then(remedies.reopen);
    case Failure::ChangedLayoutSinceOpened:
        return file + " has changed size since it was opened: it is now " +
               store::layoutName(e.layout) + ", and was " + store::layoutName(e.wasLayout) + "." +
               then(remedies.reopen);
    case Failure::ChangedLayoutSinceRead:
        return file + " has changed size since it was read: it is now " +
               store::layoutName(e.layout) + ", and was " + store::layoutName(e.wasLayout) +
               ". Another program has changed it." + then(remedies.reopen);
    case Failure::StoreChanged:
        return "Store " + std::to_string(e.store) + " in " + file +
               " is not as it was read: another program has changed it." + then(remedies.reread);
    case Failure::SizeChangedWhileOpen:
        // Takes no remedy sentence; what the image holds is added from the aftermath in
        // sentenceFor.
        return file + " changed size since it was opened for the save: another program is "
                      "changing it.";
    case Failure::SizeChangedWhileSaved:
        return "The image changed size while it was saved: " + file + " held " +
               std::to_string(e.lengthBefore) + " bytes and now holds " + std::to_string(e.length) +
               ". " + capitalized(e.stores) +
               " were written; another program is changing the image, check it before you use "
               "it.";
    case Failure::ReplacedWhileSaved:
        // As on the terminal, an empty reason means the replacement was seen, and a reason means
        // the check could not be made.
        return e.reason.empty()
                   ? capitalized(e.stores) + " were written into the file that was at " + file +
                         " when the save began, but another file has taken its place since, or "
                         "it was removed. The file there now is unchanged." +
                         then(remedies.kept)
                   : capitalized(e.stores) + " were written and flushed, but whether " + file +
                         " still names the image could not be checked" + why +
                         " Check the image before you use it." + then(remedies.kept);
    case Failure::Lock:
        return "Cannot lock " + file + " to save it" + why;
    case Failure::InputIsOutput:
        return file + ": " + e.sameFile() + ".";
    case Failure::Refused:
        break;
    }
    // Refused and any value not listed use reason as the whole message: capitalised when no file
    // is named, otherwise placed after the quoted file.
    return e.file.empty() ? capitalized(e.reason) + "." : file + ": " + e.reason + ".";
}

} // namespace

std::string sentenceFor(const FileError& e, const Remedies& remedies) {
    const std::string failure = failureSentence(e, remedies);
    switch (e.aftermath) {
    // None and Written add nothing after the failure sentence.
    case Aftermath::None:
    case Aftermath::Written:
        return failure;
    case Aftermath::NothingWritten:
        return failure + " Nothing was written.";
    case Aftermath::PutBack:
        return failure + " The old bytes were put back; the image is as it was.";
    case Aftermath::PutBackThenFailed:
        // The chained error is worded with the same remedies, so its own aftermath sentence
        // follows it.
        return failure + " The old bytes were put back and flushed, so the image is as it was. " +
               (e.then ? sentenceFor(*e.then, remedies) : std::string());
    case Aftermath::PartlyWritten:
        return failure + " " + capitalized(e.stores) +
               " may be only partly written; check the image before you use it.";
    case Aftermath::WrittenThenFailed:
        // The stores lead because they were saved before the failure; the advice to check comes
        // last.
        return capitalized(e.stores) + " were written and flushed. " + failure +
               " Check the image before you use it.";
    case Aftermath::WrittenAndFlushed:
        // The stores are on disk here, so the failure is said last and no check is asked for.
        return capitalized(e.stores) +
               " were written and flushed to disk, so the image holds them. " + failure;
    }
    return failure;
}

} // namespace messages
