#pragma once

#include "kit/ui/Toolbar.h"

#include <QAction>

#include <gtest/gtest.h>

#include <span>

inline const QString kSpace = kit::Toolbar::spaceItemIdentifier;
inline const QString kFlexible = kit::Toolbar::flexibleSpaceItemIdentifier;

// The toolbar's shown action for an item identifier; null when the item is not on it.
inline QAction* itemAction(const kit::Toolbar& toolbar, const QString& identifier) {
    return toolbar.itemAction(static_cast<int>(toolbar.itemIdentifiers().indexOf(identifier)));
}

struct ExpectedToolbarItem {
    const char* identifier;
    const char* label;
    const char* paletteLabel;
    const char* toolTip;
};

// Each item as the controller's table gives it and as the toolbar shows it, with its image.
template <class Controller>
void expectToolbarItems(Controller& c, kit::Toolbar& toolbar, std::span<const ExpectedToolbarItem> items) {
    for (const ExpectedToolbarItem& i : items) {
        const kit::ToolbarItem item = c.toolbarItemForItemIdentifier(toolbar, i.identifier, true);
        EXPECT_EQ(item.itemIdentifier, i.identifier);
        EXPECT_EQ(item.label, i.label);
        EXPECT_EQ(item.paletteLabel, i.paletteLabel);
        EXPECT_EQ(item.toolTip, i.toolTip);
        EXPECT_FALSE(item.image.isNull()) << i.identifier << ": its image is among the resources";
        QAction* shown = itemAction(toolbar, i.identifier);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), i.label);
        EXPECT_EQ(shown->toolTip(), i.toolTip);
    }
}
