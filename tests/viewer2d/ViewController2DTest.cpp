// The 2D viewer's content controller on the recording GPU device: what its view holds once
// loaded, the labels that follow the renderer, the slider and the overlay's wiring.
#include "kit/gpu/RecordingDevice.h"
#include "viewer2d/AnnotationView.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/ViewController2D.h"

#include <QApplication>
#include <QResizeEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Builds a controller on a recording GPU device and lays its view out at 800 x 600. It also
// provides two helpers: `frame`, which draws one frame by hand, and `setVolume`, which swaps in a
// blank 4 x 4 volume of a chosen depth. The tests check what the labels, slider, overlay and
// readout show before and after a frame, and how they follow changes made on the renderer.
struct ViewController2DFixture {
    ViewController2D controller{std::make_shared<gpu::RecordingDevice>()};

    ViewController2DFixture() {
        controller.view()->resize(800, 600);
        // A hidden widget hears of its size when shown: the window's first layout, which
        // places the slice view.
        QResizeEvent laidOut(QSize(800, 600), QSize());
        QApplication::sendEvent(controller.view(), &laidOut);
        controller.gpuView()->setPaused(true);
    }
    QXRenderer2D& renderer() { return *controller.renderer(); }
    // Draws one frame on demand. The first test shows the window labels take the renderer's values
    // only after a frame.
    void frame() { controller.gpuView()->drawFrame(nullptr); }
    void setVolume(int depth) {
        QXData v;
        v.setWidth(4);
        v.setHeight(4);
        v.setDepth(depth);
        v.setCellspaceX(1);
        v.setCellspaceY(1);
        v.setCellspaceZ(1);
        v.setWl(40);
        v.setWw(400);
        // Two bytes per voxel, all zero: a depth of 120 gives 4 * 4 * 120 * 2 = 3840 bytes.
        v.setData(std::make_shared<const QByteArray>(QByteArray(4 * 4 * depth * 2, '\0')));
        renderer().setVolume(v);
    }
};

}  // namespace

TEST(ViewController2DTest, TheLabelsStartWithTheirTextsAndShowTheRendererAfterTheFirstFrame) {
    ViewController2DFixture f;
    ViewController2D& c = f.controller;
    struct Label {
        QLabel* label;
        const char* initial;
        const char* afterFirstFrame;
    };
    // Each label's text as built, and after one frame of the sample volume.
    const Label labels[] = {
        {c.wwLabel(), "WW", "WW: 350"},
        {c.wlLabel(), "WL", "WL: 50"},
        {c.patientNameLabel(), "Patient Name: BUNDLE", "Patient Name: BUNDLE"},
        {c.patientIDLabel(), "ID: 00000", "ID: 00000"},
        {c.patientAgeLabel(), "Age:", "Age:"},
        {c.patientSexLabel(), "Sex:", "Sex:"},
        {c.selectedZLabel(), "1/463", "1/361"},
        {c.modalityLabel(), "CT", "CT"},
        {c.imageSizeLabel(), "512x512", "512x512"},
        {c.xfer2Label(), "LittleEndian", "LittleEndian"},
    };
    for (const Label& l : labels) {
        ASSERT_NE(l.label, nullptr) << l.initial;
        EXPECT_EQ(l.label->text(), l.initial);
        EXPECT_EQ(l.label->palette().color(QPalette::WindowText), QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.9f))
            << l.initial;
        EXPECT_EQ(l.label->font().pixelSize(), 14) << l.initial;
        EXPECT_TRUE(l.label->testAttribute(Qt::WA_TransparentForMouseEvents)) << l.initial;
        // Every label lies inside the GPU view, ignores the mouse, and has the same colour and
        // 14-pixel font.
        EXPECT_TRUE(c.gpuView()->isAncestorOf(l.label)) << l.initial;
    }
    EXPECT_TRUE(c.selectedZslider()->isHidden());
    EXPECT_EQ(c.selectedZslider()->minimum(), 0);
    EXPECT_EQ(c.selectedZslider()->maximum(), 360);
    EXPECT_EQ(c.selectedZslider()->value(), 0);
    EXPECT_FALSE(c.selectedZLabel()->isHidden());
    EXPECT_EQ(c.mode2DViewer(), 0);

    f.frame();
    for (const Label& l : labels)
        EXPECT_EQ(l.label->text(), l.afterFirstFrame);
}

TEST(ViewController2DTest, TheSliceLabelCountsTheSlicesOfTheVolumeShown) {
    struct Case {
        int depth;  // 0: the sample volume
        int selectedZ;
        const char* text;
    };
    // The label is one-based: selectedZ 41 shows "42". A depth of 0 keeps the sample volume's 361
    // slices.
    const Case cases[] = {{120, 41, "42/120"}, {0, 41, "42/361"}, {463, 4, "5/463"}, {120, 119, "120/120"}};
    for (const Case& c : cases) {
        ViewController2DFixture f;
        if (c.depth) {
            f.setVolume(c.depth);
            EXPECT_EQ(f.controller.selectedZLabel()->text(), QStringLiteral("1/%1").arg(c.depth))
                << "a new volume shows its own count at once";
        }
        f.renderer().setSelectedZ(c.selectedZ);
        EXPECT_EQ(f.controller.selectedZLabel()->text(), c.text);
    }
}

TEST(ViewController2DTest, TheWindowLabelsFollowTheRendererInTheCLocale) {
    // German formatting would change these numbers, so the labels must format in the C locale. The
    // default is restored at the end, and a failed EXPECT does not skip that.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ViewController2DFixture f;
    f.renderer().setWw(-20);
    f.renderer().setWl(-12345);
    EXPECT_EQ(f.controller.wwLabel()->text(), "WW: -20");
    EXPECT_EQ(f.controller.wlLabel()->text(), "WL: -12345");
    f.renderer().setWw(40000);
    EXPECT_EQ(f.controller.wwLabel()->text(), "WW: 40000");
    QLocale::setDefault(QLocale::c());
}

TEST(ViewController2DTest, TheSliderPagesOnlyThroughAVolumeOfSeveralSlices) {
    ViewController2DFixture f;
    // Moving the slider selects the slice at once, and the label follows it one-based.
    f.controller.selectedZslider()->setValue(7);
    EXPECT_EQ(f.renderer().selectedZ(), 7);
    EXPECT_EQ(f.controller.selectedZLabel()->text(), "8/361");

    f.setVolume(1);
    // A one-slice volume keeps slice 0, whatever value the slider is given.
    f.controller.selectedZslider()->setValue(9);
    EXPECT_EQ(f.renderer().selectedZ(), 0);
}

TEST(ViewController2DTest, TheOverlayLiesOverTheGPUViewAndFollowsItsFrame) {
    ViewController2DFixture f;
    AnnotationView* overlay = f.controller.annotationview();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parentWidget(), f.controller.gpuView());
    // Created last among the GPU view's children, so it draws over the labels.
    EXPECT_EQ(f.controller.gpuView()->children().last(), overlay) << "on top of the labels";

    // The first layout of the shown view.
    QResizeEvent resize(QSize(800, 600), QSize());
    QApplication::sendEvent(f.controller.gpuView(), &resize);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 800, 600));

    // A drag on the overlay still changes the window, through the GPU view.
    QApplication::setActiveWindow(f.controller.view());
    const auto send = [overlay](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, overlay->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(overlay, &e);
    };
    // A 10-pixel drag to the right with the left button held. After the next frame, the window
    // width reads 360.
    send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    send(QEvent::MouseMove, {110, 100}, Qt::LeftButton);
    f.frame();
    EXPECT_EQ(f.renderer().ww(), 360);
    EXPECT_EQ(f.controller.wwLabel()->text(), "WW: 360");
}

// Over the slice, the readout names the voxel under the pointer and its value in Hounsfield
// units; beside the slice and after the pointer left, it is empty. Hovering never changes the
// window, and the readout follows the slice shown and the zoom.
TEST(ViewController2DTest, TheReadoutFollowsThePointerAndNeverTheWindow) {
    ViewController2DFixture f;
    AnnotationView* overlay = f.controller.annotationview();
    QResizeEvent resize(QSize(800, 600), QSize());
    QApplication::sendEvent(f.controller.gpuView(), &resize);
    QApplication::setActiveWindow(f.controller.view());
    f.frame();
    const qint64 ww = f.renderer().ww(), wl = f.renderer().wl();
    const auto hover = [overlay](QPointF at) {
        QMouseEvent e(QEvent::MouseMove, at, overlay->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &e);
    };
    EXPECT_TRUE(f.controller.valueLabel()->text().isEmpty());

    // The 512 x 512 phantom spans x 100 ... 700 of the 800 x 600 view.
    hover({400.5, 300.5});
    EXPECT_TRUE(f.controller.valueLabel()->text().startsWith("col 256 row 256 slice 1   ")) << f.controller.valueLabel()->text().toStdString();
    EXPECT_TRUE(f.controller.valueLabel()->text().endsWith(" HU"));
    // Air is -1000 HU give or take the phantom's noise of 6.
    const auto value = [&] { return f.controller.valueLabel()->text().section(' ', -2, -2).toInt(); };
    // Just inside the phantom's top-left corner, which maps to column 0, row 0.
    hover({101, 1});
    EXPECT_NEAR(value(), -1000, 6) << "air in the corner";
    // x = 50 lies left of x = 100, outside the slice, so the readout is empty.
    hover({50, 300});
    EXPECT_TRUE(f.controller.valueLabel()->text().isEmpty()) << "beside the slice";
    hover({400.5, 300.5});
    // Changing the slice updates the readout with the pointer held still.
    f.renderer().setSelectedZ(360);
    EXPECT_TRUE(f.controller.valueLabel()->text().startsWith("col 256 row 256 slice 361   "));
    EXPECT_NEAR(value(), -1000, 6) << "the last slice is air";
    QEvent leave(QEvent::Leave);
    // The leave event goes to the GPU view, under the overlay, and clears the readout.
    QApplication::sendEvent(f.controller.gpuView(), &leave);
    EXPECT_TRUE(f.controller.valueLabel()->text().isEmpty()) << "the pointer left";

    f.frame();
    // After all the hovering, the next frame still shows the window from before it.
    EXPECT_EQ(f.renderer().ww(), ww);
    EXPECT_EQ(f.renderer().wl(), wl);
}
