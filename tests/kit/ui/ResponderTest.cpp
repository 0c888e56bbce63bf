// The responder chain: from the focused widget up its parents, the window's content
// controller, its window controller, then the application's delegate; the first that
// answers handles the action.
#include "kit/ui/Application.h"
#include "kit/core/Responder.h"
#include "kit/ui/WidgetResponderChain.h"
#include "kit/ui/Storyboard.h"
#include "kit/core/UndoHistory.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Every link answers its own selector and "shared"; each records who handled what.
QStringList handled;

// Returns true only for the link's own selector or "shared" and logs "who:selector"; for example,
// the panel given "shared" logs "panel:shared". Every link passes its own name as both who and
// own.
bool answer(const char* who, std::string_view own, std::string_view selector) {
    if (selector != own && selector != "shared")
        return false;
    // A string_view need not be null-terminated, so its length is passed explicitly.
    handled << QStringLiteral("%1:%2").arg(who, QString::fromUtf8(selector.data(), qsizetype(selector.size())));
    return true;
}

struct AnsweringField : QLineEdit, kit::Responder {
    using QLineEdit::QLineEdit;
    bool tryToPerform(std::string_view s, QObject*) override { return answer("field", "field", s); }
};

struct AnsweringPanel : QWidget, kit::Responder {
    bool tryToPerform(std::string_view s, QObject*) override { return answer("panel", "panel", s); }
};

// The field is a child of the panel, so the chain from the field runs field, panel, content,
// window controller, delegate.
struct AnsweringContent : kit::ViewController {
    // QPointer, so the field reads as null once the panel that owns it is destroyed.
    QPointer<AnsweringField> field;
    QWidget* loadView() override {
        auto* panel = new AnsweringPanel;
        field = new AnsweringField(panel);
        return panel;
    }
    bool tryToPerform(std::string_view s, QObject*) override { return answer("content", "content", s); }
};

struct AnsweringController : kit::WindowController {
    bool tryToPerform(std::string_view s, QObject*) override { return answer("controller", "controller", s); }
};

struct AnsweringDelegate : kit::ApplicationDelegate {
    bool tryToPerform(std::string_view s, QObject*) override { return answer("delegate", "delegate", s); }
};

}  // namespace

TEST(ResponderTest, TheFirstLinkThatAnswersHandlesTheAction) {
    AnsweringDelegate delegate;
    // The delegate is a local, so it is detached at the end of the test.
    kit::Application::shared().setDelegate(&delegate);
    kit::Storyboard::named("Chain").addScene(
        "S", [] { return std::make_shared<AnsweringController>(); }, [] { return std::make_unique<AnsweringContent>(); });
    const auto controller = kit::Storyboard::named("Chain").instantiateControllerWithIdentifier("S");
    ASSERT_TRUE(controller);
    // The cast holds because this scene's content factory makes an AnsweringContent.
    AnsweringField* field = static_cast<AnsweringContent*>(controller->contentViewController())->field;
    // A top-level widget with no controllers.
    QWidget lonely;

    struct Case {
        const char* selector;
        QWidget* from;
        bool answered;
        const char* by;
    };
    // The first answer ends the chain, so each case expects at most one log entry; "shared" stops
    // at the field, because the field answers it first.
    const Case cases[] = {
        {"shared", field, true, "field:shared"},
        {"panel", field, true, "panel:panel"},
        {"content", field, true, "content:content"},
        {"controller", field, true, "controller:controller"},
        {"delegate", field, true, "delegate:delegate"},
        {"nobody", field, false, ""},
        // A window without controllers passes straight on to the application.
        {"content", &lonely, false, ""},
        {"shared", &lonely, true, "delegate:shared"},
    };
    for (const Case& c : cases) {
        handled.clear();
        // sendAction reports whether any link handled the selector.
        EXPECT_EQ(kit::sendAction(c.selector, nullptr, c.from), c.answered) << c.selector;
        EXPECT_EQ(handled.join(','), c.by) << c.selector;
    }

    // From a window the chain starts at the widget that has its focus.
    field->setFocus();
    // Checked first, because the next send starts from the window's focus widget.
    ASSERT_EQ(controller->window()->focusWidget(), field);
    handled.clear();
    EXPECT_TRUE(kit::sendAction("shared", nullptr, controller->window()));
    EXPECT_EQ(handled.join(','), "field:shared");
    kit::Application::shared().setDelegate(nullptr);
    // The window is deleted explicitly.
    delete controller->window();
}

namespace {

// canUndo and canRedo come from the flags; undo and redo append "name:undo" or "name:redo" to log,
// which must be set first.
struct History : kit::UndoHistory {
    bool undoable = false, redoable = false;
    QStringList* log = nullptr;
    QString name;
    bool canUndo() const override { return undoable; }
    bool canRedo() const override { return redoable; }
    void undo() override { *log << name + ":undo"; }
    void redo() override { *log << name + ":redo"; }
};

// A widget that answers nothing itself but may own an undo history.
struct Editor : QWidget, kit::Responder {
    // Null means this editor owns no undo history.
    History* history = nullptr;
    // The editor answers no action itself, so undo reaches it only through undoManager.
    bool tryToPerform(std::string_view, QObject*) override { return false; }
    kit::UndoHistory* undoManager() const override { return history; }
};

struct UndoContent : kit::ViewController {
    // inner is a child of outer, so the search from inner goes inner, outer, then the content
    // controller.
    QPointer<Editor> outer, inner;
    History* history = nullptr;
    QWidget* loadView() override {
        outer = new Editor;
        inner = new Editor;
        inner->setParent(outer);
        return outer;
    }
    kit::UndoHistory* undoManager() const override { return history; }
};

}  // namespace

TEST(ResponderTest, UndoAndRedoReachTheFirstResponderThatOwnsAnUndoManager) {
    AnsweringDelegate delegate;
    kit::Application::shared().setDelegate(&delegate);
    kit::Storyboard::named("Undo").addScene(
        "S", [] { return std::make_shared<AnsweringController>(); }, [] { return std::make_unique<UndoContent>(); });
    const auto controller = kit::Storyboard::named("Undo").instantiateControllerWithIdentifier("S");
    auto* content = static_cast<UndoContent*>(controller->contentViewController());
    QStringList log;
    History editorHistory, contentHistory;
    editorHistory.log = contentHistory.log = &log;
    editorHistory.name = "editor";
    contentHistory.name = "content";
    Editor* from = content->inner;

    // Nobody owns one: nothing answers, and the menu would show the commands disabled.
    EXPECT_FALSE(kit::canSendAction("undo:", from));
    // With no owner, both the check and the send fail.
    EXPECT_FALSE(kit::sendAction("undo:", nullptr, from));

    struct Case {
        History* outer;
        History* content;
        bool undoable, redoable;  // of the editor's history
        bool canUndo, canRedo;
        const char* performedUndo;
    };
    // The content history can always undo and redo, so only whether an owner comes first decides
    // which history acts.
    contentHistory.undoable = contentHistory.redoable = true;
    const Case cases[] = {
        // The content controller's history, when no widget on the way owns one.
        {nullptr, &contentHistory, false, false, true, true, "content:undo"},
        // The editor's own, even when it has nothing to undo: the first owner decides.
        {&editorHistory, &contentHistory, false, true, false, true, "editor:undo"},
        {&editorHistory, nullptr, true, false, true, false, "editor:undo"},
    };
    for (const Case& c : cases) {
        // Only the outer editor ever gets a history; inner stays without one, so the search always
        // passes through it.
        content->outer->history = c.outer;
        content->history = c.content;
        editorHistory.undoable = c.undoable;
        editorHistory.redoable = c.redoable;
        EXPECT_EQ(kit::canSendAction("undo:", from), c.canUndo) << c.performedUndo;
        EXPECT_EQ(kit::canSendAction("redo:", from), c.canRedo) << c.performedUndo;
        log.clear();
        // The send succeeds in every case, including the second, where canSendAction reported undo
        // as unavailable; the first owner's undo still runs.
        EXPECT_TRUE(kit::sendAction("undo:", nullptr, from));
        EXPECT_EQ(log, QStringList{c.performedUndo});
    }

    kit::Application::shared().setDelegate(nullptr);
    delete controller->window();
}

TEST(ResponderTest, AWindowsOwnPartOfTheChainEndsAtItsWindowController) {
    AnsweringDelegate delegate;
    kit::Application::shared().setDelegate(&delegate);
    kit::Storyboard::named("Part").addScene(
        "S", [] { return std::make_shared<AnsweringController>(); }, [] { return std::make_unique<AnsweringContent>(); });
    const auto controller = kit::Storyboard::named("Part").instantiateControllerWithIdentifier("S");
    kit::Window& window = *controller->window();
    static_cast<AnsweringContent*>(controller->contentViewController())->field->setFocus();
    struct Case {
        const char* selector;
        bool answered;
        const char* by;
    };
    // "delegate" goes unanswered: the send stays inside the window, whose part of the chain ends
    // at its controller.
    const Case cases[] = {
        {"shared", true, "field:shared"},
        {"controller", true, "controller:controller"},
        {"delegate", false, ""},
    };
    for (const Case& c : cases) {
        handled.clear();
        EXPECT_EQ(kit::sendActionInWindow(c.selector, nullptr, window), c.answered) << c.selector;
        EXPECT_EQ(handled.join(','), c.by) << c.selector;
    }
    EXPECT_FALSE(kit::canPerformInWindow("undo:", window).has_value());
    kit::Application::shared().setDelegate(nullptr);
    // The window is heap-allocated and deleted through the reference.
    delete &window;
}
