#pragma once

#include <span>
#include <string_view>

class QObject;
class QWidget;

namespace kit {

// A link of the responder chain: answers the action messages it knows.
class Responder {
public:
    virtual ~Responder() = default;
    // Performs the action and returns true when this responder answers `selector`.
    virtual bool tryToPerform(std::string_view selector, QObject* sender) = 0;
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
// its parents, then its window's content controller, the window controller, the
// application and its delegate. The first that answers handles it; false when none did.
bool sendAction(std::string_view selector, QObject* sender = nullptr, QWidget* from = nullptr);

}  // namespace kit
