// The 3D viewer's controller without a window or GPU: its view in its order (volume above,
// editor collapsed below), the editor pane of 200 points, the slider groups that each
// toggle flips, the slider mappings onto the renderer, and the first curve kept at the end.
#include "viewer3d/ViewController3D.h"

#include "../clut/VolumeFixture.h"
#include "clut/CLUTOpacityModel.h"
#include "clut/editor/CLUTOpacityView.h"
#include "kit/core/UserDefaults.h"
#include "kit/gpu/RecordingDevice.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/QXSplitView.h"

#include <QLabel>
#include <QSplitterHandle>

#include <map>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// Each test builds its own fixture, so no state carries between tests. Its device is handed to the
// controller, and the first test checks that the 3D view got the same pointer.
struct ViewController3DFixture {
    std::shared_ptr<gpu::RecordingDevice> device = std::make_shared<gpu::RecordingDevice>();
    ViewController3D controller{device};
    ViewController3DFixture() {
        // The controller stores the first curve under "curveR" when it disappears. Clearing it
        // here lets the first check of the disappearing test find nothing stored, whatever an
        // earlier test left behind.
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("curveR"));
        // The editor-pane tests rely on this 700-point height: the divider sits at 500 for the
        // 200-point pane, and half the window is 350.
        controller.view()->resize(400, 700);
    }
    VolumeViewingState& state() { return controller.renderer()->state(); }
    // The editor is the split's second widget, so a height of 0 means it is collapsed.
    int editorHeight() const { return controller.splitview()->sizes().at(1); }
    // Holds the upper and lower clipping slider of each axis, and leaves out the rotation slider,
    // which has its own toggle.
    std::vector<QSlider*> intercepts() const {
        const ViewController3D& c = controller;
        return {c.xslider(), c.xbtmslider(), c.yslider(), c.ybtmslider(), c.zslider(), c.zbtmslider()};
    }
    // The label that names `slider`.
    QLabel* labelOf(const QSlider* slider) const {
        // Matches on the label's buddy rather than its text. The nullptr return is what the first
        // test asserts against for each slider.
        for (QLabel* label : controller.qxmtkview()->findChildren<QLabel*>())
            if (label->buddy() == slider)
                return label;
        return nullptr;
    }
};

}  // namespace

TEST(ViewController3DTest, TheViewLoadsWithTheVolumeAboveAndTheEditorCollapsed) {
    ViewController3DFixture f;
    ViewController3D& c = f.controller;
    ASSERT_EQ(c.view(), c.splitview());
    ASSERT_EQ(c.splitview()->count(), 2);
    EXPECT_EQ(c.splitview()->widget(0), c.qxmtkview());
    EXPECT_EQ(c.splitview()->widget(1), c.clutopacityview());
    // Hidden is read from the split itself: the editor's size there is zero.
    EXPECT_TRUE(c.isCLUTViewHidden());
    EXPECT_EQ(f.editorHeight(), 0);

    ASSERT_NE(c.renderer(), nullptr);
    EXPECT_EQ(c.qxmtkview()->delegate(), c.renderer());
    EXPECT_EQ(c.clutopacityview()->delegate(), c.renderer());
    EXPECT_EQ(c.qxmtkview()->device(), f.device);

    EXPECT_FALSE(c.showIntercept());
    EXPECT_FALSE(c.showZrot());
    // Both toggles start off, so all seven sliders and their labels must begin hidden.
    for (QSlider* slider : {c.xslider(), c.xbtmslider(), c.yslider(), c.ybtmslider(), c.zslider(), c.zbtmslider(),
                            c.zrotslider()}) {
        ASSERT_NE(slider, nullptr);
        EXPECT_TRUE(slider->isHidden()) << slider->objectName().toStdString();
        ASSERT_NE(f.labelOf(slider), nullptr) << slider->objectName().toStdString();
        EXPECT_TRUE(f.labelOf(slider)->isHidden());
    }
}

// Each slider starts where the renderer's default stands and covers the useful range.
TEST(ViewController3DTest, TheSlidersStartAtTheRenderersDefaults) {
    ViewController3DFixture f;
    ViewController3D& c = f.controller;
    struct Range {
        QSlider* slider;
        int minimum, maximum, value;
    };
    // Upper sliders run 0 to 100 and start at 100, so nothing is clipped. Lower sliders run 0 to
    // 50 and start at 50, which the next test maps to a bound of 0. Rotation runs from -314 to 314
    // and starts at 0.
    const Range ranges[] = {
        {c.xslider(), 0, 100, 100}, {c.xbtmslider(), 0, 50, 50}, {c.yslider(), 0, 100, 100},
        {c.ybtmslider(), 0, 50, 50}, {c.zslider(), 0, 100, 100},  {c.zbtmslider(), 0, 50, 50},
        {c.zrotslider(), -314, 314, 0},
    };
    for (const Range& r : ranges) {
        const std::string name = r.slider->objectName().toStdString();
        EXPECT_EQ(r.slider->minimum(), r.minimum) << name;
        EXPECT_EQ(r.slider->maximum(), r.maximum) << name;
        EXPECT_EQ(r.slider->value(), r.value) << name;
    }
    // Runs each action with its own slider as sender, so the renderer takes the starting
    // positions. Upper 100 gives 1.0, lower 50 gives (50 - 50) / 100 = 0, and rotation 0 gives 0.
    for (auto [slider, action] : {std::pair{c.xslider(), &ViewController3D::xslideraction},
                                  std::pair{c.xbtmslider(), &ViewController3D::xbtmslideraction},
                                  std::pair{c.zrotslider(), &ViewController3D::zrotslideraction}})
        (c.*action)(slider);
    EXPECT_FLOAT_EQ(f.state().xcept(), 1.0f);
    EXPECT_FLOAT_EQ(f.state().xceptBtm(), 0.0f);
    EXPECT_FLOAT_EQ(f.state().zrot(), 0.0f);
}

TEST(ViewController3DTest, EachSliderSetsItsRendererPropertyByItsMapping) {
    using State = VolumeViewingState;
    // Each case names the slider's getter, the value to set, the state getter it drives, and the
    // float that getter should return.
    struct Case {
        QSlider* (ViewController3D::*slider)() const;
        int value;
        float (State::*property)() const;
        float expected;
    };
    // Upper sliders map v to v / 100, so 73 gives 0.73. Lower sliders map v to (50 - v) / 100, so
    // 20 gives 0.3 and 80 gives -0.3. Rotation maps v to v / 100, so 157 gives 1.57.
    const Case cases[] = {
        {&ViewController3D::xslider, 73, &State::xcept, 0.73f},
        {&ViewController3D::xbtmslider, 20, &State::xceptBtm, 0.3f},
        {&ViewController3D::xbtmslider, 80, &State::xceptBtm, -0.3f},  // no clamping here
        {&ViewController3D::yslider, 5, &State::ycept, 0.05f},
        {&ViewController3D::ybtmslider, 0, &State::yceptBtm, 0.5f},
        {&ViewController3D::zslider, 60, &State::zcept, 0.6f},
        {&ViewController3D::zbtmslider, 45, &State::zceptBtm, 0.05f},
        {&ViewController3D::zrotslider, 157, &State::zrot, 1.57f},
        {&ViewController3D::zrotslider, -314, &State::zrot, -3.14f},
    };
    for (const Case& k : cases) {
        // A fresh fixture per case stops an earlier case's bound from stopping this one's slider.
        ViewController3DFixture f;
        QSlider* slider = (f.controller.*k.slider)();
        const std::string name = slider->objectName().toStdString() + " at " + std::to_string(k.value);
        // The wide range keeps QSlider from clamping values such as 80 on a lower slider whose own
        // maximum is 50, so the mapping is tested alone.
        slider->setRange(-1000, 1000);
        // Calling update once first means that a true from the later update can only come from the
        // slider's move.
        f.state().update({});
        // A user's move reaches the renderer through the slider's action.
        slider->setValue(k.value);
        EXPECT_FLOAT_EQ((f.state().*k.property)(), k.expected) << name;
        EXPECT_TRUE(f.state().update({})) << name << ": the next frame shows it";
    }
}

// A clipping bound stops one voxel short of the other bound of its axis, whichever of the
// two moves, so that the volume never vanishes without a reason the user can see. The
// volume has 10, 20 and 4 voxels along x, y and z.
TEST(ViewController3DTest, TheClippingSlidersCannotCross) {
    using State = VolumeViewingState;
    // still is set first and moved second. upper and lower read the two state bounds of the moved
    // slider's axis.
    struct Case {
        const char* name;
        QSlider* (ViewController3D::*still)() const;
        int stillValue;
        QSlider* (ViewController3D::*moved)() const;
        int movedTo, stoppedAt;
        float (State::*upper)() const;
        float (State::*lower)() const;
        float upperBound, lowerBound;
    };
    // One voxel is 100 / 10 = 10 units on x, 5 on y and 25 on z. With x lower at 50, a bound of 0,
    // the upper slider stops at 10. With y lower at 20, a bound of 0.3, the upper slider stops at
    // 35. With z upper at 60, the lower slider stops at 15, a bound of (50 - 15) / 100 = 0.35.
    const Case cases[] = {
        {"x upper down to the floor", &ViewController3D::xbtmslider, 50, &ViewController3D::xslider, 0, 10,
         &State::xcept, &State::xceptBtm, 0.1f, 0},
        {"x lower up past the upper", &ViewController3D::xslider, 30, &ViewController3D::xbtmslider, 0, 30,
         &State::xcept, &State::xceptBtm, 0.3f, 0.2f},
        {"y upper stops over a raised lower", &ViewController3D::ybtmslider, 20, &ViewController3D::yslider, 10, 35,
         &State::ycept, &State::yceptBtm, 0.35f, 0.3f},
        {"z lower, a voxel of a quarter", &ViewController3D::zslider, 60, &ViewController3D::zbtmslider, 0, 15,
         &State::zcept, &State::zceptBtm, 0.6f, 0.35f},
        {"a move that keeps a voxel apart is kept", &ViewController3D::xslider, 60, &ViewController3D::xbtmslider, 20,
         20, &State::xcept, &State::xceptBtm, 0.6f, 0.3f},
    };
    for (const Case& c : cases) {
        ViewController3DFixture f;
        f.state().setVolumeGeometry(10, 20, 4, 1, 1, 1);
        (f.controller.*c.still)()->setValue(c.stillValue);
        QSlider* moved = (f.controller.*c.moved)();
        moved->setValue(c.movedTo);
        // The slider itself is pushed back to the stop, not only the renderer's bound.
        EXPECT_EQ(moved->value(), c.stoppedAt) << c.name;
        // The bounds are computed in float, so an exact comparison of 0.35 and similar values
        // could fail.
        EXPECT_NEAR((f.state().*c.upper)(), c.upperBound, 1e-6f) << c.name;
        EXPECT_NEAR((f.state().*c.lower)(), c.lowerBound, 1e-6f) << c.name;
    }
}

// In colour the right drag moves (up and down) and widens (left and right) the curves
// together, one undo step a drag, and the view's corner says where they lie; in grey it
// moves the window and leaves the curves.
TEST(ViewController3DTest, TheRightDragMovesTheCurvesInColourAndTheWindowInGrey) {
    ViewController3DFixture f;
    CLUTOpacityModel& model = f.controller.clutopacityview()->model();
    // The three points span 100 to 300, so the corner first reads a level of 200, their centre,
    // and a width of 200.
    const CurvePoints original{{100, 0.1}, {200, 0.4}, {300, 0.2}};
    model.curves().addCurveAtindex(0, original, CurveColors(3, QColor(Qt::red)));
    // Clearing the undo stack leaves the drag as the only step, so one undo must restore the
    // original points.
    model.curves().undoManager().removeAllActions();
    EXPECT_EQ(f.controller.windowValuesText(), "WL: 200 WW: 200");
    // Sends down, two drags of (10, -5) and (5, 0), then up. The total is 15 across and -5 down,
    // all inside one press.
    const auto rightDrag = [&f] {
        QXMTKView3D& view = *f.controller.qxmtkview();
        for (const auto& [type, dx, dy] : {std::tuple{kit::Event::Type::RightMouseDown, 0.0, 0.0},
                                           std::tuple{kit::Event::Type::RightMouseDragged, 10.0, -5.0},
                                           std::tuple{kit::Event::Type::RightMouseDragged, 5.0, 0.0},
                                           std::tuple{kit::Event::Type::RightMouseUp, 0.0, 0.0}}) {
            kit::Event e;
            e.type = type;
            e.deltaX = dx;
            e.deltaY = dy;
            view.dispatch(e);
        }
    };

    rightDrag();  // up by 2 x 5, wider by 2 x 15
    // The curves shift by 10 and widen by 30, or 15 on each side: 100 + 10 - 15 = 95, 200 + 10 =
    // 210, 300 + 10 + 15 = 325. The corner then reads a level of 210 and a width of 325 - 95 =
    // 230.
    EXPECT_EQ(model.curves().curves()[0], (CurvePoints{{95, 0.1}, {210, 0.4}, {325, 0.2}}));
    EXPECT_EQ(f.controller.windowValuesText(), "WL: 210 WW: 230");
    // The view's gathered input reaches the state only through takeInput and update, which is how
    // the window values are read here.
    f.state().update(f.controller.qxmtkview()->takeInput());
    EXPECT_EQ(f.state().wl(), 1300) << "the grey window stays";
    ASSERT_TRUE(model.canUndo());
    model.undo();
    EXPECT_EQ(model.curves().curves()[0], original) << "the drag was one step";
    EXPECT_FALSE(model.canUndo());

    // Clut mode 1 is the grey mode. The same drag now acts on the state's window and leaves the
    // curve points as they were.
    f.state().setClutmode(1);
    rightDrag();
    f.state().update(f.controller.qxmtkview()->takeInput());
    EXPECT_EQ(model.curves().curves()[0], original);
    // The level rises by 10, the same shift the curves' centre took in colour.
    EXPECT_EQ(f.state().wl(), 1310);
    EXPECT_EQ(f.state().ww(), 1630);
    EXPECT_EQ(f.controller.windowValuesText(), "WL: 1310 WW: 1630");
}

// The marker in the corner names the patient's sides as the last frame sees them: from the
// front, L on the right, S on top, A towards the eye; from above, S towards the eye and A on
// top. Without the patient's directions it stays hidden.
TEST(ViewController3DTest, TheOrientationMarkerTurnsWithTheView) {
    ViewController3DFixture f;
    OrientationMarker& marker = *f.controller.orientationMarker();
    f.state().setVolumeGeometry(10, 10, 10, 1, 1, 1);
    f.state().update({});
    // The marker updates on the renderer's frameDrawn signal, so the test emits it by hand after
    // each update.
    Q_EMIT f.controller.renderer()->frameDrawn();
    EXPECT_TRUE(marker.letters().empty()) << "no patient directions, no marker";
    EXPECT_TRUE(marker.isHidden());

    // With identity patient axes, the marker's letters follow only the view's turn.
    f.state().setPatientAxes({Float3{1, 0, 0}, Float3{0, 1, 0}, Float3{0, 0, 1}});
    // Shows a standard view, updates, signals a drawn frame, then keys the letters by character.
    // Reading a missing letter through the map's [] would make a default one, so the size check of
    // 6 comes first.
    const auto lettersAfter = [&f, &marker](StandardView view) {
        f.state().showStandardView(view);
        f.state().update({});
        Q_EMIT f.controller.renderer()->frameDrawn();
        std::map<QChar, OrientationMarker::Letter> byLetter;
        for (const OrientationMarker::Letter& l : marker.letters())
            byLetter.emplace(l.letter, l);
        return byLetter;
    };
    // The 10-point margin requires each letter to sit clearly off the marker's centre, not merely
    // on the right side of it.
    const double centre = OrientationMarker::kSide / 2.0;
    auto front = lettersAfter(StandardView::Anterior);
    ASSERT_EQ(front.size(), 6u);
    EXPECT_GT(front['L'].at.x(), centre + 10);
    EXPECT_LT(front['R'].at.x(), centre - 10);
    EXPECT_LT(front['S'].at.y(), centre - 10) << "up, y down";
    EXPECT_NEAR(front['A'].towardsEye, 1, 1e-5);
    auto above = lettersAfter(StandardView::Superior);
    EXPECT_NEAR(above['S'].towardsEye, 1, 1e-5);
    EXPECT_LT(above['A'].at.y(), centre - 10);
}

// Actions may be connected to any sender, so each must read its own slider.
TEST(ViewController3DTest, AnActionReadsItsOwnSliderNotTheSender) {
    ViewController3DFixture f;
    ViewController3D& c = f.controller;
    {
        // The blocker keeps valueChanged from running zslideraction, so the state moves only
        // through the explicit call below.
        const QSignalBlocker quiet(c.zslider());
        c.zslider()->setValue(40);
    }
    // The sender is the x slider, yet the z bound becomes 40 / 100 and x keeps its starting 1.0.
    c.zslideraction(c.xslider());
    EXPECT_FLOAT_EQ(f.state().zcept(), 0.4f);
    EXPECT_FLOAT_EQ(f.state().xcept(), 1.0f);
}

TEST(ViewController3DTest, TheEditorPaneTakes200PointsAtTheBottom) {
    // Without a stored height the pane opens at its default of 200.
    kit::UserDefaults::standard().removeObjectForKey(QLatin1String(ViewController3D::kCLUTPaneHeightKey));
    ViewController3DFixture f;
    ViewController3D& c = f.controller;
    QXSplitView& split = *c.splitview();
    ASSERT_EQ(split.height(), 700);
    c.showCLUT();
    EXPECT_FALSE(c.isCLUTViewHidden());
    // 700 - 200 = 500. The divider lies inside the 200 points, which is why the editor widget gets
    // 200 minus its thickness.
    EXPECT_EQ(split.handle(1)->geometry().top(), 500) << "the divider stands 200 points above the bottom";
    EXPECT_EQ(f.editorHeight(), 200 - split.dividerThickness());

    c.hideCLUT();
    EXPECT_TRUE(c.isCLUTViewHidden());
    EXPECT_EQ(f.editorHeight(), 0) << "the divider at 700: the editor is collapsed";
    // Once collapsed, the volume view takes everything but the divider.
    EXPECT_EQ(split.sizes().at(0), 700 - split.dividerThickness());
}

// The user drags the editor from 120 points up to half the window; the height left is kept
// for the next editor, which a smaller window bounds without forgetting it. Dragged shut, the
// editor counts as hidden.
TEST(ViewController3DTest, TheEditorPaneIsDraggedWithinItsBoundsAndKeptForTheNextEditor) {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    const QString key = QLatin1String(ViewController3D::kCLUTPaneHeightKey);
    defaults.removeObjectForKey(key);
    ViewController3DFixture f;
    ViewController3D& c = f.controller;
    QXSplitView& split = *c.splitview();
    // Measured from the divider's top, so the pane's height includes the divider.
    const auto pane = [&split] { return split.height() - split.handle(1)->geometry().top(); };
    c.showCLUT();
    ASSERT_EQ(pane(), 200);
    struct Case {
        const char* name;
        int dragged;
        int expected;
    };
    // 300 is kept. 600 is cut to half of 700, which is 350. 60 is raised to the least height, 120.
    // 340 is kept. Each result is also what the defaults store.
    for (const Case& d : {Case{"taller", 300, 300}, Case{"beyond half the window", 600, 350},
                          Case{"below the least", 60, 120}, Case{"back within", 340, 340}}) {
        SCOPED_TRACE(d.name);
        // Places the divider the dragged number of points above the bottom of the 700-point split.
        split.setPosition(700 - d.dragged, 0);
        EXPECT_EQ(pane(), d.expected);
        EXPECT_EQ(defaults.objectForKey(key).toInt(), d.expected);
        EXPECT_FALSE(c.isCLUTViewHidden());
    }
    // At 700 the editor is shut, and the stored height stays at the last open one, 340.
    split.setPosition(700, 0);
    EXPECT_TRUE(c.isCLUTViewHidden()) << "dragged shut";
    EXPECT_EQ(defaults.objectForKey(key).toInt(), 340);

    // A new controller opens its editor at the stored 340.
    ViewController3DFixture next;
    next.controller.showCLUT();
    QXSplitView& nextSplit = *next.controller.splitview();
    EXPECT_EQ(nextSplit.height() - nextSplit.handle(1)->geometry().top(), 340);
    ViewController3DFixture small;
    // In a 600-point window half is 300, so the pane opens at 300 while the stored 340 stays
    // untouched.
    small.controller.view()->resize(400, 600);
    small.controller.showCLUT();
    QXSplitView& smallSplit = *small.controller.splitview();
    EXPECT_EQ(smallSplit.height() - smallSplit.handle(1)->geometry().top(), 300) << "half the window";
    EXPECT_EQ(defaults.objectForKey(key).toInt(), 340) << "the user's height is not forgotten";
    // Removes the key so later tests start from the default height.
    defaults.removeObjectForKey(key);
}

TEST(ViewController3DTest, EachToggleFlipsItsSliderGroup) {
    ViewController3DFixture f;
    ViewController3D& c = f.controller;
    // Checks the six clipping sliders and their labels against one expected hidden state.
    const auto interceptsHidden = [&f](bool hidden) {
        for (QSlider* slider : f.intercepts()) {
            EXPECT_EQ(slider->isHidden(), hidden) << slider->objectName().toStdString();
            EXPECT_EQ(f.labelOf(slider)->isHidden(), hidden) << slider->objectName().toStdString();
        }
    };
    // Each call flips the intercept group. The rotation slider has its own toggle and must not
    // move with it.
    c.showInterceptSlider();
    interceptsHidden(false);
    EXPECT_TRUE(c.showIntercept());
    EXPECT_TRUE(c.zrotslider()->isHidden()) << "the other group stays";

    c.showInterceptSlider();
    interceptsHidden(true);
    EXPECT_FALSE(c.showIntercept());

    c.showZrotSlider();
    EXPECT_FALSE(c.zrotslider()->isHidden());
    EXPECT_FALSE(f.labelOf(c.zrotslider())->isHidden());
    EXPECT_TRUE(c.showZrot());
    c.showZrotSlider();
    EXPECT_TRUE(c.zrotslider()->isHidden());
    EXPECT_FALSE(c.showZrot());
    // Rotation toggles leave the intercept group where it was.
    interceptsHidden(true);
}

TEST(ViewController3DTest, DisappearingKeepsOnlyTheFirstCurve) {
    ViewController3DFixture f;
    ViewController3D& c = f.controller;
    // With no curves in the editor, disappearing stores no "curveR" key at all.
    c.viewWillDisappear();
    EXPECT_FALSE(kit::UserDefaults::standard().objectForKey("curveR").isValid()) << "no curve: nothing stored";

    // The hand-over gives the editor its red, green and blue curves.
    std::vector<std::int16_t> voxels(4 * 4 * 4);
    // Values run from -1000 in steps of 40 up to -1000 + 40 × 63 = 1520, which gives the hand-over
    // a spread of intensities.
    for (std::size_t i = 0; i < voxels.size(); ++i)
        voxels[i] = static_cast<std::int16_t>(-1000 + 40 * static_cast<int>(i));
    c.clutopacityview()->updateVolumeDataWithQXData(volumeOf(voxels, 4, 4, 4));
    const QList<CurvePoints> curves = c.clutopacityview()->curves2();
    ASSERT_EQ(curves.size(), 3);
    ASSERT_NE(curves[0], curves[1]);

    // Only curves[0] is stored, as a list of points, so the comparison below is against the red
    // curve alone.
    c.viewWillDisappear();
    const QVariantList stored = kit::UserDefaults::standard().objectForKey("curveR").toList();
    QList<QPointF> points;
    for (const QVariant& p : stored)
        points << p.toPointF();
    EXPECT_EQ(points, curves[0]);
}
