#pragma once
// What the window holds that a sequence cannot take, found before any file is
// touched: no store selected, a slot text that is not an item id, slot texts that
// hold another store's record. Not a file's failure: nothing was read or written.

#include <exception>
#include <string>

namespace session {

class InputProblem : public std::exception {
public:
    enum class Kind {
        NoStoreSelected,       // action: what could not be done
        SlotNotAnItemId,       // slot (0 to 6), text: its text
        SlotsHoldAnotherStore, // store: the one selected
    };

    static InputProblem noStoreSelected(std::string action) {
        InputProblem problem(Kind::NoStoreSelected);
        problem.action = std::move(action);
        return problem;
    }
    static InputProblem slotNotAnItemId(int slot, std::string text) {
        InputProblem problem(Kind::SlotNotAnItemId);
        problem.slot = slot;
        problem.text = std::move(text);
        return problem;
    }
    static InputProblem slotsHoldAnotherStore(int store) {
        InputProblem problem(Kind::SlotsHoldAnotherStore);
        problem.store = store;
        return problem;
    }

    Kind kind;
    std::string action;
    int slot = 0;
    std::string text;
    int store = 0;

    const char* what() const noexcept override { return "the window's input cannot be taken"; }

private:
    explicit InputProblem(Kind kind) : kind(kind) {}
};

} // namespace session
