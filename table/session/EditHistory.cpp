/*
 * Keeps a list of steps and a count of how many are applied. Push, undo and redo all pass their
 * edits through TableDocument::apply, and the inverse edit that apply returns becomes the other
 * half of the step.
 */
#include "table/session/EditHistory.h"

namespace tablesession {

bool EditHistory::push(TableDocument& document, const Edit& edit, std::string name) {
    Edit undo = document.apply(edit);
    if (undo.empty())
        return false;
    // Steps past done_ were undone; a new step drops them, so they can no longer be redone.
    steps_.resize(done_);
    steps_.push_back({edit, std::move(undo), std::move(name)});
    ++done_;
    return true;
}

bool EditHistory::undo(TableDocument& document) {
    if (!canUndo())
        return false;
    Step& step = steps_[--done_];
    // The redo edit is rebuilt from what apply returns, so it holds only the cells the undo
    // actually changed.
    step.redo = document.apply(step.undo);
    return true;
}

bool EditHistory::redo(TableDocument& document) {
    if (!canRedo())
        return false;
    Step& step = steps_[done_++];
    step.undo = document.apply(step.redo);
    return true;
}

void EditHistory::clear() {
    steps_.clear();
    done_ = 0;
}

std::string EditHistory::undoName() const {
    return canUndo() ? steps_[done_ - 1].name : std::string();
}

std::string EditHistory::redoName() const {
    return canRedo() ? steps_[done_].name : std::string();
}

} // namespace tablesession
