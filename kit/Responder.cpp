/*
 * Sends action selectors up the responder chain and asks the chain whether they can be performed
 * now. The walk starts at the given widget, or the focused widget, or the active window, and
 * climbs parent widgets to the window's content controller and window controller. The whole-chain
 * walk then adds the application and its delegate. perform and validate serve both the whole-chain
 * and the window-only entry points, which differ only in the walk they pass. Any responder that
 * owns an undo manager also answers "undo:" and "redo:" when its own tryToPerform does not.
 */
#include "kit/Responder.h"

#include "kit/Application.h"
#include "kit/UndoHistory.h"
#include "kit/ViewController.h"
#include "kit/Window.h"
#include "kit/WindowController.h"

#include <QApplication>
#include <QWidget>

namespace kit {

namespace {

constexpr std::string_view kUndo = "undo:";
constexpr std::string_view kRedo = "redo:";

bool isUndoOrRedo(std::string_view selector) { return selector == kUndo || selector == kRedo; }

// Replays the responder's undo history for "undo:" and "redo:"; false when it owns none.
bool performUndo(const Responder& responder, std::string_view selector) {
    // For any other selector undoManager is not consulted and the responder passes the action on.
    UndoHistory* history = isUndoOrRedo(selector) ? responder.undoManager() : nullptr;
    if (!history)
        return false;
    if (selector == kUndo)
        history->undo();
    else
        history->redo();
    return true;
}

QWidget* chainStart(QWidget* from) {
    // Either fallback may be null; then no window links are visited, but the whole-chain walk
    // still reaches the application.
    QWidget* start = from ? from : QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    // A window's menu starts at the widget that has the focus inside that window.
    if (start && start->isWindow() && start->focusWidget())
        start = start->focusWidget();
    return start;
}

// Visits the links inside one window in order, from `start` up its parents to the window's
// content controller and its window controller, until `visit` returns true.
template <class Visit>
bool walkWindowChain(QWidget* start, Visit&& visit) {
    // Widgets that do not also derive from Responder are skipped, not treated as the end of the
    // chain.
    for (QWidget* w = start; w; w = w->parentWidget())
        if (auto* responder = dynamic_cast<Responder*>(w); responder && visit(*responder))
            return true;
    // Only a top-level Window offers the two controllers; any other top-level ends the window part
    // here.
    const auto* window = start ? qobject_cast<const Window*>(start->window()) : nullptr;
    if (!window)
        return false;
    if (ViewController* content = window->contentViewController(); content && visit(*content))
        return true;
    WindowController* controller = window->windowController();
    return controller && visit(*controller);
}

// The whole chain: the window's links, then the application and its delegate.
template <class Visit>
bool walkChain(QWidget* from, Visit&& visit) {
    if (walkWindowChain(chainStart(from), visit))
        return true;
    Application& application = Application::shared();
    if (visit(application))
        return true;
    ApplicationDelegate* delegate = application.delegate();
    return delegate && visit(*delegate);
}

template <class Walk>
bool perform(Walk&& walk, std::string_view selector, QObject* sender) {
    return walk([&](Responder& responder) {
        // The responder's own table is tried first, so a responder that answers "undo:" itself
        // overrides its undo manager.
        return responder.tryToPerform(selector, sender) || performUndo(responder, selector);
    });
}

template <class Walk>
std::optional<bool> validate(Walk&& walk, std::string_view selector) {
    std::optional<bool> answer;
    // The walk stops at the first responder that gives any answer, false included: if a view
    // answers false for "copy:", a window controller above it is never asked.
    walk([&](const Responder& responder) {
        answer = responder.canPerform(selector);
        return answer.has_value();
    });
    return answer;
}

}  // namespace

// Answers only for "undo:" and "redo:", and only when an undo manager exists; otherwise it stays
// empty so the chain goes on.
std::optional<bool> Responder::canPerform(std::string_view selector) const {
    const UndoHistory* history = isUndoOrRedo(selector) ? undoManager() : nullptr;
    if (!history)
        return std::nullopt;
    return selector == kUndo ? history->canUndo() : history->canRedo();
}

bool sendAction(std::string_view selector, QObject* sender, QWidget* from) {
    return perform([from](auto&& visit) { return walkChain(from, visit); }, selector, sender);
}

bool canSendAction(std::string_view selector, QWidget* from) {
    // An empty answer means no link knew the selector.
    return validate([from](auto&& visit) { return walkChain(from, visit); }, selector).value_or(false);
}

bool sendActionInWindow(std::string_view selector, QObject* sender, Window& window) {
    // Passing the window makes chainStart begin at the window's focus widget when it has one.
    QWidget* start = chainStart(&window);
    return perform([start](auto&& visit) { return walkWindowChain(start, visit); }, selector, sender);
}

std::optional<bool> canPerformInWindow(std::string_view selector, Window& window) {
    QWidget* start = chainStart(&window);
    return validate([start](auto&& visit) { return walkWindowChain(start, visit); }, selector);
}

}  // namespace kit
