// The 3D viewer window's controller with its content on a recording GPU: the window's
// dress, the toolbar "ToolBar3D" with its tables, its items acting on the content and
// tracing to the debug log, its saved arrangement, and the Rendering menu's two modes.
#include "app/WindowController3D.h"

#include "LogCapture.h"
#include "ToolbarExpectations.h"
#include "clut/CLUTOpacityModel.h"
#include "clut/CurveFile.h"
#include "clut/CurveLibrary.h"
#include "clut/editor/CLUTOpacityView.h"
#include "kit/ui/Alert.h"
#include "kit/ui/OpenPanel.h"
#include "kit/ui/WidgetResponderChain.h"
#include "kit/core/UserDefaults.h"
#include "kit/ui/Window.h"
#include "kit/gpu/RecordingDevice.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/QXSplitView.h"
#include "viewer3d/ViewController3D.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The key of the 3D toolbar's saved arrangement, kept apart from the 2D window's key.
const QString kConfiguration3D = QStringLiteral("NSToolbar Configuration ToolBar3D");

std::shared_ptr<WindowController3D> makeController3D() {
    auto controller = std::make_shared<WindowController3D>();
    // The factory builds the content on a RecordingDevice, so the tests run without drawing on a
    // real GPU.
    controller->loadWindow([] { return std::make_unique<ViewController3D>(std::make_shared<gpu::RecordingDevice>()); });
    return controller;
}

kit::Toolbar* toolbarOf(const WindowController3D& controller) {
    return controller.window()->findChild<kit::Toolbar*>(QStringLiteral("ToolBar3D"));
}

// Like the 2D fixture, but it also reaches the content through content(), which dereferences vc()
// without a null check and so needs a loaded window.
struct WindowController3DFixture {
    WindowController3DFixture() { kit::UserDefaults::standard().removeObjectForKey(kConfiguration3D); }
    ~WindowController3DFixture() { delete controller->window(); }
    std::shared_ptr<WindowController3D> controller = makeController3D();
    ViewController3D& content() const { return *controller->vc(); }
};

}  // namespace

TEST(WindowController3DTest, TheWindowGetsItsBackgroundAndTheToolbarItsTables) {
    WindowController3DFixture f;
    WindowController3D& c = *f.controller;
    EXPECT_EQ(c.window()->palette().color(QPalette::Window), QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.9f));
    // The controller's vc() and the window's content view controller are the same object.
    EXPECT_EQ(c.vc(), c.window()->contentViewController());
    kit::Toolbar* toolbar = toolbarOf(c);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->autosavesConfiguration());
    EXPECT_TRUE(toolbar->allowsUserCustomization());
    // The default row separates item1, item5 and item4 with fixed spaces and ends in a flexible
    // space; only those three items appear in the allowed list.
    EXPECT_EQ(c.toolbarDefaultItemIdentifiers(*toolbar),
              QStringList({kSpace, "item1", kSpace, "item5", kSpace, "item4", kFlexible}));
    EXPECT_EQ(c.toolbarAllowedItemIdentifiers(*toolbar), QStringList({kFlexible, kSpace, "item1", "item4", "item5"}));
    EXPECT_EQ(toolbar->itemIdentifiers(), c.toolbarDefaultItemIdentifiers(*toolbar));

    const ExpectedToolbarItem items[] = {
        {"item1", "rotation Z", "camera", "Show z-rotation slider"},
        {"item4", "intercept", "intercept", "Show cept slider"},
        {"item5", "EDITOR", "CLUT", "Show CLUT EDITOR"},
    };
    expectToolbarItems(c, *toolbar, std::span<const ExpectedToolbarItem>(items));
    // item2, item3 and any unknown identifier get an empty item: no label, no image, no action.
    for (const char* other : {"item2", "item3", "other"}) {
        const kit::ToolbarItem item = c.toolbarItemForItemIdentifier(*toolbar, other, true);
        EXPECT_TRUE(item.label.isEmpty() && item.image.isNull() && !item.action) << other << " has no toolbar item";
    }
}

TEST(WindowController3DTest, TheItemsToggleTheContentAndTraceToTheDebugLog) {
    WindowController3DFixture f;
    kit::Toolbar* toolbar = toolbarOf(*f.controller);
    ViewController3D& content = f.content();
    // The view is given a size so the split view has room; with a height of 700, opening the
    // editor leaves its pane 200 minus the divider's thickness, for example 199 with a one-pixel
    // divider.
    content.view()->resize(400, 700);
    LogCapture log("qx.ui");

    testing::internal::CaptureStdout();
    itemAction(*toolbar, "item5")->trigger();
    EXPECT_FALSE(content.isCLUTViewHidden());
    EXPECT_EQ(content.splitview()->sizes().at(1), 200 - content.splitview()->dividerThickness());
    // A second press of item5 hides the editor again and shrinks its pane to 0, so item5 toggles.
    itemAction(*toolbar, "item5")->trigger();
    EXPECT_TRUE(content.isCLUTViewHidden());
    EXPECT_EQ(content.splitview()->sizes().at(1), 0);

    // item4 shows the z slider while the rotation slider stays hidden, item1 then shows the
    // rotation slider, and a second item4 hides only the z slider: each item toggles its own
    // slider.
    itemAction(*toolbar, "item4")->trigger();
    EXPECT_FALSE(content.zslider()->isHidden());
    EXPECT_TRUE(content.zrotslider()->isHidden());
    itemAction(*toolbar, "item1")->trigger();
    EXPECT_FALSE(content.zrotslider()->isHidden());
    itemAction(*toolbar, "item4")->trigger();
    EXPECT_TRUE(content.zslider()->isHidden());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing on standard output";
    // One trace per press, named after the action, in the order pressed, repeats included.
    EXPECT_EQ(log.messages(),
              QStringList({"item5Action", "item5Action", "item4Action", "item1Action", "item4Action"}));
}

// The editor's Close sends "hideCLUT" up the responder chain from the editor.
TEST(WindowController3DTest, TheEditorsCloseReachesItsController) {
    WindowController3DFixture f;
    ViewController3D& content = f.content();
    content.view()->resize(400, 700);
    // The editor is opened first, so that hiding it has an effect the test can see.
    content.showCLUT();
    // With a null target the action starts at the editor and climbs the responder chain; the call
    // returns true once something handled "hideCLUT".
    EXPECT_TRUE(kit::sendAction("hideCLUT", nullptr, content.clutopacityview()));
    EXPECT_TRUE(content.isCLUTViewHidden());
    EXPECT_EQ(content.splitview()->sizes().at(1), 0);
}

TEST(WindowController3DTest, TheRenderingMenuSwitchesTheColourMode) {
    WindowController3DFixture f;
    QMenuBar& bar = *f.controller->window()->menuBar();
    QMenu* rendering = nullptr;
    // The menu is found by its text, mnemonic ampersand included; if several menus matched, the
    // last would win.
    for (QAction* a : bar.actions())
        if (a->menu() && a->text() == "&Rendering")
            rendering = a->menu();
    ASSERT_NE(rendering, nullptr);
    // The two mode actions are found by object name among the menu's children, not by their
    // visible texts.
    QAction* colour = rendering->findChild<QAction*>("item2Action");
    QAction* grey = rendering->findChild<QAction*>("item3Action");
    ASSERT_TRUE(colour && grey);
    EXPECT_EQ(colour->text(), "&Colour (transfer function)");
    EXPECT_EQ(grey->text(), "&Greyscale (window)");
    EXPECT_TRUE(colour->isCheckable() && grey->isCheckable());

    VolumeViewingState& state = f.content().renderer()->state();
    // Emitting aboutToShow stands in for opening the menu, when the checks are refreshed from the
    // renderer's state; the pair reads colour first, then grey.
    const auto checks = [&] {
        Q_EMIT rendering->aboutToShow();
        return std::pair{colour->isChecked(), grey->isChecked()};
    };
    EXPECT_EQ(state.clutmode(), 0);
    EXPECT_EQ(checks(), std::pair(true, false));
    LogCapture log("qx.ui");
    grey->trigger();
    EXPECT_EQ(state.clutmode(), 1);
    EXPECT_EQ(checks(), std::pair(false, true));
    // The generation is kept so the test can show that choosing the mode already in force leaves
    // it unchanged.
    const std::uint64_t generation = state.transferFunctionGeneration();
    grey->trigger();
    EXPECT_EQ(state.transferFunctionGeneration(), generation) << "the same mode again changes nothing";
    colour->trigger();
    EXPECT_EQ(state.clutmode(), 0);
    EXPECT_EQ(checks(), std::pair(true, false));
    // The repeated grey press still writes a trace, even though it changes nothing.
    EXPECT_EQ(log.messages(), QStringList({"item3Action", "item3Action", "item2Action"}));

    // The check follows the renderer, whatever set its mode.
    state.setClutmode(1);
    // A mode set on the state directly, not through the menu, also shows in the checks on the next
    // aboutToShow.
    EXPECT_EQ(checks(), std::pair(false, true));
}

// Compositing, maximum and minimum intensity: one checked at a time, each with its keys, the
// check following the renderer; shading on and off; the standard views.
TEST(WindowController3DTest, TheRenderingMenuChoosesTheBlendModeShadingAndView) {
    using Blend = VolumeViewingState::BlendMode;
    WindowController3DFixture f;
    QMenu* rendering = nullptr;
    for (QAction* a : f.controller->window()->menuBar()->actions())
        if (a->menu() && a->text() == "&Rendering")
            rendering = a->menu();
    ASSERT_NE(rendering, nullptr);
    // Each row pairs an action's object name with its shortcut and the blend mode that triggering
    // it should set.
    struct Choice {
        const char* objectName;
        const char* keys;
        Blend mode;
    };
    // The order starts away from the initial Composite, so every trigger changes the mode, and the
    // loop ends back at Composite.
    const Choice choices[] = {{"blendMaximum", "Ctrl+Shift+M", Blend::Maximum},
                              {"blendMinimum", "Ctrl+Shift+I", Blend::Minimum},
                              {"blendComposite", "Ctrl+Shift+C", Blend::Composite}};
    VolumeViewingState& state = f.content().renderer()->state();
    EXPECT_EQ(state.blendMode(), Blend::Composite);
    for (const Choice& c : choices) {
        QAction* action = rendering->findChild<QAction*>(c.objectName);
        ASSERT_NE(action, nullptr) << c.objectName;
        EXPECT_EQ(action->shortcut(), QKeySequence(c.keys)) << c.objectName;
        action->trigger();
        EXPECT_EQ(state.blendMode(), c.mode) << c.objectName;
        Q_EMIT rendering->aboutToShow();
        // After each choice exactly one of the three actions is checked: the one whose mode
        // matches the state.
        for (const Choice& other : choices)
            EXPECT_EQ(rendering->findChild<QAction*>(other.objectName)->isChecked(), other.mode == c.mode)
                << c.objectName << " chosen, " << other.objectName;
    }
    state.setBlendMode(Blend::Minimum);
    Q_EMIT rendering->aboutToShow();
    EXPECT_TRUE(rendering->findChild<QAction*>("blendMinimum")->isChecked()) << "the check follows the renderer";

    QAction* shading = rendering->findChild<QAction*>("shading");
    ASSERT_NE(shading, nullptr);
    EXPECT_EQ(shading->shortcut(), QKeySequence("Ctrl+Shift+L"));
    EXPECT_FALSE(state.shading());
    // The shading action toggles: off, on, off again, starting from off.
    shading->trigger();
    EXPECT_TRUE(state.shading());
    shading->trigger();
    EXPECT_FALSE(state.shading());
    // Like the blend mode, the shading check follows the state once the menu is about to show.
    state.setShading(true);
    Q_EMIT rendering->aboutToShow();
    EXPECT_TRUE(shading->isChecked());

    // View From: each side by its key; the eye goes to that side.
    struct View {
        // eyeSide is the direction, from the centre, in which the camera should stand after the
        // view is chosen.
        const char* objectName;
        Qt::Key key;
        Float3 eyeSide;
    };
    const View views[] = {{"viewAnterior", Qt::Key_A, {0, -1, 0}}, {"viewPosterior", Qt::Key_P, {0, 1, 0}},
                          {"viewLeft", Qt::Key_L, {1, 0, 0}},      {"viewRight", Qt::Key_R, {-1, 0, 0}},
                          {"viewSuperior", Qt::Key_S, {0, 0, 1}},  {"viewInferior", Qt::Key_I, {0, 0, -1}}};
    for (const View& v : views) {
        QAction* action = rendering->findChild<QAction*>(v.objectName);
        ASSERT_NE(action, nullptr) << v.objectName;
        EXPECT_EQ(action->shortcut(), QKeySequence(v.key)) << v.objectName;
        // A rotation of 1 is set before each view, so that a yrot of 0 afterwards shows the view
        // resets the turn.
        state.setYrot(1);
        action->trigger();
        // update runs before the uniforms are read, so the camera position is read after the view
        // has been applied.
        state.update({});
        EXPECT_EQ(state.yrot(), 0) << v.objectName << ": the turn starts again";
        const Float4 eye = state.uniforms().cameraPosition;
        // The camera position is divided by its length so that only its direction is compared; an
        // eye at (0, -500, 0) gives (0, -1, 0), the anterior side, within 1e-5 per axis.
        const float d = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        EXPECT_NEAR(eye.x / d, v.eyeSide.x, 1e-5f) << v.objectName;
        EXPECT_NEAR(eye.y / d, v.eyeSide.y, 1e-5f) << v.objectName;
        EXPECT_NEAR(eye.z / d, v.eyeSide.z, 1e-5f) << v.objectName;
    }
}

// The Presets menu: the seven presets by name; choosing one replaces the editor's curves
// with the file's (its opacity curve among them) and lights the view, and one undo brings
// both back. Save Curves As writes the curves and the view's look into a file that is then
// listed beside the presets and opens to the same curves; a file that is not a curve file
// is refused in an alert that names it, and nothing changes.
TEST(WindowController3DTest, ThePresetsMenuAppliesPresetsAndTheUsersFiles) {
    // QStandardPaths test mode places the user folder in a test location; it is emptied before and
    // after so files from other runs don't appear in the menu.
    QStandardPaths::setTestModeEnabled(true);
    QDir(CurveLibrary::userFolder()).removeRecursively();
    WindowController3DFixture f;
    QMenu* presets = nullptr;
    for (QAction* a : f.controller->window()->menuBar()->actions())
        if (a->menu() && a->text() == "&Presets")
            presets = a->menu();
    ASSERT_NE(presets, nullptr);
    const QStringList titles{"Bone", "Skin", "Soft Tissue", "Muscle and Bone", "Lung", "Vessels", "MR"};
    // The titles are listed in the order of presetKeys(), and each action's object name is
    // "preset-" followed by its key.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QAction* action = presets->findChild<QAction*>("preset-" + CurveLibrary::presetKeys()[i]);
        ASSERT_NE(action, nullptr) << titles[i].toStdString();
        EXPECT_EQ(action->text(), titles[i]);
    }
    CLUTOpacityModel& editor = f.content().clutopacityview()->model();
    VolumeViewingState& state = f.content().renderer()->state();
    // The editor's curves are kept before any preset, so the undo below can be checked against
    // them.
    const QList<CurvePoints> before = editor.curves().curves();
    presets->findChild<QAction*>("preset-skin")->trigger();
    // read returns either the file or an error text; std::get throws if the preset could not be
    // read.
    const CurveFile skin = std::get<CurveFile>(CurveFile::read(CurveLibrary::presetPath("skin")));
    EXPECT_EQ(editor.curves().curves(), skin.curves.curves);
    // Applying the preset also makes the curve at index 3 drive opacity and turns shading on in
    // the view.
    EXPECT_TRUE(editor.curves().drivesOpacity(3));
    EXPECT_TRUE(state.shading());
    // A single undo restores both the curves and the shading.
    editor.undo();
    EXPECT_EQ(editor.curves().curves(), before);
    EXPECT_FALSE(state.shading());
    // Redo puts the skin curves back, so Save below writes them.
    editor.redo();

    // The temporary directory holds the foreign file and is removed when the test ends.
    QTemporaryDir dir;
    const QString saved = QDir(CurveLibrary::userFolder()).filePath("My Skin.json");
    // The script answers the panel in place of a user: it checks for a save panel opened at the
    // user folder and answers OK with the path.
    kit::OpenPanel::setTestScript([&saved](const kit::OpenPanel& panel) {
        EXPECT_TRUE(panel.saves());
        EXPECT_EQ(panel.directoryURL(), CurveLibrary::userFolder());
        return kit::OpenPanel::Answer{kit::OpenPanel::OK, saved};
    });
    presets->findChild<QAction*>("saveCurves")->trigger();
    const std::variant<CurveFile, QString> read = CurveFile::read(saved);
    ASSERT_TRUE(std::holds_alternative<CurveFile>(read)) << std::get<QString>(read).toStdString();
    EXPECT_EQ(std::get<CurveFile>(read).curves.curves, skin.curves.curves);
    // Along with the curves, the saved file records the view's look: shading on and the composite
    // blend.
    EXPECT_EQ(std::get<CurveFile>(read).shading, true);
    EXPECT_EQ(std::get<CurveFile>(read).blend, "composite");

    // Another preset is applied first, so that opening the saved file later visibly changes the
    // curves.
    presets->findChild<QAction*>("preset-bone")->trigger();
    // aboutToShow refreshes the menu, which then lists the saved file by its name without ".json".
    Q_EMIT presets->aboutToShow();
    QAction* mine = nullptr;
    for (QAction* a : presets->actions())
        if (a->text() == "My Skin")
            mine = a;
    ASSERT_NE(mine, nullptr) << "the user's file beside the presets";
    mine->trigger();
    EXPECT_EQ(editor.curves().curves(), skin.curves.curves);

    const QString foreign = dir.filePath("foreign.json");
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Valid JSON with a different "format" value, so the refusal comes from its content, not from
    // a parse error.
    file.write(R"({"format": "another-program", "curves": []})");
    file.close();
    kit::OpenPanel::setTestScript(
        [&foreign](const kit::OpenPanel&) { return kit::OpenPanel::Answer{kit::OpenPanel::OK, foreign}; });
    QString alerted;
    // The alert script keeps the message and the informative text joined by a newline, and answers
    // with the first button.
    kit::Alert::setTestScript([&alerted](const kit::Alert& alert) {
        alerted = alert.messageText() + '\n' + alert.informativeText();
        return kit::Alert::FirstButtonReturn;
    });
    presets->findChild<QAction*>("openCurves")->trigger();
    // Both scripts are cleared so they answer no panel or alert after this test.
    kit::Alert::setTestScript(nullptr);
    kit::OpenPanel::setTestScript(nullptr);
    EXPECT_TRUE(alerted.contains(foreign + " is not a curve file")) << alerted.toStdString();
    EXPECT_EQ(editor.curves().curves(), skin.curves.curves) << "nothing changed";
    QDir(CurveLibrary::userFolder()).removeRecursively();
}

TEST(WindowController3DTest, TheArrangementComesBackFromTheUserDefaults) {
    // item2 is stored among the identifiers but is not in the allowed list, so it is dropped when
    // the toolbar loads.
    kit::UserDefaults::standard().setObject(QStringList({"item5", kFlexible, "item1", "item2"}),
                                            kConfiguration3D + "/TB Item Identifiers");
    kit::UserDefaults::standard().setObject(2, kConfiguration3D + "/TB Display Mode");
    const auto controller = makeController3D();
    kit::Toolbar* toolbar = toolbarOf(*controller);
    EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({"item5", kFlexible, "item1"})) << "item2 is not allowed";
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // Inserting item4 at index 1 gives item5, item4, flexible, item1, which deleting the window
    // leaves saved for the next controller.
    toolbar->insertItemWithItemIdentifier("item4", 1);
    delete controller->window();
    EXPECT_EQ(kit::UserDefaults::standard().objectForKey(kConfiguration3D + "/TB Item Identifiers").toStringList(),
              QStringList({"item5", "item4", kFlexible, "item1"}));
    const auto next = makeController3D();
    EXPECT_EQ(toolbarOf(*next)->itemIdentifiers(), QStringList({"item5", "item4", kFlexible, "item1"}));
    delete next->window();
    kit::UserDefaults::standard().removeObjectForKey(kConfiguration3D);
}

TEST(WindowController3DTest, ClosingTheWindowLetsGoOfIt) {
    WindowController3DFixture f;
    // As in the 2D test, after windowWillClose the unique_ptr is the window's only deleter.
    const std::unique_ptr<kit::Window> window(f.controller->window());
    f.controller->windowWillClose();
    EXPECT_EQ(f.controller->window(), nullptr);
}
