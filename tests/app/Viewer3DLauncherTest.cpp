// The command that opens 3D viewers on a document, under X with 3D windows on a recording
// GPU: the document's two slots, their titles and cascading places, the volumes it refuses
// (too few slices, colour, too large for the GPU, none), and a 3D viewer taking its volume
// once.
#include "app/Viewer3DLauncher.h"

#include "app/WindowCascade.h"
#include "app/WindowController3D.h"
#include "clut/editor/CLUTOpacityView.h"
#include "document/VolumeDocument.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "kit/gpu/RecordingDevice.h"
#include "kit/core/UserDefaults.h"
#include "viewer3d/PointMarker.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/ViewController3D.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

VolumeLoad volumeLoad(std::uint64_t width, std::uint64_t height, std::uint64_t depth, int photometric = 2) {
    auto v = std::make_shared<QXData>();
    v->setWidth(width);
    v->setHeight(height);
    v->setDepth(depth);
    v->setCellspaceX(0.5f);
    v->setCellspaceY(0.5f);
    v->setCellspaceZ(2);
    const int bytesPerVoxel = photometric == 0 ? 4 : 2;
    v->setData(std::make_shared<const QByteArray>(
        QByteArray(static_cast<qsizetype>(width * height * depth) * bytesPerVoxel, '\x01')));
    VolumeLoad loaded;
    loaded.volume = v;
    loaded.photometric = photometric;
    loaded.volumeName = QStringLiteral("Phantom Head");
    loaded.source.path = QStringLiteral("/data/head");
    return loaded;
}

struct Viewer3DLauncherFixture {
    VolumeDocument document;
    WindowCascade cascade;
    Viewer3DLauncher launcher{document, cascade, std::make_shared<gpu::RecordingDevice>()};

    Viewer3DLauncherFixture() { EXPECT_EQ(document.openSample(), std::nullopt); }
    ~Viewer3DLauncherFixture() {
        for (kit::Window* w : kit::Application::shared().windows())
            delete w;
    }
    static QList<kit::Window*> windows() { return kit::Application::shared().windows(); }
};

void closeWindow(kit::Window* window) {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST(Viewer3DLauncherTest, TwoSlotsWithTheirOwnTitlesAndPlacesTheThirdCommandRaisesTheSecond) {
    Viewer3DLauncherFixture f;
    EXPECT_EQ(f.launcher.show3DViewer(), std::nullopt);
    ASSERT_EQ(f.windows().size(), 1);
    kit::Window* first = f.windows()[0];
    EXPECT_TRUE(f.launcher.slot1().isOpen());
    EXPECT_FALSE(f.launcher.slot2().isOpen());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(f.launcher.slot1().vc, first->contentViewController());
    EXPECT_EQ(first->windowTitle(), "Sample volume - 3D");

    EXPECT_EQ(f.launcher.show3DViewer(), std::nullopt);
    ASSERT_EQ(f.windows().size(), 2);
    kit::Window* second = f.windows()[1];
    EXPECT_EQ(f.launcher.slot2().wc->window(), second);
    EXPECT_EQ(second->windowTitle(), "Sample volume - 3D (2)");
    EXPECT_NE(f.launcher.slot1().vc, f.launcher.slot2().vc) << "each window its own controller and renderer";
    EXPECT_EQ(second->pos() - first->pos(), QPoint(WindowCascade::kOffset, WindowCascade::kOffset))
        << "cascaded from the first";
    EXPECT_TRUE(second->screen()->availableGeometry().contains(second->frameGeometry())) << "wholly on the screen";

    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    EXPECT_EQ(f.launcher.show3DViewer(), std::nullopt);
    EXPECT_EQ(f.windows(), QList<kit::Window*>({first, second})) << "at most two";
    EXPECT_TRUE(QTest::qWaitForWindowActive(second)) << "the second comes to the front";

    // A closed window frees its slot; the next command fills it, placed after the last one.
    closeWindow(first);
    EXPECT_FALSE(f.launcher.slot1().isOpen());
    EXPECT_EQ(f.launcher.openCount(), 1);
    EXPECT_EQ(f.launcher.show3DViewer(), std::nullopt);
    ASSERT_EQ(f.windows().size(), 2);
    kit::Window* again = f.windows()[1];
    EXPECT_EQ(f.launcher.slot1().wc->window(), again);
    EXPECT_EQ(again->windowTitle(), "Sample volume - 3D");
    EXPECT_NE(again->pos(), second->pos());
    EXPECT_EQ(f.launcher.slot2().wc->window(), second);
}

TEST(Viewer3DLauncherTest, VolumesItCannotShowAreRefusedWithTheReasonAndThePath) {
    struct Case {
        const char* name;
        std::optional<VolumeLoad> volume;  // none: an empty document
        const char* message;
        const char* informative;  // contained in the text
    };
    const Case cases[] = {
        {"one slice", volumeLoad(4, 4, 1), "The 3D viewer needs at least three slices", "This volume has 1 slice."},
        {"two slices", volumeLoad(4, 4, 2), "The 3D viewer needs at least three slices", "This volume has 2 slices."},
        {"colour", volumeLoad(4, 4, 3, 0), "The 3D viewer cannot show colour images",
         "This series holds red, green and blue pixels; the 3D viewer renders grey values only."},
        {"larger than the GPU holds", volumeLoad(2, 2, 2049), "The 3D viewer cannot show this volume", "2 x 2 x 2049"},
        {"no volume", std::nullopt, "There is no volume to show in 3D", "Open a DICOM series"},
    };
    for (const Case& c : cases) {
        VolumeDocument document;
        WindowCascade cascade;
        Viewer3DLauncher launcher(document, cascade, std::make_shared<gpu::RecordingDevice>());
        if (c.volume) {
            ASSERT_EQ(document.open(*c.volume), std::nullopt) << c.name;
        }
        const std::optional<Refusal> refusal = launcher.show3DViewer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(refusal) << c.name;
        EXPECT_EQ(refusal->messageText, c.message) << c.name;
        EXPECT_TRUE(refusal->informativeText.contains(QString::fromUtf8(c.informative)))
            << c.name << ": " << refusal->informativeText.toStdString();
        EXPECT_EQ(refusal->path, c.volume ? QStringLiteral("/data/head") : QString()) << c.name;
        EXPECT_TRUE(kit::Application::shared().windows().isEmpty()) << c.name;
        EXPECT_FALSE(launcher.slot1().isOpen()) << c.name;
        // The slot stays free for a volume it can show.
        ASSERT_EQ(document.open(volumeLoad(4, 4, 3)), std::nullopt);
        EXPECT_EQ(launcher.show3DViewer(), std::nullopt) << c.name;
        EXPECT_TRUE(launcher.slot1().isOpen()) << c.name;
        for (kit::Window* w : kit::Application::shared().windows())
            delete w;
    }
}

// The 3D viewer gets the record, its buffer shared, hands it on to its editor, and keeps it
// when the document loads another: it takes the volume once.
TEST(Viewer3DLauncherTest, TheVolumeIsTakenOnceByTheRendererAndTheEditor) {
    Viewer3DLauncherFixture f;
    ASSERT_EQ(f.document.open(volumeLoad(8, 6, 5)), std::nullopt);
    EXPECT_EQ(f.launcher.show3DViewer(), std::nullopt);
    ASSERT_TRUE(f.launcher.slot1().isOpen());
    ViewController3D& vc = *f.launcher.slot1().vc;
    const Float3 extents = vc.renderer()->state().extents();
    EXPECT_FLOAT_EQ(extents.x, 4);
    EXPECT_FLOAT_EQ(extents.y, 3);
    EXPECT_FLOAT_EQ(extents.z, 10);
    EXPECT_EQ(vc.renderer()->state().ww(), 1700) << "every hand-over starts at the renderer's own window";
    EXPECT_EQ(vc.clutopacityview()->curves2().size(), 3) << "the editor's red, green and blue curves";
    EXPECT_EQ(f.launcher.slot1().wc->window()->windowTitle(), "Phantom Head - 3D");

    ASSERT_EQ(f.document.open(volumeLoad(6, 4, 7)), std::nullopt);
    EXPECT_FLOAT_EQ(vc.renderer()->state().extents().z, 10) << "the open 3D viewer keeps its volume";
    EXPECT_EQ(f.launcher.show3DViewer(), std::nullopt);
    EXPECT_FLOAT_EQ(f.launcher.slot2().vc->renderer()->state().extents().z, 14) << "a new one takes the new volume";
}

// A 3D viewer opens on the patient seen from the front, head up, from the document's
// orientation, whatever the order the volume was stored in.
TEST(Viewer3DLauncherTest, AViewerOpensOnThePatientFromTheFront) {
    Viewer3DLauncherFixture f;
    VolumeLoad load = volumeLoad(8, 6, 5);
    // Columns to the patient's right, rows to the front, slices upwards.
    load.geometry.directions = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    load.geometry.oriented = true;
    ASSERT_EQ(f.document.open(load), std::nullopt);
    EXPECT_EQ(f.launcher.show3DViewer(), std::nullopt);
    ASSERT_TRUE(f.launcher.slot1().isOpen());
    VolumeViewingState& state = f.launcher.slot1().vc->renderer()->state();
    state.update({});
    const Float4 eye = state.uniforms().cameraPosition;
    EXPECT_LT(eye.y, 0) << "the eye in front of the patient (anterior is -y)";
    EXPECT_NEAR(eye.x, 0, 1e-5f);
    EXPECT_NEAR(eye.z, 0, 1e-5f);
    // The last column (the patient's right) on the left of the picture, the last slice on top.
    const std::optional<QPointF> right = state.deviceCoordinates({7, 2.5, 2});
    const std::optional<QPointF> top = state.deviceCoordinates({3.5, 2.5, 4});
    ASSERT_TRUE(right && top);
    EXPECT_LT(right->x(), -0.1);
    EXPECT_GT(top->y(), 0.1);
}

// The curves an editor leaves are the document's, and the next editor starts from them,
// the opacity curve still the opacity curve.
TEST(Viewer3DLauncherTest, ANewEditorStartsFromTheCurvesTheDocumentHolds) {
    Viewer3DLauncherFixture f;
    EXPECT_EQ(f.launcher.show3DViewer(), std::nullopt);
    CLUTOpacityModel& first = f.launcher.slot1().vc->clutopacityview()->model();
    first.newCurve();
    first.setSelectedCurveChannel(CLUTOpacityModel::kOpacityChannel);
    ASSERT_EQ(first.curves2().size(), 4);
    ASSERT_TRUE(first.curves().drivesOpacity(0));
    EXPECT_EQ(f.document.curves().curves, first.curves2());
    EXPECT_EQ(f.launcher.show3DViewer(), std::nullopt);
    const CLUTOpacityModel& second = f.launcher.slot2().vc->clutopacityview()->model();
    EXPECT_EQ(second.curves2(), first.curves2());
    EXPECT_TRUE(second.curves().drivesOpacity(0)) << "the opacity curve was lost on the way";
}

// The point found in the planes shown in the 3D window, when the user asks for it: it
// follows the document's point, and goes when the document takes another volume.
TEST(Viewer3DLauncherTest, TheCrosshairPointIsMarkedInThe3DViewWhenAskedFor) {
    Viewer3DLauncherFixture f;
    ASSERT_EQ(f.document.open(volumeLoad(8, 6, 5)), std::nullopt);
    ASSERT_EQ(f.launcher.show3DViewer(), std::nullopt);
    ViewController3D& vc = *f.launcher.slot1().vc;
    vc.qxmtkview()->resize(400, 300);
    vc.renderer()->mtkViewDrawableSizeWillChange(*vc.qxmtkview(), QSizeF(400, 300));
    vc.renderer()->state().update({});
    ASSERT_NE(vc.pointMarker(), nullptr);
    EXPECT_FALSE(ViewController3D::pointMarkerShown()) << "off until asked for";
    EXPECT_FALSE(vc.pointMarker()->position());

    vc.setPointMarkerShown(true);
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey(QStringLiteral("crosshairIn3D")).toBool());
    f.document.setPoint({3.5, 2.5, 2});
    ASSERT_TRUE(vc.pointMarker()->position());
    EXPECT_NEAR(vc.pointMarker()->position()->x(), 200, 0.5) << "the volume's middle is the picture's";
    EXPECT_NEAR(vc.pointMarker()->position()->y(), 150, 0.5);
    f.document.setPoint({0, 2.5, 2});
    ASSERT_TRUE(vc.pointMarker()->position());
    EXPECT_GT(std::fabs(vc.pointMarker()->position()->x() - 200), 5) << "it follows the point";

    vc.setPointMarkerShown(false);
    EXPECT_FALSE(vc.pointMarker()->position());
    vc.setPointMarkerShown(true);
    ASSERT_EQ(f.document.open(volumeLoad(6, 4, 7)), std::nullopt);
    EXPECT_FALSE(vc.pointMarker()->position()) << "the document's point is in a volume this window does not show";
    vc.setPointMarkerShown(false);
}
