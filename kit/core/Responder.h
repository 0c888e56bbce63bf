#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QObject;

namespace kit {

class UndoHistory;

// A link of the responder chain: answers the action messages it knows.
class Responder {
public:
    virtual ~Responder() = default;
    // Performs the action and returns true when this responder answers `selector`.
    virtual bool tryToPerform(std::string_view selector, QObject* sender) = 0;
    // Whether this responder answers `selector` and can perform it now; empty when it does not
    // answer it, so that the chain goes on (the platform's respondsToSelector: and
    // validateMenuItem: in one). Menus ask it for the commands that depend on the state. The
    // default knows "undo:" and "redo:" of the undo manager.
    virtual std::optional<bool> canPerform(std::string_view selector) const;
    // The history that "undo:" and "redo:" replay when they reach this responder; null for a
    // responder that owns none, which passes them on.
    virtual UndoHistory* undoManager() const { return nullptr; }
};

// One action of a responder's table: its selector and the member function that answers it.
template <class T>
struct Action {
    std::string_view selector;
    void (T::*method)(QObject* sender);
};

template <class T>
bool performAction(T& target, std::span<const Action<T>> table, std::string_view selector, QObject* sender) {
    for (const Action<T>& action : table)
        if (action.selector == selector) {
            (target.*action.method)(sender);
            return true;
        }
    return false;
}

// The links of one walk of the responder chain, named by their place: the views from the
// first responder outwards, the window's content controller, its window controller, then the
// application and its delegate. A link that is absent (a window without controllers, or the
// part of the chain inside one window, which stops before the application) is null. Who fills
// them in knows the widgets; the order and the answers are decided here.
struct ResponderChain {
    std::vector<Responder*> views;
    Responder* contentController = nullptr;
    Responder* windowController = nullptr;
    Responder* application = nullptr;
    Responder* applicationDelegate = nullptr;

    // The links in the order the chain asks them, absent ones left out.
    std::vector<Responder*> links() const;
    // The first link that answers `selector` performs it (a link that owns an undo manager
    // answers "undo:" and "redo:" with it); false when none did.
    bool perform(std::string_view selector, QObject* sender) const;
    // Whether the first link that answers `selector` can perform it now; empty when none answers.
    std::optional<bool> canPerform(std::string_view selector) const;
};

}  // namespace kit
