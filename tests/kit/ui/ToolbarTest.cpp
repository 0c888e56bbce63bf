// A toolbar filled by a small delegate: its default items, an arrangement restored from
// the user defaults, and the customisations of its context menu, saved as they are made.
#include "kit/ui/Toolbar.h"
#include "kit/core/UserDefaults.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using kit::Toolbar;

// Answers every identifier with an item whose texts derive from it, e.g. "b" gives label "B",
// palette label "palette b" and tool tip "tip b", and whose action logs the identifier.
struct RecordingToolbarDelegate : kit::ToolbarDelegate {
    QStringList triggered;

    kit::ToolbarItem toolbarItemForItemIdentifier(Toolbar&, const QString& id, bool) override {
        kit::ToolbarItem item;
        item.itemIdentifier = id;
        item.label = id.toUpper();
        item.paletteLabel = QStringLiteral("palette ") + id;
        item.toolTip = QStringLiteral("tip ") + id;
        // Captures this, so the delegate must outlive every toolbar built from it.
        item.action = [this, id] { triggered << id; };
        return item;
    }
    QStringList toolbarDefaultItemIdentifiers(Toolbar&) override {
        // The default set leaves out "c", which is allowed, so "c" can only arrive through
        // customisation or a saved arrangement.
        return {Toolbar::spaceItemIdentifier, "a", "b", Toolbar::flexibleSpaceItemIdentifier};
    }
    QStringList toolbarAllowedItemIdentifiers(Toolbar&) override {
        return {Toolbar::flexibleSpaceItemIdentifier, Toolbar::spaceItemIdentifier, "a", "b", "c"};
    }
};

// Each test uses its own identifier and starts without a saved arrangement: the user
// defaults outlive the process.
void forget(const QString& identifier) {
    // Uses the same key prefix that the saved-arrangement test writes to directly.
    kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("NSToolbar Configuration ") + identifier);
}

// The toolbar keeps only a pointer to the delegate, which the caller keeps alive; with autosaves
// false the toolbar starts from the defaults even when an arrangement is saved.
std::unique_ptr<Toolbar> makeToolbar(const QString& identifier, RecordingToolbarDelegate& delegate, bool autosaves = true) {
    auto toolbar = std::make_unique<Toolbar>(identifier);
    toolbar->setAutosavesConfiguration(autosaves);
    toolbar->setAllowsUserCustomization(true);
    toolbar->setDelegate(&delegate);
    return toolbar;
}

// Searches all descendants, so entries in submenus count too; a missing entry is a non-fatal
// failure and gives nullptr.
QAction* menuEntry(QMenu& menu, const QString& text) {
    for (QAction* a : menu.findChildren<QAction*>())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
}

const QString kSpace = Toolbar::spaceItemIdentifier;
const QString kFlexible = Toolbar::flexibleSpaceItemIdentifier;

}  // namespace

TEST(ToolbarTest, StartsWithTheDefaultItemsAsTheDelegateMadeThem) {
    forget("Defaults");
    RecordingToolbarDelegate d;
    const auto toolbar = makeToolbar("Defaults", d);
    EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({kSpace, "a", "b", kFlexible}));
    // The space item gets no action; only real items do.
    EXPECT_EQ(toolbar->itemAction(0), nullptr);
    QAction* b = toolbar->itemAction(2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), "B");
    EXPECT_EQ(b->toolTip(), "tip b");
    b->trigger();
    EXPECT_EQ(d.triggered, QStringList({"b"}));
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

TEST(ToolbarTest, ASavedArrangementComesBackWithoutItemsNoLongerAllowed) {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    // Written straight to the keys the toolbar reads: "gone" is not allowed and the second "a"
    // repeats an item, so both are dropped, while the repeated flexible space is kept.
    defaults.setObject(QStringList({"c", "gone", "a", "a", kFlexible, kFlexible}),
                       "NSToolbar Configuration Saved/TB Item Identifiers");
    // The stored display mode 3 reads back as LabelOnly, shown as text-only buttons.
    defaults.setObject(3, "NSToolbar Configuration Saved/TB Display Mode");
    RecordingToolbarDelegate d;
    const auto toolbar = makeToolbar("Saved", d);
    EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({"c", "a", kFlexible, kFlexible}));
    EXPECT_EQ(toolbar->displayMode(), Toolbar::DisplayMode::LabelOnly);
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonTextOnly);

    const auto notSaving = makeToolbar("Saved", d, false);
    EXPECT_EQ(notSaving->itemIdentifiers(), QStringList({kSpace, "a", "b", kFlexible}));
}

TEST(ToolbarTest, TheContextMenuRearrangesTheItemsAndTheArrangementIsKept) {
    forget("Custom");
    RecordingToolbarDelegate d;
    {
        const auto toolbar = makeToolbar("Custom", d);
        // An ASSERT inside the lambda returns from the lambda only, though the failure is still
        // recorded; index -1 asks for the menu of no item, whose additions append at the end.
        const auto use = [&toolbar](int index, const QString& entry) {
            std::unique_ptr<QMenu> menu(toolbar->customizationMenu(index, nullptr));
            QAction* a = menuEntry(*menu, entry);
            ASSERT_NE(a, nullptr);
            ASSERT_TRUE(a->isEnabled()) << entry.toStdString();
            a->trigger();
        };
        // Trace: [space, a, b, flex]; moving index 1 right swaps a and b; removing index 0 drops
        // the space; "palette c" at index 0 inserts after b; "Space" at -1 appends.
        use(1, "Move Right");
        EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({kSpace, "b", "a", kFlexible}));
        use(0, "Remove Item");
        EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({"b", "a", kFlexible}));
        use(0, "palette c");
        EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({"b", "c", "a", kFlexible}));
        use(-1, "Space");
        EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({"b", "c", "a", kFlexible, kSpace}));
        use(-1, "Icon Only");
        EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);

        std::unique_ptr<QMenu> menu(toolbar->customizationMenu(0, nullptr));
        EXPECT_FALSE(menuEntry(*menu, "palette a")->isEnabled()) << "an item appears once";
        EXPECT_TRUE(menuEntry(*menu, "Flexible Space")->isEnabled()) << "spaces may repeat";
        EXPECT_FALSE(menuEntry(*menu, "Move Left")->isEnabled()) << "the first item";
        EXPECT_TRUE(menuEntry(*menu, "Icon Only")->isChecked());
    }
    // The first toolbar is gone, so this one sees only what its customisations saved as they were
    // made.
    const auto reopened = makeToolbar("Custom", d);
    EXPECT_EQ(reopened->itemIdentifiers(), QStringList({"b", "c", "a", kFlexible, kSpace}));
    EXPECT_EQ(reopened->displayMode(), Toolbar::DisplayMode::IconOnly);

    std::unique_ptr<QMenu> menu(reopened->customizationMenu(-1, nullptr));
    menuEntry(*menu, "Use Default Set")->trigger();
    EXPECT_EQ(reopened->itemIdentifiers(), QStringList({kSpace, "a", "b", kFlexible}));
    // A fresh toolbar reads back the defaults, so Use Default Set is saved as well.
    EXPECT_EQ(makeToolbar("Custom", d)->itemIdentifiers(), reopened->itemIdentifiers());
}

TEST(ToolbarTest, RefusesItemsThatAreNotAllowedOrAlreadyThere) {
    forget("Refuses");
    RecordingToolbarDelegate d;
    const auto toolbar = makeToolbar("Refuses", d);
    // Each of these four calls must leave the items unchanged: "zzz" is not allowed, "a" is
    // already there, and index 9 and target 4 lie past the end of four items.
    toolbar->insertItemWithItemIdentifier("zzz", 0);
    toolbar->insertItemWithItemIdentifier("a", 0);
    toolbar->removeItemAtIndex(9);
    toolbar->moveItem(0, 4);
    EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({kSpace, "a", "b", kFlexible}));
    toolbar->insertItemWithItemIdentifier(kSpace, 99);
    EXPECT_EQ(toolbar->itemIdentifiers().last(), kSpace) << "an index past the end appends";
}
