// The three-plane layouts of the 2D window on the recording GPU device, driven as a user
// drives them: the layouts and their setting, the crosshair that links the planes, the
// slices moved by wheel and keys, the shared window and the per-plane zoom, the letters,
// the readout and a measurement along z in the coronal plane.
#include "document/VolumeDocument.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/UserDefaults.h"
#include "kit/gpu/RecordingDevice.h"
#include "viewer2d/PlanesController.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/ViewController2D.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// 8 x 6 x 4 voxels of 1 x 1 x 2 mm, stored as the patient lies (LPS); voxel (x, y, z)
// holds 100 z + 10 y + x.
VolumeLoad planesTestLoad() {
    // The volume is built by hand and opened through the document, so the tests know every voxel:
    // (6, 3, 3) holds 300 + 30 + 6 = 336, as the readout test expects.
    VolumeLoad load;
    auto volume = std::make_shared<QXData>();
    volume->setWidth(8);
    volume->setHeight(6);
    volume->setDepth(4);
    volume->setCellspaceX(1);
    volume->setCellspaceY(1);
    volume->setCellspaceZ(2);
    // This is the starting window, level 40 and width 400. In the window test, a right drag of 30
    // to the right and 10 down ends at width 430 and level 30, and the measure drag must leave
    // width 400.
    volume->setWl(40);
    volume->setWw(400);
    std::vector<std::int16_t> voxels(8 * 6 * 4);
    // x runs fastest: voxel (x, y, z) sits at index (z * 6 + y) * 8 + x.
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                voxels[static_cast<std::size_t>((z * 6 + y) * 8 + x)] = static_cast<std::int16_t>(100 * z + 10 * y + x);
    // 192 voxels of 2 bytes each make 384 bytes.
    volume->setData(std::make_shared<const QByteArray>(reinterpret_cast<const char*>(voxels.data()),
                                                       static_cast<qsizetype>(voxels.size() * 2)));
    load.volume = volume;
    // The geometry repeats the cell spaces 1, 1, 2, so z distances come out in 2 mm steps.
    load.geometry = VolumeGeometry::identity({1, 1, 2});
    load.geometry.oriented = true;
    load.modality = QStringLiteral("CT");
    return load;
}

// One controller over a fresh document and recording device, with its view sized 1200 by 800,
// paused, made active and set to the window tool.
struct PlanesFixture {
    std::shared_ptr<gpu::RecordingDevice> device = std::make_shared<gpu::RecordingDevice>();
    std::shared_ptr<VolumeDocument> document = std::make_shared<VolumeDocument>();
    ViewController2D controller;

    // The document is opened before the layout is set; the 1200 by 800 size is what the layout
    // rectangles in the first test are split from.
    explicit PlanesFixture(PlaneLayout layout = PlaneLayout::OneLargeTwoSmall) : controller(device, document) {
        document->open(planesTestLoad());
        controller.view()->resize(1200, 800);
        controller.gpuView()->setPaused(true);
        planes().setLayout(layout);
        QApplication::setActiveWindow(controller.view());
        // Tool "0" is the window tool. The destructor posts it again because the default
        // notification center outlives the fixture, so the next fixture does not inherit a tool
        // that a test chose.
        kit::NotificationCenter::defaultCenter().post(QStringLiteral("mode2dviewer"), nullptr, QStringLiteral("0"));
    }
    ~PlanesFixture() {
        kit::NotificationCenter::defaultCenter().post(QStringLiteral("mode2dviewer"), nullptr, QStringLiteral("0"));
    }
    PlanesController& planes() { return *controller.planes(); }
    // Pane 0 is the coronal plane and pane 1 the sagittal plane, as the lettering test checks.
    PlanePane& coronal() { return planes().pane(0); }
    PlanePane& sagittal() { return planes().pane(1); }
    // The tools as these tests use them: "0" is the window tool, "1" the measure tool and "2" the
    // crosshair.
    static void tool(const char* mode) {
        kit::NotificationCenter::defaultCenter().post(QStringLiteral("mode2dviewer"), nullptr, QString::fromLatin1(mode));
    }

    // The widget point (y down) over plane position (column, row) of a pane.
    static QPointF at(PlanePane& pane, double column, double row) {
        // Row 0 is at the top, so its millimetre y counts down from the plane's height; the
        // placement gives y upward, so the result is flipped by the widget height. For the 1 mm, 6
        // mm tall axial slice, voxel (1, 4) maps to (1.5, 1.5) before the flip, as the crosshair
        // test computes by hand.
        const SlicePlane& plane = *pane.renderer().plane();
        // This is a copy, set to the pane's present widget size, so the mapping never changes the
        // renderer's own placement.
        SlicePlacement p = pane.renderer().placement();
        p.setView(QSizeF(pane.view()->size()));
        const QPointF up = *p.toView(QPointF((column + 0.5) * plane.columnSpacing(),
                                             plane.heightMillimetres() - (row + 0.5) * plane.rowSpacing()));
        return {up.x(), pane.view()->height() - up.y()};
    }
    static void mouse(QWidget& w, QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // sendEvent delivers the event synchronously, so its effect is visible once the call
        // returns.
        QMouseEvent e(type, local, w.mapToGlobal(local), button, buttons, modifiers);
        QApplication::sendEvent(&w, &e);
    }
    static void click(QWidget& w, QPointF local) {
        mouse(w, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
        mouse(w, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
    }
    static void wheel(QWidget& w, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The wheel acts at the widget's centre with 120 per notch; negative notches turn toward
        // the user.
        const QPointF local(w.width() / 2.0, w.height() / 2.0);
        QWheelEvent e(local, w.mapToGlobal(local), QPoint(), QPoint(0, notches * 120), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &e);
    }
    // How the pane's next frame samples the volume texture.
    gpu::SamplerMinMagFilter drawnFilter(PlanePane& pane) {
        // Draws one frame and reads the first Draw command's first sampler; when nothing is drawn
        // it records a failure and returns a value-initialised filter.
        gpu::RenderPassDescriptor pass;
        pass.size = pane.view()->size();
        pane.view()->drawFrame(&pass);
        for (const gpu::RecordedCommand& command : device->committed().back().encoders.at(0).commands)
            if (command.kind == gpu::RecordedCommand::Kind::Draw)
                return command.state.samplers.at(0).magFilter;
        ADD_FAILURE() << "the pane drew nothing";
        return {};
    }
    QAction* menuAction(const QString& title) {
        // Mnemonic ampersands are dropped before comparing; nullptr comes back when no title
        // matches, so callers check before triggering.
        for (QAction* a : planes().menu()->actions())
            if (a->text().remove('&') == title)
                return a;
        return nullptr;
    }
};

}  // namespace

TEST(PlanesController, LayoutsPlaceThePlanesAndTheChoiceIsKept) {
    // Starting in Single makes the first action a real change.
    PlanesFixture f(PlaneLayout::Single);
    QWidget& slice = *f.controller.gpuView();
    const struct {
        const char* action;
        PlaneLayout layout;
        QRect slice, first, second;
    } cases[] = {
        {"One Large, Two Small", PlaneLayout::OneLargeTwoSmall, {0, 0, 800, 800}, {802, 0, 398, 399}, {802, 401, 398, 399}},
        {"Three Equal", PlaneLayout::ThreeEqual, {0, 0, 398, 800}, {400, 0, 398, 800}, {800, 0, 400, 800}},
        {"Single Plane", PlaneLayout::Single, {0, 0, 1200, 800}, {}, {}},
    };
    for (const auto& c : cases) {
        QAction* action = f.menuAction(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr) << c.action;
        action->trigger();
        EXPECT_EQ(f.planes().layout(), c.layout) << c.action;
        EXPECT_TRUE(action->isChecked()) << c.action;
        EXPECT_EQ(slice.geometry(), c.slice) << c.action;
        const bool three = c.layout != PlaneLayout::Single;
        EXPECT_EQ(!f.coronal().view()->isHidden(), three) << c.action;
        EXPECT_EQ(!f.sagittal().view()->isHidden(), three) << c.action;
        EXPECT_EQ(!f.planes().sliceOverlay()->isHidden(), three) << c.action;
        if (three) {
            EXPECT_EQ(f.coronal().view()->geometry(), c.first) << c.action;
            EXPECT_EQ(f.sagittal().view()->geometry(), c.second) << c.action;
        }
        // Each choice is stored under planeLayout as its layout key.
        EXPECT_EQ(kit::UserDefaults::standard().objectForKey(QStringLiteral("planeLayout")).toString(),
                  planeLayoutKey(c.layout))
            << c.action;
    }
    f.menuAction(QStringLiteral("Three Equal"))->trigger();
    // A second controller, on its own device and the same document, opens in the stored layout
    // once view() has been called.
    ViewController2D another(std::make_shared<gpu::RecordingDevice>(), f.document);
    another.view();
    EXPECT_EQ(another.planes()->layout(), PlaneLayout::ThreeEqual) << "a new window opens in the layout kept";
}

TEST(PlanesController, TheOtherTwoPlanesAreShownTurnedAndLettered) {
    PlanesFixture f;
    // kind() returns an optional, which is checked before it is dereferenced.
    ASSERT_TRUE(f.coronal().kind());
    EXPECT_EQ(*f.coronal().kind(), PlaneKind::Coronal);
    EXPECT_EQ(*f.sagittal().kind(), PlaneKind::Sagittal);
    EXPECT_EQ(f.coronal().overlay()->content().letters, (EdgeLetters{"R", "L", "S", "I"}));
    EXPECT_EQ(f.sagittal().overlay()->content().letters, (EdgeLetters{"A", "P", "S", "I"}));
    // The slice view shows the axial plane.
    EXPECT_EQ(f.planes().sliceOverlay()->content().letters, (EdgeLetters{"R", "L", "A", "P"}));
    EXPECT_EQ(f.planes().sliceOverlay()->content().title, QStringLiteral("Axial"));
    EXPECT_TRUE(f.coronal().overlay()->content().note.isEmpty());
    // The point starts in the middle of the first slice: coronal slice 3 of 6, sagittal
    // slice 3 of 8 (counted from the left: x = 4).
    EXPECT_EQ(f.coronal().overlay()->content().title, QStringLiteral("Coronal 4/6"));
    // Titles count from 1, so zero-based slice 3 shows as 4.
    EXPECT_EQ(f.sagittal().overlay()->content().title, QStringLiteral("Sagittal 4/8"));
}

// With the crosshair tool, a click sets the document's point and every other plane follows. The
// sagittal slice is 7 - x, so x 5 gives 2 and x 1 gives 6; the coronal slice equals y.
TEST(PlanesController, TheCrosshairMovesThePointAndTheOtherPlanesFollow) {
    PlanesFixture f;
    PlanesFixture::tool("2");
    // Coronal column 5 (x = 5), row 1 (z = 2: the head is at the top) on coronal slice 3.
    PlanesFixture::click(*f.coronal().view(), PlanesFixture::at(f.coronal(), 5, 1));
    const Vector3 point = f.document->point().voxel;
    EXPECT_NEAR(point[0], 5, 1e-6);
    EXPECT_NEAR(point[1], 3, 1e-6) << "the coronal slice stays";
    EXPECT_NEAR(point[2], 2, 1e-6);
    EXPECT_EQ(f.controller.renderer()->selectedZ(), 2) << "the slice view shows the point's slice";
    EXPECT_EQ(f.sagittal().renderer().slice(), 2) << "x = 5 is sagittal slice 2 from the left";
    ASSERT_TRUE(f.sagittal().overlay()->content().crosshair);

    // In the slice view: the voxel (1, 4) of the slice shown.
    SlicePlacement p = f.controller.renderer()->placement();
    // The slice view's placement, copied and sized to its widget; (1.5, 6 - 4.5) is the centre of
    // voxel (1, 4) in a slice 1 mm per voxel and 6 mm tall.
    p.setView(QSizeF(f.controller.gpuView()->size()));
    const QPointF up = *p.toView(QPointF(1.5, 6 - 4.5));
    PlanesFixture::click(*f.controller.gpuView(), QPointF(up.x(), f.controller.gpuView()->height() - up.y()));
    EXPECT_NEAR(f.document->point().voxel[0], 1, 1e-6);
    EXPECT_NEAR(f.document->point().voxel[1], 4, 1e-6);
    EXPECT_EQ(f.coronal().renderer().slice(), 4);
    EXPECT_EQ(f.sagittal().renderer().slice(), 6);

    // The crosshair can be hidden and shown again (X).
    QAction* hide = f.menuAction(QStringLiteral("Show Crosshair"));
    ASSERT_NE(hide, nullptr);
    // Triggering turns the crosshair off in every overlay, and triggering again turns it back on.
    hide->trigger();
    EXPECT_FALSE(hide->isChecked());
    EXPECT_FALSE(f.coronal().overlay()->content().crosshair);
    EXPECT_FALSE(f.planes().sliceOverlay()->content().crosshair);
    hide->trigger();
    EXPECT_TRUE(f.coronal().overlay()->content().crosshair);
    // With the window tool, a left click moves nothing.
    PlanesFixture::tool("0");
    PlanesFixture::click(*f.coronal().view(), PlanesFixture::at(f.coronal(), 7, 3));
    EXPECT_NEAR(f.document->point().voxel[0], 1, 1e-6);
}

TEST(PlanesController, APlaneDrawsNearestVoxelsWhileThePointMovesAndLinearlyOnceItRests) {
    PlanesFixture f;
    // A 400 ms wait is long enough for the point to count as resting.
    const auto rest = [] { QTest::qWait(400); };
    // Sampling is linear at rest, before anything moves.
    EXPECT_EQ(f.drawnFilter(f.sagittal()), gpu::SamplerMinMagFilter::Linear);
    PlanesFixture::tool("2");
    PlanesFixture::click(*f.coronal().view(), PlanesFixture::at(f.coronal(), 5, 1));
    ASSERT_EQ(f.sagittal().renderer().slice(), 2);
    EXPECT_EQ(f.drawnFilter(f.sagittal()), gpu::SamplerMinMagFilter::Nearest) << "while the point moves";
    rest();
    EXPECT_EQ(f.drawnFilter(f.sagittal()), gpu::SamplerMinMagFilter::Linear) << "once it rests";

    // Nearest voxels chosen by the user stay at rest.
    QAction* nearest = f.menuAction(QStringLiteral("Nearest Voxel"));
    ASSERT_NE(nearest, nullptr);
    // Choosing Nearest Voxel keeps nearest sampling even after resting; choosing it again returns
    // to linear.
    nearest->trigger();
    PlanesFixture::click(*f.coronal().view(), PlanesFixture::at(f.coronal(), 3, 1));
    rest();
    EXPECT_EQ(f.drawnFilter(f.sagittal()), gpu::SamplerMinMagFilter::Nearest);
    nearest->trigger();
    EXPECT_EQ(f.drawnFilter(f.sagittal()), gpu::SamplerMinMagFilter::Linear);
}

TEST(PlanesController, WheelAndKeysMoveAPlanesSliceAndThePoint) {
    PlanesFixture f;
    // The sagittal slice starts at 3 (title 4/8), so x is 4; one notch toward the user gives slice
    // 4 and x = 7 - 4 = 3.
    const int before = f.sagittal().renderer().slice();
    PlanesFixture::wheel(*f.sagittal().view(), -1);  // toward the user: one slice on
    EXPECT_EQ(f.sagittal().renderer().slice(), before + 1);
    EXPECT_NEAR(f.document->point().voxel[0], 7 - (before + 1), 1e-6);
    // Focus makes the key press go to the coronal pane; Down moves it from y = 3 to slice 4.
    f.coronal().view()->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(f.coronal().view(), &down);
    EXPECT_EQ(f.coronal().renderer().slice(), 4);
    EXPECT_NEAR(f.document->point().voxel[1], 4, 1e-6);
    // Ten PageDowns from slice 4 stop at slice 5, the last of six.
    for (int i = 0; i < 10; ++i) {
        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(f.coronal().view(), &pageDown);
    }
    EXPECT_EQ(f.coronal().renderer().slice(), 5) << "stops at the last slice";
}

TEST(PlanesController, TheWindowIsSharedAndTheZoomIsEachPlanesOwn) {
    PlanesFixture f;
    QWidget& coronal = *f.coronal().view();
    const QPointF middle(coronal.width() / 2.0, coronal.height() / 2.0);
    // A right drag of 30 to the right and 10 down moves the shared window from width 400, level 40
    // to width 430, level 30 in the document, the sagittal pane and the slice view.
    PlanesFixture::mouse(coronal, QEvent::MouseButtonPress, middle, Qt::RightButton, Qt::RightButton);
    PlanesFixture::mouse(coronal, QEvent::MouseMove, middle + QPointF(30, 10), Qt::NoButton, Qt::RightButton);
    PlanesFixture::mouse(coronal, QEvent::MouseButtonRelease, middle + QPointF(30, 10), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(f.document->window().width, 430);
    EXPECT_EQ(f.document->window().level, 30);
    EXPECT_EQ(f.sagittal().renderer().width(), 430);
    EXPECT_EQ(f.sagittal().renderer().level(), 30);
    EXPECT_EQ(f.controller.renderer()->ww(), 430);

    // Four notches of Ctrl-wheel double the coronal zoom only; Fit All Planes sets it back to 1.
    PlanesFixture::wheel(coronal, 4, Qt::ControlModifier);
    EXPECT_NEAR(f.coronal().renderer().placement().zoom(), 2, 1e-9);
    EXPECT_NEAR(f.sagittal().renderer().placement().zoom(), 1, 1e-9);
    f.menuAction(QStringLiteral("Fit All Planes"))->trigger();
    EXPECT_NEAR(f.coronal().renderer().placement().zoom(), 1, 1e-9);
}

TEST(PlanesController, ReadoutAndAMeasurementAlongZInTheCoronalPlane) {
    PlanesFixture f;
    QWidget& coronal = *f.coronal().view();
    // Moving the mouse with no button pressed sets the readout; its millimetres are voxel times
    // spacing, so z 3 reads 6.0 mm.
    PlanesFixture::mouse(coronal, QEvent::MouseMove, PlanesFixture::at(f.coronal(), 6, 0), Qt::NoButton, Qt::NoButton);
    // Coronal slice 3 is y = 3; row 0 is the top slice, z = 3: the value 336.
    EXPECT_EQ(f.coronal().overlay()->content().readout,
              QStringLiteral("Coronal  voxel 6, 3, 3   6.0, 3.0, 6.0 mm   336 HU"));

    // With the measure tool, a left drag draws a line instead of changing the window.
    PlanesFixture::tool("1");
    // From row 0 to row 3 of column 2: three slices of 2 mm.
    PlanesFixture::mouse(coronal, QEvent::MouseButtonPress, PlanesFixture::at(f.coronal(), 2, 0), Qt::LeftButton, Qt::LeftButton);
    PlanesFixture::mouse(coronal, QEvent::MouseMove, PlanesFixture::at(f.coronal(), 2, 3), Qt::NoButton, Qt::LeftButton);
    PlanesFixture::mouse(coronal, QEvent::MouseButtonRelease, PlanesFixture::at(f.coronal(), 2, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.coronal().overlay()->content().length, QStringLiteral("6.0 mm"));
    EXPECT_TRUE(f.coronal().overlay()->content().measurement);
    EXPECT_FALSE(f.sagittal().overlay()->content().measurement) << "drawn in the plane where it was made";
    EXPECT_EQ(f.document->window().width, 400) << "the measure tool's drag leaves the window";
}
