#pragma once

#include <optional>
#include <span>
#include <string_view>

class QObject;
class QWidget;

namespace kit {

class UndoHistory;
class Window;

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

// Sends an action up the responder chain: from `from` (the focused widget when null) up
// its parents to its window (whose content controller and then window controller answer
// for it), then the application and its delegate. The first that answers handles it (a
// responder that owns an undo manager answers "undo:" and "redo:"); false when none did.
bool sendAction(std::string_view selector, QObject* sender = nullptr, QWidget* from = nullptr);

// Whether the first link of the same chain that answers `selector` can perform it now; false
// when none answers.
bool canSendAction(std::string_view selector, QWidget* from = nullptr);

// The same for the part of the chain inside one window, from the widget that has its focus up
// to its window controller: the application delegate hands on, through these, the commands of
// a window it knows whichever window's menu sent them.
bool sendActionInWindow(std::string_view selector, QObject* sender, Window& window);
std::optional<bool> canPerformInWindow(std::string_view selector, Window& window);

}  // namespace kit
