/*
 * Walks a window's responder chain for action messages. links() turns the named slots into asking
 * order, and perform and canPerform ask each link in turn, stopping at the first that answers. A
 * link answers through its own tryToPerform or, for "undo:" and "redo:", through the undo history
 * it owns.
 */
#include "kit/core/Responder.h"

#include "kit/core/UndoHistory.h"

namespace kit {

namespace {

constexpr std::string_view kUndo = "undo:";
constexpr std::string_view kRedo = "redo:";

bool isUndoOrRedo(std::string_view selector) { return selector == kUndo || selector == kRedo; }

// Replays the responder's undo history for "undo:" and "redo:"; false when it owns none.
bool performUndo(const Responder& responder, std::string_view selector) {
    // Other selectors never call undoManager(), so only the two edit commands can reach a history.
    UndoHistory* history = isUndoOrRedo(selector) ? responder.undoManager() : nullptr;
    if (!history)
        return false;
    if (selector == kUndo)
        history->undo();
    else
        history->redo();
    return true;
}

}  // namespace

std::optional<bool> Responder::canPerform(std::string_view selector) const {
    const UndoHistory* history = isUndoOrRedo(selector) ? undoManager() : nullptr;
    if (!history)
        return std::nullopt;
    return selector == kUndo ? history->canUndo() : history->canRedo();
}

std::vector<Responder*> ResponderChain::links() const {
    std::vector<Responder*> ordered = views;
    for (Responder* link : {contentController, windowController, application, applicationDelegate})
        ordered.push_back(link);
    // This drops absent slots and also null entries in views, so callers can dereference every
    // link.
    std::erase(ordered, nullptr);
    return ordered;
}

bool ResponderChain::perform(std::string_view selector, QObject* sender) const {
    // tryToPerform is asked first, so a link's own "undo:" action takes precedence over its
    // history.
    for (Responder* link : links())
        if (link->tryToPerform(selector, sender) || performUndo(*link, selector))
            return true;
    return false;
}

std::optional<bool> ResponderChain::canPerform(std::string_view selector) const {
    // An empty answer passes the question on. A false one stops the walk, so the command is
    // disabled even if a later link could perform it.
    for (const Responder* link : links())
        if (const std::optional<bool> answer = link->canPerform(selector))
            return answer;
    return std::nullopt;
}

}  // namespace kit
