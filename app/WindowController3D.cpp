/*
 * Builds the 3D viewer window: toolbar items from a table, a Presets menu, and a Rendering menu
 * made from three choice tables plus shading and a crosshair toggle. Each action here reaches the
 * renderer's viewing state through the view controller kept at load, and first checks that it and
 * its renderer still exist, so late actions do nothing. Menu checkmarks are not kept in step with
 * each change; they are recomputed from the state each time the menu opens.
 */
#include "app/WindowController3D.h"

#include "app/MainMenu.h"
#include "app/PresetsMenu.h"
#include "app/ToolbarItemTable.h"
#include "kit/ui/Window.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/ViewController3D.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include <array>

namespace {

// There are no item2 or item3 rows: those actions are reached only from the Rendering menu. Each
// identifier here must match the default and allowed lists.
const std::array<ToolbarItemEntry<WindowController3D>, 3> kToolbarItems3D{{
    {"item1", "rotation Z", "camera", "Show z-rotation slider", "z-rotation.png", &WindowController3D::item1Action},
    {"item4", "intercept", "intercept", "Show cept slider", "intercept.png", &WindowController3D::item4Action},
    {"item5", "EDITOR", "CLUT", "Show CLUT EDITOR", "CLUTeditor.png", &WindowController3D::item5Action},
}};

// The Rendering menu's choices: the clutmode each sets, and the action that sets it.
struct RenderingChoice {
    const char* title;
    const char* objectName;
    int clutmode;
    void (WindowController3D::*action)();
};
// The aboutToShow handler finds each action again by its objectName, so names must be unique
// within the menu; clutmode is compared with the state's clutmode to set the check.
const std::array<RenderingChoice, 2> kRenderingChoices{{
    {"&Colour (transfer function)", "item2Action", 0, &WindowController3D::item2Action},
    {"&Greyscale (window)", "item3Action", 1, &WindowController3D::item3Action},
}};

// How samples along a ray make a pixel, with the keys that choose it.
struct BlendChoice {
    const char* title;
    const char* objectName;
    const char* shortcut;
    VolumeViewingState::BlendMode mode;
};
// Unlike the rendering choices, these rows carry a mode that is passed straight to setBlendMode
// rather than a member action.
const std::array<BlendChoice, 3> kBlendChoices{{
    {"Com&positing", "blendComposite", "Ctrl+Shift+C", VolumeViewingState::BlendMode::Composite},
    {"&Maximum Intensity (MIP)", "blendMaximum", "Ctrl+Shift+M", VolumeViewingState::BlendMode::Maximum},
    {"M&inimum Intensity (MinIP)", "blendMinimum", "Ctrl+Shift+I", VolumeViewingState::BlendMode::Minimum},
}};

// The standard views, each with the key of the side the eye is on.
struct ViewChoice {
    const char* title;
    const char* objectName;
    Qt::Key key;
    StandardView view;
};
// Each shortcut is a single letter with no modifier, so by Qt's default shortcut context it fires
// on a plain key press while the window is active.
const std::array<ViewChoice, 6> kViewChoices{{
    {"&Anterior", "viewAnterior", Qt::Key_A, StandardView::Anterior},
    {"&Posterior", "viewPosterior", Qt::Key_P, StandardView::Posterior},
    {"&Left", "viewLeft", Qt::Key_L, StandardView::Left},
    {"&Right", "viewRight", Qt::Key_R, StandardView::Right},
    {"&Superior", "viewSuperior", Qt::Key_S, StandardView::Superior},
    {"&Inferior", "viewInferior", Qt::Key_I, StandardView::Inferior},
}};

}  // namespace

void WindowController3D::windowDidLoad() {
    kit::WindowController::windowDidLoad();
    kit::Window* w = window();
    w->setBackgroundColor(QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.9f));
    w->setWindowTitle(QStringLiteral("QX viewer 3D"));
    w->resize(800, 700);
    // The cast yields null when the content is not a ViewController3D, and the QPointer also
    // becomes null once the view controller is destroyed; this is why every handler tests it.
    _vc = qobject_cast<ViewController3D*>(contentViewController());
    addCustomisableToolbar(*w, toolbarIdentifier, *this);
    addRenderingMenu(*w->menuBar());
    addPresetsMenu(*w->menuBar(), _vc);
}

ViewController3D* WindowController3D::vc() const { return _vc; }

void WindowController3D::addRenderingMenu(QMenuBar& menuBar) {
    auto* menu = new QMenu(QStringLiteral("&Rendering"), &menuBar);
    // Between the application's Edit and Window menus.
    insertBeforeWindowMenu(menuBar, *menu);
    // A QActionGroup is exclusive by default, so at most one rendering choice is checked.
    auto* choices = new QActionGroup(menu);
    for (const RenderingChoice& c : kRenderingChoices) {
        QAction* action = menu->addAction(QString::fromLatin1(c.title));
        action->setObjectName(QString::fromLatin1(c.objectName));
        action->setCheckable(true);
        choices->addAction(action);
        // The member pointer is called on this, so the menu runs item2Action or item3Action
        // exactly as any other caller would, trace included.
        connect(action, &QAction::triggered, this, [this, method = c.action] { (this->*method)(); });
    }
    menu->addSeparator();
    // A separate group keeps blend choices exclusive among themselves without clearing the
    // rendering check.
    auto* blends = new QActionGroup(menu);
    for (const BlendChoice& c : kBlendChoices) {
        QAction* action = menu->addAction(QString::fromLatin1(c.title));
        action->setObjectName(QString::fromLatin1(c.objectName));
        action->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        action->setCheckable(true);
        blends->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode = c.mode] { setBlendMode(mode); });
    }
    QAction* shading = menu->addAction(QStringLiteral("&Shading"));
    shading->setObjectName(QStringLiteral("shading"));
    shading->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    shading->setCheckable(true);
    // Shading is outside any group; triggered passes the new check state straight to the renderer.
    connect(shading, &QAction::triggered, this, [this](bool on) {
        if (_vc && _vc->renderer())
            _vc->renderer()->state().setShading(on);
    });
    // Views are plain actions that apply a standard view once and leave no check to restore.
    QMenu* views = menu->addMenu(QStringLiteral("&View From"));
    for (const ViewChoice& c : kViewChoices) {
        QAction* action = views->addAction(QString::fromLatin1(c.title));
        action->setObjectName(QString::fromLatin1(c.objectName));
        action->setShortcut(QKeySequence(c.key));
        connect(action, &QAction::triggered, this, [this, view = c.view] {
            if (_vc && _vc->renderer())
                _vc->renderer()->state().showStandardView(view);
        });
    }
    menu->addSeparator();
    QAction* marker = menu->addAction(QStringLiteral("Show Crosshair Point"));
    marker->setObjectName(QStringLiteral("crosshairPoint"));
    marker->setCheckable(true);
    // The check is read back from the static ViewController3D::pointMarkerShown(), not from this
    // window's content.
    connect(marker, &QAction::toggled, this, [this](bool shown) {
        if (_vc)
            _vc->setPointMarkerShown(shown);
    });
    // The checks follow the renderer and the setting whatever changed them.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, marker, shading] {
        // Without a view controller or renderer, the mode is -1, which matches neither choice, so
        // both rendering checks clear.
        const std::int64_t mode = _vc && _vc->renderer() ? _vc->renderer()->state().clutmode() : -1;
        for (const RenderingChoice& c : kRenderingChoices)
            menu->findChild<QAction*>(QString::fromLatin1(c.objectName))->setChecked(mode == c.clutmode);
        // Without a renderer, the blend checks keep whatever state they last had.
        if (_vc && _vc->renderer())
            for (const BlendChoice& c : kBlendChoices)
                menu->findChild<QAction*>(QString::fromLatin1(c.objectName))
                    ->setChecked(_vc->renderer()->state().blendMode() == c.mode);
        shading->setChecked(_vc && _vc->renderer() && _vc->renderer()->state().shading());
        // toggled also fires on setChecked, so the blocker stops this resync from calling
        // setPointMarkerShown with the value it just read.
        const QSignalBlocker quiet(marker);
        marker->setChecked(ViewController3D::pointMarkerShown());
    });
}

void WindowController3D::windowWillClose() { setWindow(nullptr); }

kit::ToolbarItem WindowController3D::toolbarItemForItemIdentifier(kit::Toolbar&, const QString& identifier, bool) {
    return toolbarItemFromTable<WindowController3D>(*this, kToolbarItems3D, identifier);
}

QStringList WindowController3D::toolbarDefaultItemIdentifiers(kit::Toolbar&) {
    // The default layout puts spaces between item1, item5 and item4, in that order, and ends with
    // a flexible space.
    return {kit::Toolbar::spaceItemIdentifier,  QStringLiteral("item1"), kit::Toolbar::spaceItemIdentifier,
            QStringLiteral("item5"),            kit::Toolbar::spaceItemIdentifier, QStringLiteral("item4"),
            kit::Toolbar::flexibleSpaceItemIdentifier};
}

QStringList WindowController3D::toolbarAllowedItemIdentifiers(kit::Toolbar&) {
    return {kit::Toolbar::flexibleSpaceItemIdentifier, kit::Toolbar::spaceItemIdentifier, QStringLiteral("item1"),
            QStringLiteral("item4"), QStringLiteral("item5")};
}

void WindowController3D::item1Action() {
    traceToolbarAction("item1Action");
    if (_vc)
        _vc->showZrotSlider();
}

void WindowController3D::item2Action() {
    traceToolbarAction("item2Action");
    setClutmode(0);
}

void WindowController3D::item3Action() {
    traceToolbarAction("item3Action");
    setClutmode(1);
}

// Without a view controller and renderer, the setter does nothing and reports nothing.
void WindowController3D::setClutmode(int mode) {
    if (_vc && _vc->renderer())
        _vc->renderer()->state().setClutmode(mode);
}

void WindowController3D::setBlendMode(VolumeViewingState::BlendMode mode) {
    if (_vc && _vc->renderer())
        _vc->renderer()->state().setBlendMode(mode);
}

void WindowController3D::item4Action() {
    traceToolbarAction("item4Action");
    if (_vc)
        _vc->showInterceptSlider();
}

void WindowController3D::item5Action() {
    traceToolbarAction("item5Action");
    if (!_vc)
        return;
    // The toggle asks the view whether the editor pane is hidden now instead of tracking that
    // state here.
    if (_vc->isCLUTViewHidden())
        _vc->showCLUT();
    else
        _vc->hideCLUT();
}
