#include "clut/UndoManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A string edited by appending, each append registering its inverse (dropping the tail),
// whose own inverse appends again: the shape of every edit of the editor.
struct Text {
    UndoManager& undo;
    std::string value;

    void append(const std::string& s) {
        undo.registerUndo([this, n = s.size()] { dropTail(n); });
        value += s;
    }
    void dropTail(std::size_t n) {
        undo.registerUndo([this, s = value.substr(value.size() - n)] { append(s); });
        value.resize(value.size() - n);
    }
};

}  // namespace

TEST(UndoManagerTest, UngroupedEditsAreUndoneOneByOneAndRedoneInOrder) {
    UndoManager undo;
    Text text{undo, ""};
    text.append("a");
    text.append("b");
    undo.undo();
    EXPECT_EQ(text.value, "a");
    undo.undo();
    EXPECT_EQ(text.value, "");
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    undo.redo();
    EXPECT_EQ(text.value, "ab");
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(text.value, "a");
}

TEST(UndoManagerTest, AGestureIsOneStepAndNestedGroupsFoldIntoIt) {
    UndoManager undo;
    Text text{undo, "x"};
    undo.beginUndoGrouping();
    text.append("a");
    {
        UndoManager::Grouping inner(undo);
        text.append("b");
    }
    text.append("c");
    EXPECT_FALSE(undo.canUndo());  // still open
    undo.undo();                   // ignored while the gesture runs
    EXPECT_EQ(text.value, "xabc");
    undo.endUndoGrouping();

    undo.undo();
    EXPECT_EQ(text.value, "x");
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(text.value, "xabc");
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(text.value, "x");

    // The next gesture hides the step before it until it ends.
    undo.redo();
    undo.beginUndoGrouping();
    EXPECT_FALSE(undo.canUndo());
    undo.endUndoGrouping();
    EXPECT_TRUE(undo.canUndo());
}

TEST(UndoManagerTest, ANewEditDropsTheRedoAndEmptyGroupsRecordNothing) {
    UndoManager undo;
    Text text{undo, ""};
    text.append("a");
    undo.undo();
    ASSERT_TRUE(undo.canRedo());
    text.append("b");
    EXPECT_FALSE(undo.canRedo());

    { UndoManager::Grouping empty(undo); }
    undo.undo();
    EXPECT_EQ(text.value, "");  // the empty group was not a step of its own

    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManagerTest, UnbalancedEndDoesNotBreakLaterGroups) {
    UndoManager undo;
    Text text{undo, ""};
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    text.append("a");
    text.append("b");
    undo.endUndoGrouping();
    undo.undo();
    EXPECT_EQ(text.value, "");
}
