#pragma once

#include "kit/ui/Toolbar.h"
#include "kit/ui/WindowController.h"

// The 2D viewer window: grey background, the toolbar "ToolBar2D", whose two items switch
// the viewer between normal viewing and distance measuring, and the content's Image menu.
class WindowController2D : public kit::WindowController, public kit::ToolbarDelegate {
    Q_OBJECT

public:
    static inline const QString toolbarIdentifier = QStringLiteral("ToolBar2D");

    void windowDidLoad() override;
    // Lets the window go, so that the next show-2D-viewer command builds a new one.
    void windowWillClose() override;

    kit::ToolbarItem toolbarItemForItemIdentifier(kit::Toolbar& toolbar, const QString& identifier,
                                                  bool willBeInsertedIntoToolbar) override;
    QStringList toolbarDefaultItemIdentifiers(kit::Toolbar& toolbar) override;
    QStringList toolbarAllowedItemIdentifiers(kit::Toolbar& toolbar) override;

    void item1Action();
    void item2Action();
};
