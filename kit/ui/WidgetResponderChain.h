#pragma once

#include <optional>
#include <string_view>

class QObject;
class QWidget;

namespace kit {

class Window;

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
