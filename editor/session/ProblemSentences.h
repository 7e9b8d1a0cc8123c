#pragma once
// The editor window's input problems as its message boxes say them: what the window
// holds that could not be taken, and what to do. Failures of files are said by
// messages/WindowSentences.h.

#include "editor/session/InputProblem.h"

#include <string>

namespace session {

std::string sentenceFor(const InputProblem& problem);

} // namespace session
