#pragma once
// The history of a table document's edits, for a view without Qt's undo stack (the
// web page): each step the edit that redoes it and the edit that undoes it, both
// applied through the document's one door. A step that changes nothing is not kept;
// a new step after undoing drops the steps undone. The window keeps the same steps
// on a QUndoStack.

#include "table/session/TableDocument.h"

#include <string>
#include <vector>

namespace tablesession {

class EditHistory {
public:
    // Applies edit as a step named name; false, and nothing kept, when it changes
    // nothing.
    bool push(TableDocument& document, const Edit& edit, std::string name);
    bool undo(TableDocument& document);
    bool redo(TableDocument& document);
    // Forgets every step: another image, or the same read again.
    void clear();

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The names of the step Undo and Redo would take; empty when there is none.
    std::string undoName() const;
    std::string redoName() const;

private:
    struct Step {
        Edit redo, undo;
        std::string name;
    };
    std::vector<Step> steps_;
    std::size_t done_ = 0; // how many of steps_ are applied
};

} // namespace tablesession
