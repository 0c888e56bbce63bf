#pragma once

#include "kit/ui/Toolbar.h"
#include "kit/ui/WindowController.h"
#include "viewer3d/VolumeViewingState.h"

#include <QPointer>

class QMenuBar;
class ViewController3D;

// A 3D viewer window: grey background, the toolbar "ToolBar3D", whose items show and hide
// the z-rotation slider, the clipping sliders and the transfer-function editor of its
// content, and a "Rendering" menu that chooses between the colour transfer function and
// the greyscale window.
class WindowController3D : public kit::WindowController, public kit::ToolbarDelegate {
    Q_OBJECT

public:
    static inline const QString toolbarIdentifier = QStringLiteral("ToolBar3D");

    void windowDidLoad() override;
    // Lets the window go: the 3D launcher counts a slot free once its controller
    // has none.
    void windowWillClose() override;

    ViewController3D* vc() const;

    kit::ToolbarItem toolbarItemForItemIdentifier(kit::Toolbar& toolbar, const QString& identifier,
                                                  bool willBeInsertedIntoToolbar) override;
    QStringList toolbarDefaultItemIdentifiers(kit::Toolbar& toolbar) override;
    QStringList toolbarAllowedItemIdentifiers(kit::Toolbar& toolbar) override;

    // The z-rotation slider.
    void item1Action();
    // The colour transfer function (clutmode 0).
    void item2Action();
    // The greyscale window (clutmode 1).
    void item3Action();
    // The clipping sliders.
    void item4Action();
    // The editor pane, shown when hidden and hidden when shown.
    void item5Action();

private:
    void addRenderingMenu(QMenuBar& menuBar);
    void setClutmode(int mode);
    void setBlendMode(VolumeViewingState::BlendMode mode);

    QPointer<ViewController3D> _vc;
};
