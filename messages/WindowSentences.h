#pragma once
// Failures as the windows' message boxes (and the web page) say them: whole
// sentences that name the file, say what failed, what to do, and what the image now
// holds. TerminalLines.h says the same failures as the command's lines; a new
// Failure is worded in both, side by side.

#include "store/FileError.h"

#include <string>

namespace messages {

// What a window tells its user to do after a save it refused: each a sentence, or
// empty.
struct Remedies {
    std::string reopen; // the path names another file now, or one of the other layout
    std::string reread; // another program changed the bytes that were read
    std::string kept;   // what became of the edits that were not saved
};

// The editor's: open the image again, choose the store again.
extern const Remedies kEditorRemedies;

std::string sentenceFor(const store::FileError& error, const Remedies& remedies = kEditorRemedies);

} // namespace messages
