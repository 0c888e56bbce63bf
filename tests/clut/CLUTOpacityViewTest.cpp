#include "EditorFixture.h"
#include "SyntheticEvent.h"

#include "clut/editor/CursorLabel.h"
#include "kit/ui/Alert.h"
#include "kit/ui/WidgetResponderChain.h"
#include "PresetCurves.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <string>

using HotSpot = CLUTSideBar::HotSpot;

namespace {


// The 3D window's controller as far as the editor sees it: the next link of its chain.
struct Host : QWidget, kit::Responder {
    std::vector<std::string> received;
    bool tryToPerform(std::string_view selector, QObject*) override {
        if (selector != "hideCLUT")
            return false;
        received.emplace_back(selector);
        return true;
    }
};

}  // namespace

struct ViewFixture : EditorFixture {
    void click(QPointF at) {
        view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, at));
        view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, at));
    }
    void hover(QPointF at) { view.dispatch(syntheticEvent(kit::Event::Type::MouseMoved, at)); }
    void makeActive() {
        view.window()->show();
        QApplication::setActiveWindow(view.window());
        ASSERT_TRUE(view.isActiveWindow());
    }
};

TEST_F(ViewFixture, TheHandOverSendsTheColourCurvesAndLeavesNothingToUndo) {
    EXPECT_EQ(curve(0), kBluePreset);
    EXPECT_EQ(renderer.slotIndexes(), (std::vector<qint32>{0, 1, 2}));
    EXPECT_TRUE(view.acceptsMouseMovedEvents());
    EXPECT_FALSE(kit::canSendAction("undo:", &view)) << "the editor answers, with nothing to undo";
    EXPECT_TRUE(kit::sendAction("undo:", nullptr, &view));
    EXPECT_EQ(view.model().curves().count(), 3);
}

TEST_F(ViewFixture, TheEditMenuUndoesAndRedoesAWholeDrag) {
    const QPointF start = viewOf(kBluePreset[1]);
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, start));
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDragged, start + QPointF(10, 10), 10, -10));
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDragged, start + QPointF(30, 20), 20, -10));
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, start + QPointF(30, 20)));
    const CurvePoints dragged = curve(0);
    ASSERT_EQ(dragged[1], QPointF(160, (start.y() + 20) / 200));

    EXPECT_TRUE(kit::canSendAction("undo:", &view));
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, start));
    EXPECT_FALSE(kit::canSendAction("undo:", &view)) << "not in the middle of a gesture";
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, start));
    EXPECT_TRUE(kit::canSendAction("undo:", &view));
    renderer.exports.clear();
    ASSERT_TRUE(kit::sendAction("undo:", nullptr, &view));
    EXPECT_EQ(curve(0), kBluePreset);
    EXPECT_EQ(renderer.exports.back().points, kBluePreset) << "the renderer follows";
    EXPECT_FALSE(kit::canSendAction("undo:", &view));
    ASSERT_TRUE(kit::canSendAction("redo:", &view));
    kit::sendAction("redo:", nullptr, &view);
    EXPECT_EQ(curve(0), dragged);
}

TEST_F(ViewFixture, QtMouseEventsDragAPointWithOptionStretching) {
    makeActive();
    const QPointF first = viewOf(kBluePreset[0]);
    const QPoint press(int(first.x()), int(kHeight - first.y()));
    QTest::mousePress(&view, Qt::LeftButton, Qt::AltModifier, press);
    QMouseEvent move(QEvent::MouseMove, QPointF(press - QPoint(20, 0)), view.mapToGlobal(QPointF(press - QPoint(20, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::AltModifier, press - QPoint(20, 0));
    EXPECT_EQ(curve(0)[0].x(), 30);
    EXPECT_EQ(curve(0)[3].x(), 532) << "the far end stays";
}

TEST_F(ViewFixture, TheContextualMenuAddsACurveAsOneStep) {
    QMenu* menu = view.menuForEvent(syntheticEvent(kit::Event::Type::RightMouseDown, {300, 100}));
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions()[0]->text(), "New Curve");
    menu->actions()[0]->trigger();
    ASSERT_EQ(view.model().curves().count(), 4);
    EXPECT_EQ(view.model().curves().pointColors()[0].first(), QColor::fromRgbF(0, 0, 0));
    kit::sendAction("undo:", nullptr, &view);
    EXPECT_EQ(view.model().curves().count(), 3);
}

// A new curve ("+") drives no channel; the menu gives the selected curve one, the renderer
// gets it at once, and one undo takes it back.
TEST_F(ViewFixture, TheMenuMakesANewCurveDriveAChannel) {
    QMenu* menu = view.menuForEvent(syntheticEvent(kit::Event::Type::RightMouseDown, {300, 100}));
    ASSERT_NE(menu, nullptr);
    menu->actions()[0]->trigger();  // New Curve, in front, selected
    ASSERT_EQ(view.model().curves().count(), 4);
    const CurvePoints added = view.model().curves().curves()[0];
    renderer.exports.clear();
    QAction* green = menu->findChild<QAction*>("driveGreen");
    ASSERT_NE(green, nullptr);
    green->trigger();
    for (const QColor& c : view.model().curves().pointColors()[0])
        EXPECT_EQ(c, QColor::fromRgbF(0, 1, 0));
    ASSERT_FALSE(renderer.exports.empty());
    EXPECT_EQ(renderer.exports.back().index, 1) << "the green slot, sent last";
    EXPECT_EQ(renderer.exports.back().points, added.first(4));
    kit::sendAction("undo:", nullptr, &view);
    EXPECT_EQ(view.model().curves().pointColors()[0].first(), QColor::fromRgbF(0, 0, 0)) << "one step back";
}

// Drive Opacity makes the selected curve the opacity curve: the renderer gets it in the
// opacity slot and nothing else, the curve keeps its colours and is filled apart from the
// channel curves; Drive Red gives the opacity back to the channels (the renderer is told the
// opacity curve is gone), and undo makes it the opacity curve again.
TEST_F(ViewFixture, DriveOpacityMakesTheSelectedCurveTheOpacityCurve) {
    QMenu* menu = view.menuForEvent(syntheticEvent(kit::Event::Type::RightMouseDown, {300, 100}));
    ASSERT_NE(menu, nullptr);
    menu->actions()[0]->trigger();  // New Curve, in front, selected
    const CurveColors colours = view.model().curves().pointColors()[0];
    renderer.exports.clear();
    QAction* opacity = menu->findChild<QAction*>("driveOpacity");
    ASSERT_NE(opacity, nullptr);
    opacity->trigger();
    EXPECT_TRUE(view.model().curves().drivesOpacity(0));
    EXPECT_EQ(view.model().curves().pointColors()[0], colours);
    ASSERT_FALSE(renderer.exports.empty());
    EXPECT_EQ(renderer.exports.back().index, CLUTExport::kOpacitySlot) << "curve 0, sent last";
    EXPECT_EQ(std::count_if(renderer.exports.begin(), renderer.exports.end(),
                            [](const RecordingDelegate::Export& e) { return e.index == CLUTExport::kOpacitySlot; }),
              1);

    renderer.exports.clear();
    menu->findChild<QAction*>("driveRed")->trigger();
    EXPECT_FALSE(view.model().curves().drivesOpacity(0));
    ASSERT_FALSE(renderer.exports.empty());
    EXPECT_EQ(renderer.exports.front().index, CLUTExport::kOpacitySlot);
    EXPECT_TRUE(renderer.exports.front().points.isEmpty()) << "the opacity curve is gone";
    EXPECT_EQ(renderer.exports.back().index, 0) << "the red slot";
    kit::sendAction("undo:", nullptr, &view);
    EXPECT_TRUE(view.model().curves().drivesOpacity(0));
    EXPECT_EQ(view.model().curves().pointColors()[0], colours);
}

// The menu's help names the gestures, Shift among them: window managers that take Alt-drags
// leave the editor no other way to stretch a curve.
TEST_F(ViewFixture, TheEditingHelpNamesShiftBesideAlt) {
    QMenu* menu = view.menuForEvent(syntheticEvent(kit::Event::Type::RightMouseDown, {300, 100}));
    ASSERT_NE(menu, nullptr);
    QAction* help = menu->findChild<QAction*>("editingHelp");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), "Editing Help");
    QString shown;
    kit::Alert::setTestScript([&shown](const kit::Alert& alert) {
        shown = alert.messageText() + '\n' + alert.informativeText();
        return kit::Alert::FirstButtonReturn;
    });
    help->trigger();
    kit::Alert::setTestScript(nullptr);
    EXPECT_TRUE(shown.contains("Shift-drag")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Alt-drag")) << shown.toStdString();
}

TEST_F(ViewFixture, AddThenRemoveThroughTheSideBar) {
    makeActive();
    const QPointF add = view.sideBar().rectOf(HotSpot::Add).center();
    const QPointF remove = view.sideBar().rectOf(HotSpot::Remove).center();
    hover(add);
    click(add);
    ASSERT_EQ(view.model().curves().count(), 4);
    EXPECT_TRUE(view.model().selection().matches(view.model().controlPointForCurveAtIndex(0)))
        << "the new curve is selected";
    hover(remove);
    click(remove);
    EXPECT_EQ(view.model().curves().count(), 3);
    EXPECT_EQ(curve(0), kBluePreset);

    // The three colour curves stay.
    view.model().selectCurveAtIndex(0);
    hover(remove);
    click(remove);
    EXPECT_EQ(view.model().curves().count(), 3);
    kit::sendAction("undo:", nullptr, &view);
    EXPECT_EQ(view.model().curves().count(), 4) << "the removal was one step";
}

TEST_F(ViewFixture, CloseAsksTheControllerToHideTheEditor) {
    Host host;
    view.setParent(&host);
    host.resize(kWidth, kHeight);
    makeActive();
    const QPointF close = view.sideBar().rectOf(HotSpot::Close).center();
    hover(close);
    EXPECT_EQ(view.cursorLabel().text(), "Close");
    EXPECT_TRUE(view.cursorLabel().isVisible());
    click(close);
    EXPECT_EQ(host.received, std::vector<std::string>{"hideCLUT"});
    view.setParent(nullptr);
}

TEST_F(ViewFixture, HoverNeedsTheActiveWindowAndShowsTheValueBesideThePointer) {
    hover({300.5, 100});
    EXPECT_FALSE(view.cursorLabel().isVisible()) << "the window is not the one the user works in";
    makeActive();
    hover({300.5, 100});
    EXPECT_EQ(view.cursorLabel().text(), "x: 300");
    EXPECT_TRUE(view.cursorLabel().isVisible());
    EXPECT_EQ(view.model().mousePositionX(), 300.5f);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.cursorLabel().isVisible());
    EXPECT_EQ(view.model().mousePositionX(), -9999);
}

TEST_F(ViewFixture, SavedCurvesStartTheNextEditor) {
    makeActive();
    const QPointF start = viewOf(kBluePreset[2]);
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, start));
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDragged, start + QPointF(40, 0), 40, 0));
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, start + QPointF(40, 0)));
    const QPointF save = view.sideBar().rectOf(HotSpot::Save).center();
    hover(save);
    click(save);

    RecordingDelegate nextRenderer;
    CLUTOpacityView next(calls);
    next.resize(kWidth, kHeight);
    next.setDelegate(&nextRenderer);
    next.updateVolumeDataWithQXData(volume());
    EXPECT_EQ(next.curves2(), view.curves2());
    EXPECT_EQ(next.curves2()[0][2].x(), 272);
    EXPECT_EQ(nextRenderer.exports.back().points, next.curves2()[0]) << "they reach the renderer at once";
    EXPECT_FALSE(next.model().canUndo());
}
