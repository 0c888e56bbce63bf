/*
 * Exercises the opacity-curve editor view end to end through the fixture's view, its recording
 * renderer and its helpers for curves and view positions. Input arrives as synthetic kit events
 * passed to dispatch, or as real Qt mouse and key events. Results are read from the model's
 * curves, selection and undo state, from the cursor label, from drawn pictures and from the
 * renderer's exports. Undo and redo go through kit::sendAction and kit::canSendAction, as the Edit
 * menu would. Tests that check the label or send Qt input call makeActive first, because the label
 * stays hidden while the view's window is inactive.
 */
#include "EditorFixture.h"
#include "SyntheticEvent.h"

#include "clut/editor/CursorLabel.h"
#include "kit/core/UserDefaults.h"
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
    // Each selector this host accepted, in order, so a test can see that hideCLUT arrived exactly
    // once.
    std::vector<std::string> received;
    // Takes only "hideCLUT" and returns true for it; every other selector returns false and is not
    // recorded.
    bool tryToPerform(std::string_view selector, QObject*) override {
        if (selector != "hideCLUT")
            return false;
        received.emplace_back(selector);
        return true;
    }
};

}  // namespace

// Adds gesture helpers on top of EditorFixture; all of them go through the view's own dispatch
// rather than Qt's event loop.
struct ViewFixture : EditorFixture {
    // A press and release at one point with no drag between them, which the view sees as a plain
    // click.
    void click(QPointF at) {
        view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, at));
        view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, at));
    }
    void hover(QPointF at) { view.dispatch(syntheticEvent(kit::Event::Type::MouseMoved, at)); }
    // ASSERT_TRUE in a void helper only leaves the helper on failure, so the calling test goes on
    // after a failed activation.
    void makeActive() {
        view.window()->show();
        QApplication::setActiveWindow(view.window());
        ASSERT_TRUE(view.isActiveWindow());
    }
};

// Right after setup, curve 0 holds the blue preset and the renderer has received slots 0, 1 and 2.
TEST_F(ViewFixture, TheHandOverSendsTheColourCurvesAndLeavesNothingToUndo) {
    EXPECT_EQ(curve(0), kBluePreset);
    EXPECT_EQ(renderer.slotIndexes(), (std::vector<qint32>{0, 1, 2}));
    EXPECT_TRUE(view.acceptsMouseMovedEvents());
    EXPECT_FALSE(kit::canSendAction("undo:", &view)) << "the editor answers, with nothing to undo";
    // undo: is still handled and returns true, but with an empty history the curve count stays 3.
    EXPECT_TRUE(kit::sendAction("undo:", nullptr, &view));
    EXPECT_EQ(view.model().curves().count(), 3);
}

TEST_F(ViewFixture, TheEditMenuUndoesAndRedoesAWholeDrag) {
    const QPointF start = viewOf(kBluePreset[1]);
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, start));
    // The last two arguments are the step since the previous event, with y given opposite to the
    // location's y: from (10,10) to (30,20) the step is (20,-10).
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDragged, start + QPointF(10, 10), 10, -10));
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDragged, start + QPointF(30, 20), 20, -10));
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, start + QPointF(30, 20)));
    const CurvePoints dragged = curve(0);
    // One view unit is one value unit in x and 1/200 of opacity in y: preset point (130, 0.371)
    // moved by (30, 20) becomes (160, (74.2 + 20) / 200) = (160, 0.471).
    ASSERT_EQ(dragged[1], QPointF(160, (start.y() + 20 - kBottom) / 200));

    EXPECT_TRUE(kit::canSendAction("undo:", &view));
    // A press with no release yet opens a gesture, and undo is refused until the matching release.
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, start));
    EXPECT_FALSE(kit::canSendAction("undo:", &view)) << "not in the middle of a gesture";
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, start));
    EXPECT_TRUE(kit::canSendAction("undo:", &view));
    // Cleared so that back() can only be the export the undo triggers.
    renderer.exports.clear();
    ASSERT_TRUE(kit::sendAction("undo:", nullptr, &view));
    EXPECT_EQ(curve(0), kBluePreset);
    EXPECT_EQ(renderer.exports.back().points, kBluePreset) << "the renderer follows";
    // The single drag was one undo step; after undoing it only redo remains.
    EXPECT_FALSE(kit::canSendAction("undo:", &view));
    ASSERT_TRUE(kit::canSendAction("redo:", &view));
    kit::sendAction("redo:", nullptr, &view);
    EXPECT_EQ(curve(0), dragged);
}

TEST_F(ViewFixture, QtMouseEventsDragAPointWithOptionStretching) {
    makeActive();
    const QPointF first = viewOf(kBluePreset[0]);
    // Qt widget coordinates grow downward, so the view's y is flipped against kHeight to get the
    // press point.
    const QPoint press(int(first.x()), int(kHeight - first.y()));
    QTest::mousePress(&view, Qt::LeftButton, Qt::AltModifier, press);
    // Built by hand so that the move carries the held left button and the Alt modifier.
    QMouseEvent move(QEvent::MouseMove, QPointF(press - QPoint(20, 0)), view.mapToGlobal(QPointF(press - QPoint(20, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::AltModifier, press - QPoint(20, 0));
    // Alt stretches the curve: the first point moves 20 left to x 30, while the last point keeps x
    // 532.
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
    // The new curve goes in at index 0 and its points are black, the colour of a curve that drives
    // no channel.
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
    // Copied before Drive Green, to compare against what the renderer receives.
    const CurvePoints added = view.model().curves().curves()[0];
    renderer.exports.clear();
    // Menu actions are looked up by objectName, not by their position in the menu.
    QAction* green = menu->findChild<QAction*>("driveGreen");
    ASSERT_NE(green, nullptr);
    green->trigger();
    for (const QColor& c : view.model().curves().pointColors()[0])
        EXPECT_EQ(c, QColor::fromRgbF(0, 1, 0));
    ASSERT_FALSE(renderer.exports.empty());
    EXPECT_EQ(renderer.exports.back().index, 1) << "the green slot, sent last";
    // The export's points are compared with the first four points of the added curve.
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
    // Exactly one export went to the opacity slot, so the renderer is not sent the curve twice.
    EXPECT_EQ(std::count_if(renderer.exports.begin(), renderer.exports.end(),
                            [](const RecordingDelegate::Export& e) { return e.index == CLUTExport::kOpacitySlot; }),
              1);

    renderer.exports.clear();
    menu->findChild<QAction*>("driveRed")->trigger();
    EXPECT_FALSE(view.model().curves().drivesOpacity(0));
    ASSERT_FALSE(renderer.exports.empty());
    // The opacity slot is cleared with an empty point list before the red slot receives the curve.
    EXPECT_EQ(renderer.exports.front().index, CLUTExport::kOpacitySlot);
    EXPECT_TRUE(renderer.exports.front().points.isEmpty()) << "the opacity curve is gone";
    EXPECT_EQ(renderer.exports.back().index, 0) << "the red slot";
    // One undo reverses both the channel change and the clearing of the opacity slot.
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
    // Replaces the modal alert: the script records the shown text and answers with the first
    // button, so no dialog waits for input.
    kit::Alert::setTestScript([&shown](const kit::Alert& alert) {
        shown = alert.messageText() + '\n' + alert.informativeText();
        return kit::Alert::FirstButtonReturn;
    });
    help->trigger();
    // Reset so that no later test meets this script.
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
    // The new curve sits at index 0, and its control point is the selection.
    EXPECT_TRUE(view.model().selection().matches(view.model().controlPointForCurveAtIndex(0)))
        << "the new curve is selected";
    hover(remove);
    click(remove);
    // Remove deletes the selected, added curve, and curve 0 is the blue preset again.
    EXPECT_EQ(view.model().curves().count(), 3);
    EXPECT_EQ(curve(0), kBluePreset);

    // The three colour curves stay.
    view.model().selectCurveAtIndex(0);
    hover(remove);
    click(remove);
    EXPECT_EQ(view.model().curves().count(), 3);
    // The undo reaches back past the refused removal to the earlier one, bringing the added curve
    // back in a single step.
    kit::sendAction("undo:", nullptr, &view);
    EXPECT_EQ(view.model().curves().count(), 4) << "the removal was one step";
}

TEST_F(ViewFixture, CloseAsksTheControllerToHideTheEditor) {
    Host host;
    // Parenting the view to the host makes the host the next link the close action reaches.
    view.setParent(&host);
    host.resize(kWidth, kHeight);
    makeActive();
    const QPointF close = view.sideBar().rectOf(HotSpot::Close).center();
    hover(close);
    // Hovering a side-bar hot spot shows its name in the cursor label.
    EXPECT_EQ(view.cursorLabel().text(), "Close");
    EXPECT_TRUE(view.cursorLabel().isVisible());
    click(close);
    EXPECT_EQ(host.received, std::vector<std::string>{"hideCLUT"});
    // Detached before the stack-allocated host is destroyed, since a QWidget deletes its children
    // and the view belongs to the fixture.
    view.setParent(nullptr);
}

TEST_F(ViewFixture, HoverNeedsTheActiveWindowAndShowsTheValueAndOpacityBesideThePointer) {
    // x is kLeft plus the value and y is kBottom plus 200 times the opacity, so this is value
    // 300.5 at opacity 100 / 200 = 0.5.
    const QPointF place(kLeft + 300.5, kBottom + 100);
    hover(place);
    EXPECT_FALSE(view.cursorLabel().isVisible()) << "the window is not the one the user works in";
    makeActive();
    hover(place);
    // The label shows x as 300 while the model keeps the full 300.5.
    EXPECT_EQ(view.cursorLabel().text(), "x: 300\nopacity: 0.500");
    EXPECT_TRUE(view.cursorLabel().isVisible());
    EXPECT_EQ(view.model().mousePositionX(), 300.5f);
    view.setValueUnit("HU");
    // 250 units up is 1.25 in opacity, above the plot, and the label caps it at 1.000; the unit
    // set just before is appended to x.
    hover(place + QPointF(0, 150));
    EXPECT_EQ(view.cursorLabel().text(), "x: 300 HU\nopacity: 1.000") << "above the plot, the opacity kept at 1";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.cursorLabel().isVisible());
    // Leaving the view hides the label and resets the pointer position to -9999.
    EXPECT_EQ(view.model().mousePositionX(), -9999);
}

// While a point is dragged the label follows it with the point's own value and opacity.
TEST_F(ViewFixture, TheLabelShowsTheDraggedPoint) {
    makeActive();
    const QPointF start = viewOf(kBluePreset[1]);
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, start));
    // The label takes the grabbed point's own position, preset point (130, 0.371), not the raw
    // pointer position.
    EXPECT_EQ(view.cursorLabel().text(), "x: 130\nopacity: 0.371");
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDragged, start + QPointF(20, 40), 20, -40));
    // Dragging by (20, 40) gives 130 + 20 = 150 and 0.371 + 40 / 200 = 0.571.
    EXPECT_EQ(view.cursorLabel().text(), "x: 150\nopacity: 0.571");
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, start + QPointF(20, 40)));
    EXPECT_TRUE(view.cursorLabel().isVisible()) << "released over the editor";
}

// The label goes when the window stops being the active one, stays away while the pointer
// moves over an inactive window, and goes when a drag is released beyond the editor.
TEST_F(ViewFixture, NoLabelStaysBehind) {
    makeActive();
    hover({kLeft + 300, kBottom + 100});
    ASSERT_TRUE(view.cursorLabel().isVisible());
    QWidget other;
    other.show();
    // Activating another window is enough to hide the label, with no mouse event sent.
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(view.isActiveWindow());
    EXPECT_FALSE(view.cursorLabel().isVisible()) << "another window became active";
    hover({kLeft + 310, kBottom + 100});
    EXPECT_FALSE(view.cursorLabel().isVisible()) << "hovering an inactive window";

    makeActive();
    const QPointF start = viewOf(kBluePreset[1]);
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, start));
    // 400 units up is 2.0 in opacity, well past the top of the editor; the label stays while the
    // drag lasts.
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDragged, start + QPointF(0, 400), 0, -400));
    ASSERT_TRUE(view.cursorLabel().isVisible());
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, start + QPointF(0, 400)));
    EXPECT_FALSE(view.cursorLabel().isVisible()) << "released above the editor";
}

// Points at both ends of the axis and at opacities 0 and 0.999 lie clear of the side bar and
// of every edge: their rings are drawn whole and a click on them grabs them.
TEST_F(ViewFixture, PointsAtTheEdgesAreDrawnWholeAndCanBeGrabbed) {
    // Both curves are put at value 0 and 600 and at opacities 0 and 0.999, which covers every edge
    // the rings could cross.
    view.model().curves().replacePointsOfCurveAtIndex(0, {{0, 0}, {200, 0.999}, {400, 0}, {600, 0.999}});
    view.model().curves().replacePointsOfCurveAtIndex(1, {{0, 0.999}, {200, 0}, {400, 0.999}, {600, 0}});
    view.model().unselectPoints();
    const QImage image = picture();
    // Six units left of the leftmost point must still lie right of the side bar, so that ring is
    // not hidden under it.
    EXPECT_GT(viewOf({0, 0}).x() - 6, view.sideBar().sideBarRect().right()) << "the side bar covers the axis start";
    struct Case {
        qint32 curve;
        qint32 point;
    };
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{0, 2}, Case{0, 3}, Case{1, 0}, Case{1, 1}, Case{1, 3}}) {
        const QPointF point = curve(c.curve)[c.point];
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " point " << point.x() << ", " << point.y());
        const QPointF centre = viewOf(point);
        // Samples the ring 5.5 units from the centre in each of the four directions, each of which
        // must stay inside the editor's bounds.
        for (const QPointF offset : {QPointF(-5.5, 0), QPointF(5.5, 0), QPointF(0, -5.5), QPointF(0, 5.5)}) {
            const QPointF edge = centre + offset;
            ASSERT_TRUE(QRectF(0, 0, kWidth, kHeight).contains(edge)) << "the ring leaves the editor";
            const QColor ring = at(image, edge);
            // The ring pixel must be bright, with blue close to red, to count as drawn.
            EXPECT_GT(ring.red(), 64) << "the ring at " << offset.x() << ", " << offset.y();
            EXPECT_NEAR(ring.blue(), ring.red(), 8);
        }
        // Clicking the centre must select this exact curve and point index.
        click(centre);
        EXPECT_EQ(view.model().selectedPointIndex(), (CLUTOpacityModel::PointIndex{c.curve, c.point}));
    }
}

// The logarithmic histogram is a toggle of the menu, kept for the next editor: the axis
// start's single voxel stands a quarter high in logarithmic counts and is flat as counted.
TEST_F(ViewFixture, TheLogarithmicHistogramIsAToggleKeptInTheSettings) {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    // Removed first so the test starts from the default, whatever an earlier run stored.
    defaults.removeObjectForKey(CLUTOpacityView::kLogarithmicHistogramKey);
    QMenu* menu = view.menuForEvent(syntheticEvent(kit::Event::Type::RightMouseDown, {300, 100}));
    ASSERT_NE(menu, nullptr);
    QAction* toggle = menu->findChild<QAction*>("logarithmicHistogram");
    ASSERT_NE(toggle, nullptr);
    // With no stored value the toggle starts checked.
    EXPECT_TRUE(toggle->isChecked()) << "logarithmic until the user says otherwise";
    // Value 1 at opacity 0.1, which is 20 units above the plot's bottom, inside the lone voxel's
    // bin.
    const QPointF lone = viewOf({1, 0.1});
    EXPECT_GT(at(picture(), lone).red(), 20) << "the lone voxel's bin, logarithmic";
    toggle->trigger();
    EXPECT_LT(at(picture(), lone).red(), 5) << "as counted, a thousandth of the peak";
    EXPECT_FALSE(defaults.objectForKey(CLUTOpacityView::kLogarithmicHistogramKey).toBool());

    // A fresh view reads the stored false into both its menu and its model's appearance.
    CLUTOpacityView next(calls);
    QMenu* nextMenu = next.menuForEvent(syntheticEvent(kit::Event::Type::RightMouseDown, {300, 100}));
    EXPECT_FALSE(nextMenu->findChild<QAction*>("logarithmicHistogram")->isChecked());
    EXPECT_FALSE(next.model().appearance().logarithmicHistogram);
    // Removed again so later tests see the default.
    defaults.removeObjectForKey(CLUTOpacityView::kLogarithmicHistogramKey);
}

// A double click on a point asks for its value and opacity; the answer is kept between the
// point's neighbours and within the opacities, one undo step; a cancel changes nothing.
TEST_F(ViewFixture, ADoubleClickEntersAPointExactly) {
    struct Case {
        const char* name;
        std::optional<QPointF> typed;
        QPointF expected;
    };
    const Case cases[] = {
        {"typed", QPointF(150, 0.25), QPointF(150, 0.25)},
        {"beyond the neighbours", QPointF(1000, 2), QPointF(222, 0.999)},
        {"cancelled", std::nullopt, kBluePreset[1]},
    };
    view.setValueUnit("HU");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QPointF> asked;
        QString unit;
        // Replaced for each case; it records the point and unit it was asked with and answers with
        // the case's typed value.
        view.setPointEntry([&](QPointF point, const QString& valueUnit) {
            asked = point;
            unit = valueUnit;
            return c.typed;
        });
        renderer.exports.clear();
        // The same press event is sent again later with clickCount 2, so the double click lands on
        // the same spot.
        kit::Event press = syntheticEvent(kit::Event::Type::LeftMouseDown, viewOf(kBluePreset[1]));
        view.dispatch(press);
        view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, press.locationInWindow));
        EXPECT_FALSE(asked) << "a single click asks nothing";
        press.clickCount = 2;
        view.dispatch(press);
        view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, press.locationInWindow));
        ASSERT_TRUE(asked);
        EXPECT_EQ(*asked, kBluePreset[1]);
        EXPECT_EQ(unit, "HU");
        EXPECT_EQ(curve(0)[1], c.expected);
        // For a cancel only the unchanged curve is checked; neither the exports nor undo are
        // looked at.
        if (!c.typed)
            continue;
        ASSERT_FALSE(renderer.exports.empty());
        EXPECT_EQ(renderer.exports.back().points[1], c.expected) << "the renderer has it";
        kit::sendAction("undo:", nullptr, &view);
        EXPECT_EQ(curve(0), kBluePreset) << "one step back";
    }
}

// Tab and Shift+Tab walk the points of every curve and round again, the arrows move the
// selected point (Shift ten times as far), Delete takes a middle point out (never an end):
// each key one undo step, each change sent to the renderer.
TEST_F(ViewFixture, TheKeyboardSelectsMovesAndDeletesPoints) {
    makeActive();
    // Focus is needed for QTest key clicks to reach the view.
    view.setFocus();
    const auto selected = [this] { return view.model().selectedPointIndex(); };
    using Index = CLUTOpacityModel::PointIndex;
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(selected(), (Index{0, 0}));
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(selected(), (Index{0, 1}));
    QTest::keyClick(&view, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (Index{0, 0}));
    QTest::keyClick(&view, Qt::Key_Tab, Qt::ShiftModifier);
    // Shift+Tab from the first point of the first curve wraps to point 3 of curve 2.
    EXPECT_EQ(selected(), (Index{2, 3})) << "round to the last point of the last curve";
    EXPECT_TRUE(view.hasFocus()) << "Tab stays in the editor";

    // From (2, 3) the first Tab wraps to (0, 0) and the second goes to (0, 1), the preset's second
    // point.
    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Tab);
    renderer.exports.clear();
    // A plain arrow moves 1 in value or 0.01 in opacity, and Shift moves ten times as far: 130
    // goes to 131, then 0.371 to 0.471, 131 to 121, and 0.471 to 0.461.
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(curve(0)[1], QPointF(131, 0.371));
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_NEAR(curve(0)[1].y(), 0.471, 1e-9);
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(curve(0)[1].x(), 121);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_NEAR(curve(0)[1].y(), 0.461, 1e-9);
    EXPECT_EQ(selected(), (Index{0, 1})) << "the selection follows the point";
    ASSERT_FALSE(renderer.exports.empty());
    EXPECT_EQ(renderer.exports.back().points, curve(0).first(4));
    // Each key press was its own undo step, so three undos leave only the Right-arrow move in
    // place.
    for (int step = 0; step < 3; ++step)
        kit::sendAction("undo:", nullptr, &view);
    EXPECT_EQ(curve(0)[1], QPointF(131, 0.371)) << "three keys, three steps";
    kit::sendAction("undo:", nullptr, &view);
    EXPECT_EQ(curve(0), kBluePreset);

    view.model().selectPointAtIndex({0, 1});
    // Deleting the middle point (0, 1) leaves the preset's points 0, 2 and 3.
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(curve(0), (CurvePoints{kBluePreset[0], kBluePreset[2], kBluePreset[3]}));
    QTest::keyClick(&view, Qt::Key_Tab);
    // According to the message, Tab now lands on an end point, and Delete leaves that point and
    // the three-point curve alone.
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(curve(0).size(), 3) << "an end and a three-point curve stay";
    // A single undo restores the preset, so the refused Delete added no step.
    kit::sendAction("undo:", nullptr, &view);
    EXPECT_EQ(curve(0), kBluePreset);
}

TEST_F(ViewFixture, SavedCurvesStartTheNextEditor) {
    makeActive();
    const QPointF start = viewOf(kBluePreset[2]);
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDown, start));
    // Point 2 is dragged 40 to the right, to x 272.
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseDragged, start + QPointF(40, 0), 40, 0));
    view.dispatch(syntheticEvent(kit::Event::Type::LeftMouseUp, start + QPointF(40, 0)));
    // Clicking Save stores the curves, which the view built next reads back.
    const QPointF save = view.sideBar().rectOf(HotSpot::Save).center();
    hover(save);
    click(save);

    // A separate renderer, so its exports can only come from the new view.
    RecordingDelegate nextRenderer;
    CLUTOpacityView next(calls);
    next.resize(kWidth, kHeight);
    next.setDelegate(&nextRenderer);
    // Once volume data arrives the new view holds the saved curves and sends them to its renderer.
    next.updateVolumeDataWithQXData(volume());
    EXPECT_EQ(next.curves2(), view.curves2());
    EXPECT_EQ(next.curves2()[0][2].x(), 272);
    EXPECT_EQ(nextRenderer.exports.back().points, next.curves2()[0]) << "they reach the renderer at once";
    // Curves loaded from the settings start the new view with an empty undo history.
    EXPECT_FALSE(next.model().canUndo());
}
