/*
 * Turns an InputProblem into its message-box sentence. problemSentence picks the wording by kind,
 * and sentenceFor adds that nothing was written, because every kind is found before a file is
 * touched.
 */
#include "editor/session/ProblemSentences.h"

#include "quoting/Quoting.h"
#include "store/StoreTable.h"

namespace session {

namespace {

// What the window holds that could not be taken, and what to do.
std::string problemSentence(const InputProblem& p) {
    switch (p.kind) {
    case InputProblem::Kind::NoStoreSelected:
        return p.action + ": no store is selected. Choose a store by number or by name first.";
    case InputProblem::Kind::SlotNotAnItemId:
        // The 0-based slot is shown as store::slotNumber gives it, and the offending text is
        // quoted with Length::Cut rather than whole.
        return "Slot " + std::to_string(store::slotNumber(p.slot)) + " holds " +
               quoting::quotedForWindow(p.text, quoting::Length::Cut) +
               ", which is not an item id from 0 to 255.";
    case InputProblem::Kind::SlotsHoldAnotherStore:
        // Breaks out, so the shared return below also covers any value outside the listed kinds.
        break;
    }
    return "Cannot save: the slot fields do not hold the record of store " +
           std::to_string(p.store) + ". Choose the store again to read it.";
}

} // namespace

std::string sentenceFor(const InputProblem& problem) {
    return problemSentence(problem) + " Nothing was written.";
}

} // namespace session
