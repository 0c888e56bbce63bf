// The real application in this process under X, from a user's side: a series of the
// phantom opened through the open panel, Window > Show 3D Viewer, the toolbar's editor,
// clipping and rotation items, the upper z slider dragged, a picture of the 3D window
// (saved into $QX_SHOTS when set), the editor's Close, and the command again from the 3D
// window's own menu.
#include "Window3DTestSupport.h"
#include "app/AppDelegate.h"
#include "app/Launch.h"
#include "app/WindowController3D.h"
#include "clut/editor/CLUTOpacityView.h"
#include "kit/ui/OpenPanel.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/ViewController2D.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/QXSplitView.h"
#include "viewer3d/ViewController3D.h"
#include "AppWindows.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void clickItem(const kit::Toolbar& toolbar, const QString& identifier) {
    QWidget* button = toolbar.widgetForAction(toolbar.itemAction(toolbar.itemIdentifiers().indexOf(identifier)));
    ASSERT_NE(button, nullptr) << identifier.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Where the handle of a horizontal slider stands for `value`.
QPoint handleAt(const QSlider& slider, int value) {
    const int length = slider.style()->pixelMetric(QStyle::PM_SliderLength, nullptr, &slider);
    const int x = QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), value,
                                                  slider.width() - length, slider.invertedAppearance());
    return {x + length / 2, slider.height() / 2};
}

// The pixels of `area` (in the picture) brighter than the dark background.
int litPixels(const QImage& picture, const QRect& area) {
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            lit += std::max({qRed(p), qGreen(p), qBlue(p)}) > 40;
        }
    return lit;
}

}  // namespace

TEST(Show3DViewerTest, TheMenuOpensTheSeriesIn3DWithTheEditorAndTheClippingSliders) {
    QTemporaryDir dir;
    ASSERT_EQ(QProcess::execute(MAKE_CT_SERIES, {dir.path(), "361"}), 0);

    AppDelegate delegate;
    launchApplication(delegate);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ASSERT_EQ(windows().size(), 1);
    kit::Window& viewer = *windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    auto& content2D = static_cast<ViewController2D&>(*viewer.contentViewController());

    kit::OpenPanel::setTestScript([&dir](const kit::OpenPanel&) {
        return kit::OpenPanel::Answer{kit::OpenPanel::OK, dir.path()};
    });
    menuCommand(viewer, "menuOpenDicomAction")->trigger();
    kit::OpenPanel::setTestScript(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !content2D.isLoading(); }, 60000));
    ASSERT_EQ(content2D.renderer()->volume().depth(), 361u);

    menuCommand(viewer, "menuShow3DViewerAction")->trigger();
    ASSERT_EQ(windows().size(), 2);
    kit::Window& window = *windows()[1];
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Phantom Head, Head phantom 0.5 mm - 3D");
    auto* controller = dynamic_cast<WindowController3D*>(window.windowController());
    ASSERT_NE(controller, nullptr);
    ViewController3D& vc = *controller->vc();
    EXPECT_EQ(vc.clutopacityview()->curves2().size(), 3);

    auto* toolbar = window.findChild<kit::Toolbar*>("ToolBar3D");
    ASSERT_NE(toolbar, nullptr);
    clickItem(*toolbar, "item5");
    clickItem(*toolbar, "item4");
    clickItem(*toolbar, "item1");
    QXSplitView& split = *vc.splitview();
    EXPECT_EQ(split.sizes().at(1), 200 - split.dividerThickness()) << "the editor below";
    for (QSlider* slider : {vc.xslider(), vc.xbtmslider(), vc.yslider(), vc.ybtmslider(), vc.zslider(),
                            vc.zbtmslider(), vc.zrotslider()})
        EXPECT_TRUE(slider->isVisible()) << slider->objectName().toStdString();

    ASSERT_TRUE(waitForRest(vc));
    const QImage before = window.grab().toImage();

    // Drag the upper z bound from the top down to about 55.
    QSlider& z = *vc.zslider();
    const QPoint from = handleAt(z, z.value()), to = handleAt(z, 55);
    QTest::mousePress(&z, Qt::LeftButton, {}, from);
    for (int x = from.x() - 4; x > to.x(); x -= 4)
        QTest::mouseMove(&z, QPoint(x, from.y()));
    QTest::mouseRelease(&z, Qt::LeftButton, {}, to);
    EXPECT_NEAR(z.value(), 55, 3);
    EXPECT_FLOAT_EQ(vc.renderer()->state().zcept(), static_cast<float>(0.01 * z.value()));

    ASSERT_TRUE(waitForRest(vc));
    const QImage after = window.grab().toImage();
    if (const QString shots = qEnvironmentVariable("QX_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        after.save(QDir(shots).filePath("3d-window.png"));
        before.save(QDir(shots).filePath("3d-window-before-clipping.png"));
    }

    const QRect volume(vc.qxmtkview()->mapTo(&window, QPoint(0, 0)), vc.qxmtkview()->size());
    const QRect editor(vc.clutopacityview()->mapTo(&window, QPoint(0, 0)), vc.clutopacityview()->size());
    const int area = volume.width() * volume.height();
    EXPECT_GT(litPixels(after, volume), area / 20) << "the phantom is drawn";
    int changed = 0;
    for (int y = volume.top(); y <= volume.bottom(); ++y)
        for (int x = volume.left(); x <= volume.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, area / 50) << "clipping changed the picture";
    EXPECT_GT(litPixels(after, editor), editor.width() * editor.height() / 50) << "the editor draws below";

    // The editor's Close (found by hovering over it) hides it again.
    CLUTOpacityView& clut = *vc.clutopacityview();
    const QPoint at = hoverOver(window, clut, CLUTSideBar::HotSpot::Close);
    ASSERT_NE(at, QPoint(-1, -1));
    QTest::mouseClick(&clut, Qt::LeftButton, {}, at);
    EXPECT_TRUE(vc.isCLUTViewHidden());
    EXPECT_EQ(split.sizes().at(1), 0);

    // The command of the 3D window's own menu opens a second 3D window of the document,
    // named apart from the first.
    menuCommand(window, "menuShow3DViewerAction")->trigger();
    ASSERT_EQ(windows().size(), 3);
    EXPECT_EQ(windows()[2]->windowTitle(), window.windowTitle() + " (2)");

    kit::Application::shared().terminate();
    kit::Application::shared().setDelegate(nullptr);
}
