#pragma once
// Failures as the editor's message boxes say them: whole sentences that name the
// file, say what failed, what to do, and what the image now holds; and the window's
// input problems, which say what to do.

#include "FileError.h"
#include "InputProblem.h"

#include <string>

namespace session {

std::string sentenceFor(const store::FileError& error);
std::string sentenceFor(const InputProblem& problem);

} // namespace session
