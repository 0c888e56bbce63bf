// The 2D viewer's command that opens 3D viewers, under X with 3D windows on a recording GPU:
// the two slots and which window is centred, volumes it refuses with an alert (too few
// slices, colour, too large for the GPU) after storing the window, and an import still on
// its way to the slice renderer.
#include "viewer2d/Viewer3DLauncher.h"

#include "clut/editor/CLUTOpacityView.h"
#include "kit/Alert.h"
#include "kit/Application.h"
#include "kit/Storyboard.h"
#include "kit/Window.h"
#include "kit/gpu/RecordingDevice.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/ViewController2D.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/ViewController3D.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The interface document's 3D scene, its GPU views recording rather than drawing.
void registerScene() {
    kit::Storyboard::named("Main").addScene(
        "WC3D", [] { return std::make_shared<kit::WindowController>(); },
        [] { return std::make_unique<ViewController3D>(std::make_shared<gpu::RecordingDevice>()); });
}

QXData volume(std::uint64_t width, std::uint64_t height, std::uint64_t depth, int bytesPerVoxel = 2) {
    QXData v;
    v.setWidth(width);
    v.setHeight(height);
    v.setDepth(depth);
    v.setCellspaceX(0.5f);
    v.setCellspaceY(0.5f);
    v.setCellspaceZ(2);
    v.setData(std::make_shared<const QByteArray>(
        QByteArray(static_cast<qsizetype>(width * height * depth) * bytesPerVoxel, '\x01')));
    return v;
}

struct Fixture {
    ViewController2D controller{std::make_shared<gpu::RecordingDevice>()};
    std::vector<kit::Alert> alerts;

    Fixture() {
        registerScene();
        controller.view()->resize(400, 300);
        controller.gpuView()->setPaused(true);
        kit::Alert::setTestScript([this](const kit::Alert& alert) {
            alerts.push_back(alert);
            return kit::Alert::FirstButtonReturn;
        });
    }
    ~Fixture() {
        kit::Alert::setTestScript(nullptr);
        for (kit::Window* w : kit::Application::shared().windows())
            delete w;
    }
    QXRenderer2D& renderer() { return *controller.renderer(); }
    void command() { ASSERT_TRUE(controller.tryToPerform("menuShow3DViewerAction", nullptr)); }
    const Viewer3DLauncher& launcher() const { return controller.viewers3D(); }
    static QList<kit::Window*> windows() { return kit::Application::shared().windows(); }
    static bool isCentred(const kit::Window& w) {
        return (w.frameGeometry().center() - w.screen()->availableGeometry().center()).manhattanLength() <= 2;
    }
};

void closeWindow(kit::Window* window) {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST(Viewer3DLauncherTest, TwoSlotsTheSecondCentredTheThirdCommandRaisesTheSecond) {
    Fixture f;
    f.command();
    ASSERT_EQ(f.windows().size(), 1);
    kit::Window* first = f.windows()[0];
    EXPECT_TRUE(f.launcher().slot1().isOpen());
    EXPECT_FALSE(f.launcher().slot2().isOpen());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(Fixture::isCentred(*first)) << "the first slot's window is not centred";
    EXPECT_EQ(f.launcher().slot1().vc, first->contentViewController());
    EXPECT_EQ(first->windowTitle(), "Sample volume - 3D");

    f.command();
    ASSERT_EQ(f.windows().size(), 2);
    kit::Window* second = f.windows()[1];
    EXPECT_TRUE(f.launcher().slot2().isOpen());
    EXPECT_EQ(f.launcher().slot2().wc->window(), second);
    EXPECT_TRUE(Fixture::isCentred(*second));
    EXPECT_NE(f.launcher().slot1().vc, f.launcher().slot2().vc) << "each window its own controller and renderer";

    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    f.command();
    EXPECT_EQ(f.windows(), QList<kit::Window*>({first, second})) << "at most two";
    EXPECT_TRUE(QTest::qWaitForWindowActive(second)) << "the second comes to the front";
    EXPECT_TRUE(f.alerts.empty());

    // A closed window frees its slot; the next command fills it, centred.
    closeWindow(first);
    EXPECT_FALSE(f.launcher().slot1().isOpen());
    f.command();
    ASSERT_EQ(f.windows().size(), 2);
    kit::Window* again = f.windows()[1];
    EXPECT_EQ(f.launcher().slot1().wc->window(), again);
    EXPECT_TRUE(Fixture::isCentred(*again));
    EXPECT_EQ(f.launcher().slot2().wc->window(), second);
}

// Fewer than three slices, or a colour series: the window is stored all the same, and an
// alert says why nothing opens.
TEST(Viewer3DLauncherTest, VolumesItCannotShowStoreTheWindowAndAlert) {
    struct Case {
        const char* name;
        QXData volume;
        int photometric;
        const char* message;
        const char* informative;
    };
    const Case cases[] = {
        {"one slice", volume(4, 4, 1), 2, "The 3D viewer needs at least three slices", "This volume has 1 slice."},
        {"two slices", volume(4, 4, 2), 2, "The 3D viewer needs at least three slices", "This volume has 2 slices."},
        {"colour", volume(4, 4, 3, 4), 0, "The 3D viewer cannot show colour images",
         "This series holds red, green and blue pixels; the 3D viewer renders grey values only."},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.renderer().setVolume(c.volume);
        f.renderer().setPhotointerpret(c.photometric);
        f.renderer().setWw(350);
        f.renderer().setWl(-50);
        f.command();
        EXPECT_TRUE(f.windows().isEmpty()) << c.name;
        EXPECT_FALSE(f.launcher().slot1().isOpen()) << c.name;
        ASSERT_EQ(f.alerts.size(), 1u) << c.name;
        EXPECT_EQ(f.alerts[0].messageText(), c.message);
        EXPECT_EQ(f.alerts[0].informativeText(), c.informative);
        EXPECT_EQ(f.renderer().qxdata()->ww(), 350.0f) << c.name;
        EXPECT_EQ(f.renderer().qxdata()->wl(), -50.0f) << c.name;
    }
}

TEST(Viewer3DLauncherTest, AVolumeTheGpuRefusesOpensNoWindowAndSaysItsSize) {
    Fixture f;
    f.renderer().setVolume(volume(2, 2, 2049));
    f.command();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.windows().isEmpty());
    EXPECT_FALSE(f.launcher().slot1().isOpen());
    ASSERT_EQ(f.alerts.size(), 1u);
    EXPECT_EQ(f.alerts[0].messageText(), "The 3D viewer cannot show this volume");
    EXPECT_TRUE(f.alerts[0].informativeText().contains("2 x 2 x 2049")) << f.alerts[0].informativeText().toStdString();
    EXPECT_TRUE(f.alerts[0].informativeText().contains("2048"));

    // The slot stays free for a volume it can show.
    f.renderer().setVolume(volume(4, 4, 3));
    f.command();
    EXPECT_EQ(f.windows().size(), 1);
    EXPECT_TRUE(f.launcher().slot1().isOpen());
}

// The 3D viewer gets the record, with its buffer shared, and hands it on to its editor.
TEST(Viewer3DLauncherTest, TheHandOverReachesTheRendererAndTheEditor) {
    Fixture f;
    f.renderer().setVolume(volume(8, 6, 5));
    f.command();
    ASSERT_TRUE(f.launcher().slot1().isOpen());
    ViewController3D& vc = *f.launcher().slot1().vc;
    const Float3 extents = vc.renderer()->state().extents();
    EXPECT_FLOAT_EQ(extents.x, 4);
    EXPECT_FLOAT_EQ(extents.y, 3);
    EXPECT_FLOAT_EQ(extents.z, 10);
    EXPECT_EQ(vc.renderer()->state().ww(), 1700) << "every hand-over starts at the renderer's own window";
    EXPECT_EQ(vc.clutopacityview()->curves2().size(), 3) << "the editor's red, green and blue curves";
}

// An import reaches the slice renderer between two frames; a command given before then
// still opens the imported volume, not the one shown before it.
TEST(Viewer3DLauncherTest, AnImportOnItsWayToTheSliceRendererIsTheOneOpened) {
    Fixture f;
    f.renderer().setVolume(volume(8, 6, 5));
    NRRDfmt import;
    import.width = 6;
    import.height = 4;
    import.depth = 7;
    import.cellspaceX = import.cellspaceY = import.cellspaceZ = 1;
    import.data = std::make_shared<const QByteArray>(QByteArray(6 * 4 * 7 * 2, '\x02'));
    f.renderer().updateVolumeDataWithNRRDfmt(&import);
    f.command();
    ASSERT_TRUE(f.launcher().slot1().isOpen());
    const Float3 extents = f.launcher().slot1().vc->renderer()->state().extents();
    EXPECT_FLOAT_EQ(extents.x, 6);
    EXPECT_FLOAT_EQ(extents.y, 4);
    EXPECT_FLOAT_EQ(extents.z, 7);
    EXPECT_EQ(f.renderer().qxdata()->depth(), 7u);
}
