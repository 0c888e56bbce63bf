// The real application in this process under X, from a user's side: the 3D viewer on the
// sample, the editor shown from the toolbar, a point of the red curve dragged with the mouse;
// the rendering follows during the drag at interactive quality and ends at full quality.
// The side bar's Close then hides the editor. Pictures of the 3D window before and after the
// drag are saved into $QX_SHOTS when set.
#include "Window3DTestSupport.h"
#include "app/AppDelegate.h"
#include "app/Launch.h"
#include "app/WindowController3D.h"
#include "clut/editor/CLUTOpacityView.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/ViewController3D.h"
#include "AppWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Quality = InteractiveQuality::Quality;

// One swapped frame: the ms since the clock started and the quality the renderer last drew at.
struct Frame {
    qint64 ms;
    Quality quality;
};

}  // namespace

TEST(EditCurveEndToEndTest, DraggingAPointOfTheRedCurveChangesTheRendering) {
    AppDelegate delegate;
    launchApplication(delegate);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    kit::Window& viewer = *windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // The 3D viewer is opened from the 2D window's menu and becomes windows()[1].
    viewer.menuBar()->findChild<QAction*>("menuShow3DViewerAction")->trigger();
    ASSERT_EQ(windows().size(), 2);
    kit::Window& window = *windows()[1];
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ViewController3D& vc = *dynamic_cast<WindowController3D*>(window.windowController())->vc();
    CLUTOpacityView& editor = *vc.clutopacityview();

    auto* toolbar = window.findChild<kit::Toolbar*>("ToolBar3D");
    // The toolbar item "item5" shows the editor pane, as the check after the click confirms.
    QTest::mouseClick(toolbar->widgetForAction(toolbar->itemAction(toolbar->itemIdentifiers().indexOf("item5"))),
                      Qt::LeftButton);
    ASSERT_FALSE(vc.isCLUTViewHidden());
    QApplication::setActiveWindow(&window);
    // Waits until the editor has a drawing area taller than 100, so the mapped points land inside
    // a laid-out view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.model().drawingRect().height() > 100; }));
    // Waits for the rendering to come to rest, so the first picture is taken at rest and not in
    // the middle of a frame.
    ASSERT_TRUE(waitForRest(vc));
    const QImage before = window.grab().toImage();

    // The red curve (index 2 after the hand-over), its third point: pull it down and right.
    ASSERT_EQ(editor.model().curves().pointColors()[2].first(), QColor::fromRgbF(1, 0, 0));
    const CurvePoints redBefore = editor.curves2()[2];
    // The transform gives y upward, while widget y runs down, so the press point flips it by the
    // editor's height.
    const QPointF p = editor.model().transform().map(redBefore[2]);
    const QPoint start(qRound(p.x()), qRound(editor.height() - p.y()));

    QList<Frame> frames;
    QElapsedTimer clock;
    clock.start();
    // The window is the connection's context, so the lambda is not called once the window is gone;
    // each swapped frame is recorded with its time and quality.
    QObject::connect(vc.qxmtkview(), &QOpenGLWidget::frameSwapped, &window,
                     [&] { frames.append({clock.elapsed(), vc.renderer()->lastDrawnQuality()}); });
    QTest::mousePress(&editor, Qt::LeftButton, {}, start);
    ASSERT_TRUE(editor.model().selection().matches(redBefore[2]));
    // 40 moves of (1, 3) pixels 25 ms apart end 40 pixels right of the start and 120 below it,
    // after about a second.
    constexpr int kMoves = 40;
    for (int i = 1; i <= kMoves; ++i) {
        QTest::mouseMove(&editor, start + QPoint(i, 3 * i));
        QTest::qWait(25);
    }
    const qint64 lastMove = clock.elapsed();
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, start + QPoint(kMoves, 3 * kMoves));
    // Counted at the release, to split the frames drawn during the drag from those drawn after it.
    const qsizetype framesDuringDrag = frames.size();
    ASSERT_TRUE(waitForRest(vc));
    const QImage after = window.grab().toImage();

    const CurvePoints redAfter = editor.curves2()[2];
    // Upward y in curve terms: a point dragged down on screen ends with a smaller y, here by more
    // than 0.5.
    EXPECT_LT(redAfter[2].y(), redBefore[2].y() - 0.5) << "the point went down";
    EXPECT_GT(redAfter[2].x(), redBefore[2].x());
    const CLUTSlot& slot0 = vc.renderer()->state().clutSlots()[0];
    EXPECT_FLOAT_EQ(slot0.y[2], float(redAfter[2].y())) << "the renderer holds the dragged curve";

    qsizetype interactive = 0;
    for (qsizetype i = 0; i < framesDuringDrag; ++i)
        interactive += frames[i].quality == Quality::Interactive;
    EXPECT_GT(interactive, 3) << "the rendering followed while dragging";
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.back().quality, Quality::Full);
    // The time from the last move to the final full-quality frame.
    const qint64 fullAfter = frames.back().ms - lastMove;
    std::printf("drag of %d moves over %lld ms: %lld frames while dragging (%lld interactive), the full-quality "
                "frame %lld ms after the last move, %lld frames in all\n",
                kMoves, static_cast<long long>(lastMove), static_cast<long long>(framesDuringDrag),
                static_cast<long long>(interactive), static_cast<long long>(fullAfter),
                static_cast<long long>(frames.size()));

    // The 3D view's area in window coordinates; more than 1% of its pixels must differ between the
    // pictures, e.g. over 4800 of an 800 by 600 view.
    const QRect volume(vc.qxmtkview()->mapTo(&window, QPoint(0, 0)), vc.qxmtkview()->size());
    int changed = 0;
    for (int y = volume.top(); y <= volume.bottom(); ++y)
        for (int x = volume.left(); x <= volume.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, volume.width() * volume.height() / 100) << "the rendering changed";
    std::printf("%d of %d pixels of the volume changed\n", changed, volume.width() * volume.height());
    if (const QString shots = qEnvironmentVariable("QX_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        before.save(QDir(shots).filePath("3d-window-red-curve-before.png"));
        after.save(QDir(shots).filePath("3d-window-red-curve-after.png"));
    }

    // The side bar's Close hides the editor pane.
    const QPoint onClose = hoverOver(window, editor, CLUTSideBar::HotSpot::Close);
    // (-1, -1) is taken to mean that no point over the Close spot was found.
    ASSERT_NE(onClose, QPoint(-1, -1));
    QTest::mouseClick(&editor, Qt::LeftButton, {}, onClose);
    EXPECT_TRUE(vc.isCLUTViewHidden());

    // The delegate is a local about to be destroyed, so the application is ended and detached from
    // it here.
    kit::Application::shared().terminate();
    kit::Application::shared().setDelegate(nullptr);
}
