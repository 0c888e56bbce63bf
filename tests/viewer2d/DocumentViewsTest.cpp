// Two 2D windows' contents over one document, on the recording GPU: a load from one replaces
// the volume in both, a refusal keeps the document's volume and both pictures, and the
// window and slice of one follow the other through the document.
#include "document/VolumeDocument.h"
#include "kit/ui/Alert.h"
#include "kit/gpu/RecordingDevice.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/ViewController2D.h"

#include "../loading/SeriesFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two controllers are built over one shared document and one recording device, so both views'
// frames land in the same committed list. Every alert raised during a test is recorded and
// answered with its first button.
struct DocumentViewsFixture {
    std::shared_ptr<gpu::RecordingDevice> device = std::make_shared<gpu::RecordingDevice>();
    std::shared_ptr<VolumeDocument> document = std::make_shared<VolumeDocument>();
    std::unique_ptr<ViewController2D> first, second;
    std::vector<kit::Alert> alerts;
    QTemporaryDir dir;

    DocumentViewsFixture() {
        // The sample is opened before either controller exists, so both start from the same
        // volume; the open is expected to return an empty optional.
        EXPECT_EQ(document->openSample(), std::nullopt);
        first = std::make_unique<ViewController2D>(device, document);
        second = std::make_unique<ViewController2D>(device, document);
        for (ViewController2D* c : {first.get(), second.get()}) {
            c->view()->resize(400, 300);
            // Paused, so a frame is drawn only when picture calls drawFrame itself.
            c->gpuView()->setPaused(true);
        }
        // The lambda captures this, so it must be cleared before the fixture dies; each refused
        // open then shows as one more entry in alerts.
        kit::Alert::setTestScript([this](const kit::Alert& alert) {
            alerts.push_back(alert);
            return kit::Alert::FirstButtonReturn;
        });
    }
    // Clearing the script keeps later code from calling into this destroyed fixture.
    ~DocumentViewsFixture() { kit::Alert::setTestScript(nullptr); }

    // What one drawn frame of the view shows: the checksum of the slice texture it binds and
    // the window it sends; nothing without a draw.
    std::pair<std::uint64_t, QByteArray> picture(ViewController2D& c) {
        gpu::RenderPassDescriptor pass;
        // The pass has the same 400 by 300 size the views were resized to.
        pass.size = QSize(400, 300);
        c.gpuView()->drawFrame(&pass);
        std::pair<std::uint64_t, QByteArray> shown{0, {}};
        // Reads only the first encoder of the last committed buffer, which is the frame just
        // drawn. A later matching command overwrites an earlier one, and a frame with no texture
        // or no window bytes leaves 0 or an empty array.
        for (const gpu::RecordedCommand& command : device->committed().back().encoders.at(0).commands) {
            if (command.kind == gpu::RecordedCommand::Kind::FragmentTexture)
                if (const auto* t = dynamic_cast<const gpu::RecordingTexture*>(static_cast<const gpu::Texture*>(command.object)))
                    shown.first = t->checksum();
            if (command.kind == gpu::RecordedCommand::Kind::VertexBytes && command.index == 2)
                shown.second = command.bytes;
        }
        return shown;
    }
    void settle() {
        // Waits at most 30 seconds while the document reports loading, so a load that never ends
        // fails the expectations instead of hanging. The last processEvents delivers what was
        // posted as the load finished.
        QElapsedTimer clock;
        clock.start();
        while (document->isLoading() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }
};

}  // namespace

// The cases run in order on one fixture, so each case's before pictures are what the previous case
// left; only the first view opens paths, and both views are checked.
TEST(DocumentViewsTest, ALoadReachesEveryViewAndARefusalChangesNone) {
    struct Case {
        const char* what;
        const char* path;  // in the fixture's folder
        bool opens;
        std::uint64_t depth;  // what both views show afterwards
    };
    const Case cases[] = {
        {"a series", "series", true, 3},
        {"a path that does not exist", "missing", false, 3},
        {"a file of the wrong kind", "notes.txt", false, 3},
        {"a series again", "series", true, 3},
    };
    DocumentViewsFixture f;
    // The 3 slices written here are the depth every case expects, refusals included, since a
    // refusal keeps the series opened before it.
    ASSERT_TRUE(series::writeSeries(f.dir.filePath("series"), 3));
    // Text: a DICOM file opens whatever its name.
    QFile notes(f.dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // "not DICOM\n" is 10 bytes, so a short write stops the test here.
    ASSERT_EQ(notes.write("not DICOM\n"), 10);
    notes.close();
    for (const Case& c : cases) {
        const auto before1 = f.picture(*f.first);
        const auto before2 = f.picture(*f.second);
        ASSERT_NE(before1.first, 0u) << c.what << ": a slice is drawn";
        // Copied before the open so that a refusal can be compared with the voxels the first view
        // already had.
        const VoxelBuffer shown = f.first->renderer()->data();
        const std::size_t alerts = f.alerts.size();
        f.first->openPath(f.dir.filePath(QString::fromLatin1(c.path)));
        f.settle();
        // A refusal raises exactly one alert, and a successful open raises none.
        EXPECT_EQ(f.alerts.size(), alerts + (c.opens ? 0 : 1)) << c.what;
        for (ViewController2D* view : {f.first.get(), f.second.get()}) {
            EXPECT_EQ(view->renderer()->volume().depth(), c.depth) << c.what;
            // Both renderers must show the voxels the document now holds, whichever view opened
            // them.
            EXPECT_EQ(view->renderer()->data(), f.document->volume()->data()) << c.what << ": the document's voxels";
            EXPECT_EQ(view->renderer()->selectedZ(), 0) << c.what;
        }
        if (!c.opens) {
            EXPECT_EQ(f.first->renderer()->data(), shown) << c.what;
            // Redrawing after a refusal must give the same checksum and window bytes as before.
            EXPECT_EQ(f.picture(*f.first), before1) << c.what << ": the first view's picture stays";
            EXPECT_EQ(f.picture(*f.second), before2) << c.what << ": the second view's picture stays";
        }
    }
    // Only the first view opened anything, yet the second view's label shows the written series's
    // patient name.
    EXPECT_EQ(f.second->patientNameLabel()->text(), "Patient Name:Series Fixture") << "the other view's labels follow";
}

// Each change made through one side reaches the other through the document: the window from the
// first view, the slice from the second, and a point set on the document itself.
TEST(DocumentViewsTest, WindowAndSliceFollowThroughTheDocument) {
    DocumentViewsFixture f;
    // The arguments are level then width, as the second view's wl and ww show.
    f.first->renderer()->setWindow(40, 80);
    EXPECT_EQ(f.document->window(), (DisplayWindow{40, 80}));
    EXPECT_EQ(f.second->renderer()->wl(), 40);
    EXPECT_EQ(f.second->renderer()->ww(), 80);
    f.second->renderer()->showSlice(120);
    EXPECT_EQ(f.document->point().voxel[2], 120);
    EXPECT_EQ(f.first->renderer()->selectedZ(), 120);
    // z 400 lies beyond the sample, and both views land on slice 360.
    f.document->setPoint({0, 0, 400});
    EXPECT_EQ(f.first->renderer()->selectedZ(), 360) << "kept within the volume";
    EXPECT_EQ(f.second->renderer()->selectedZ(), 360);
}
