#pragma once
// Applying an operand to an image's table, as load, the table window's Apply and the
// web page's do it: a text's stores set, a patch's changes made, the image itself
// refused as its own operand.

#include "operands/Inputs.h"
#include "patch/Patches.h"
#include "text/TableText.h"

#include <optional>
#include <string>
#include <vector>

namespace operands {

// The image an operand is applied to: its name, the file it is (none for an image
// held in memory), its layout, its bytes (read by a BPS patch alone) and its table,
// which the operand changes.
struct ApplyTarget {
    const std::string& name;
    std::optional<store::FileIdentity> identity;
    store::Layout layout;
    const patch::ImageBytes& bytes;
    const store::Table& table;
};

// Applies operand (read and told, named name) to target. Refuses the image itself as
// its operand. A text's stores set their records: those listed beforehand (the
// command says every error of a text before it reads the image), else those the text
// lists, its errors refused in one sentence as a window says them (the first, and
// how many more). A patch is applied to the image's bytes, its refusal naming it.
// Gives the new table and the layout the patch was made for (the image's for a
// text). Throws store::FileError.
patch::Applied applyOperand(const Input& operand, const std::string& name,
                            const ApplyTarget& target,
                            const std::optional<std::vector<text::ListedStore>>& listed = {});

} // namespace operands
