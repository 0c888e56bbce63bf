// The menu bar's Edit menu: Undo and Redo go up the responder chain of the window whose menu
// or shortcut was used to the first responder that owns an undo manager, and are disabled,
// shortcuts included, when nothing there can perform them.
#include "app/MainMenu.h"
#include "kit/ui/Application.h"
#include "kit/ui/Storyboard.h"
#include "kit/core/UndoHistory.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Its canUndo and canRedo answers come from the two flags, and each undo or redo that reaches it
// is recorded in `done` so tests can check what arrived and in which order.
struct History : kit::UndoHistory {
    bool undoable = false, redoable = false;
    QStringList done;
    bool canUndo() const override { return undoable; }
    bool canRedo() const override { return redoable; }
    void undo() override { done << "undo"; }
    void redo() override { done << "redo"; }
};

// An editor that owns an undo manager and takes the focus.
struct Editor : QWidget, kit::Responder {
    // Not owned. It stays null until a test points it at that test's own History, and undoManager
    // returns it as it is.
    History* history = nullptr;
    Editor() { setFocusPolicy(Qt::StrongFocus); }
    // Handles no action by name, so what the tests see arrives through undoManager.
    bool tryToPerform(std::string_view, QObject*) override { return false; }
    kit::UndoHistory* undoManager() const override { return history; }
};

struct Content : kit::ViewController {
    // Tests static_cast the window's central widget to Editor, which holds only for windows built
    // from the "Editor" scene.
    QWidget* loadView() override { return new Editor; }
};

// The caller owns the returned window and deletes it. Each call installs the main menu and adds
// both scenes again to the same named storyboard before building one of them.
kit::Window* openWindow(bool withEditor) {
    kit::Application::shared().setMainMenu(buildMainMenu);
    kit::Storyboard& document = kit::Storyboard::named("EditMenu");
    document.addScene(
        "Editor", [] { return std::make_shared<kit::WindowController>(); },
        [] { return std::make_unique<Content>(); });
    document.addScene("Plain", [] { return std::make_shared<kit::WindowController>(); });
    kit::Window* window = document.instantiateControllerWithIdentifier(withEditor ? "Editor" : "Plain")->window();
    window->show();
    // The editor must hold focus so that the responder chain starts at it; the second test asserts
    // this.
    if (withEditor)
        window->centralWidget()->setFocus();
    // Activating the window makes its menu bar and shortcuts the ones in use. In the last test the
    // plain window, opened second, is the active one.
    QApplication::setActiveWindow(window);
    return window;
}

// Actions are found by object name equal to the selector, such as "undo:", anywhere under the menu
// bar.
QAction* command(kit::Window& window, const char* selector) {
    return window.menuBar()->findChild<QAction*>(QString::fromLatin1(selector));
}

QMenu* editMenu(kit::Window& window) {
    // The Edit menu is recognised by its mnemonic title; the function returns null when no such
    // entry exists.
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == "&Edit")
            return a->menu();
    return nullptr;
}

// Whether Undo and Redo show as enabled while the Edit menu is open.
std::pair<bool, bool> shownEnabled(kit::Window& window) {
    QMenu* menu = editMenu(window);
    // The enabled state is read while the menu is on screen, which is the state a user would see.
    menu->popup(QPoint(0, 0));
    const std::pair<bool, bool> enabled{command(window, "undo:")->isEnabled(), command(window, "redo:")->isEnabled()};
    menu->hide();
    return enabled;
}

}  // namespace

TEST(MainMenuTest, TheEditMenuOffersUndoAndRedoWithTheirShortcuts) {
    kit::Window* window = openWindow(false);
    ASSERT_NE(editMenu(*window), nullptr);
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Window", "&Help"}));
    EXPECT_EQ(editMenu(*window)->actions(), QList<QAction*>({command(*window, "undo:"), command(*window, "redo:")}));
    EXPECT_EQ(command(*window, "undo:")->text(), "&Undo");
    EXPECT_EQ(command(*window, "undo:")->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(command(*window, "redo:")->text(), "&Redo");
    EXPECT_EQ(command(*window, "redo:")->shortcut(), QKeySequence("Ctrl+Shift+Z"));
    delete window;
}

TEST(MainMenuTest, UndoAndRedoReachTheUndoManagerOfTheFocusedEditor) {
    kit::Window* window = openWindow(true);
    History history;
    auto* editor = static_cast<Editor*>(window->centralWidget());
    ASSERT_EQ(QApplication::focusWidget(), editor);
    editor->history = &history;

    struct Case {
        bool undoable, redoable;
        QStringList done;  // by the menu's Undo, then Redo, then Ctrl+Z, then Ctrl+Shift+Z
    };
    // When a flag is false, neither the menu item nor its shortcut reaches the history. For {true,
    // false} this leaves two "undo" entries: one from the menu's Undo and one from Ctrl+Z.
    const Case cases[] = {
        {true, true, {"undo", "redo", "undo", "redo"}},
        {true, false, {"undo", "undo"}},
        {false, true, {"redo", "redo"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        history.undoable = c.undoable;
        history.redoable = c.redoable;
        // Cleared for each case so `done` holds only that case's four attempts.
        history.done.clear();
        EXPECT_EQ(shownEnabled(*window), std::make_pair(c.undoable, c.redoable));
        command(*window, "undo:")->trigger();
        command(*window, "redo:")->trigger();
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(history.done, c.done) << c.undoable << c.redoable;
    }

    // A change after the menu was last shown counts at once: the shortcut asks again.
    history.undoable = false;
    shownEnabled(*window);
    history.undoable = true;
    history.done.clear();
    // Pressed without showing the menu again, so an enabled state left over from the last showing
    // would swallow the keystroke.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(history.done, QStringList{"undo"});
    delete window;
}

TEST(MainMenuTest, UndoAndRedoAreDisabledWhereNothingOwnsAnUndoManager) {
    kit::Window* editorWindow = openWindow(true);
    History history;
    history.undoable = history.redoable = true;
    static_cast<Editor*>(editorWindow->centralWidget())->history = &history;
    // Opened second, so it is the active window, even though the editor window's history could
    // both undo and redo.
    kit::Window* plain = openWindow(false);

    EXPECT_EQ(shownEnabled(*plain), std::make_pair(false, false));
    command(*plain, "undo:")->trigger();
    // Sent to the plain window itself, whose chain holds no undo manager.
    QTest::keyClick(plain, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(history.done.isEmpty()) << "another window's undo manager is not this window's";
    delete plain;
    delete editorWindow;
}
