/*
 * Applies one operand that has already been read to a target table. The target's own file is
 * refused first, by identity. A text sets the records of the stores it lists, parsed here unless
 * the caller passes them in. A patch goes to patch::applyPatch, and its refusal is renamed after
 * the operand.
 */
#include "operands/Apply.h"

#include "quoting/Quoting.h"

namespace operands {

namespace {

// A text's stores; its errors refused in one sentence.
std::vector<text::ListedStore> listedForWindow(const std::string& name, const std::string& bytes) {
    text::TableText read = text::parseTableText(bytes);
    // A text with no errors gives its stores; otherwise only the first error is worded, so three
    // errors end with "(and 2 more errors)".
    if (read.errorCount == 0)
        return std::move(read.stores);
    const text::TextError& first = read.errors.front();
    std::string reason =
        "line " + std::to_string(first.line) + ": " +
        (first.text.empty() ? ""
                            : quoting::quotedForWindow(first.text, quoting::Length::Cut) + ": ") +
        "expected " + first.expected;
    if (read.errorCount > 1)
        reason += " (and " + std::to_string(read.errorCount - 1) + " more errors)";
    throw store::FileError(store::Failure::Refused, name, reason).nothingWritten();
}

} // namespace

patch::Applied applyOperand(const Input& operand, const std::string& name,
                            const ApplyTarget& target,
                            const std::optional<std::vector<text::ListedStore>>& listed) {
    // An image held in memory has no identity, so this comparison is never made for it.
    if (target.identity && operand.identity == *target.identity)
        throw store::inputIsOutput(target.name, name);
    if (operand.kind == InputKind::Text) {
        patch::Applied applied{target.table, target.layout};
        for (const text::ListedStore& store :
             listed ? *listed : listedForWindow(name, operand.bytes))
            applied.table[std::size_t(store.store)] = store.ids;
        return applied;
    }
    const patch::Format format =
        operand.kind == InputKind::IpsPatch ? patch::Format::Ips : patch::Format::Bps;
    try {
        return patch::applyPatch(format, operand.bytes, target.bytes, target.layout, target.table);
    } catch (patch::PatchError& refusal) {
        // The operand's name is set on the caught refusal before it is rethrown, so the message
        // names the patch.
        refusal.file = name;
        throw;
    }
}

} // namespace operands
