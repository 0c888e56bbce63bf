// Real OpenGL draws of the three planes of a small volume with a different spacing along
// each axis, stored with its slices and rows reversed, read back as pixels and compared with
// the planes computed on the CPU: the right voxel in the right place, the physical aspect,
// the slabs (folded on the CPU, drawn as a slice), and linear sampling between voxels; and the draw's bindings against what the
// shaders read.
#include "kit/gpu/RecordingDevice.h"
#include "kit/gpu/VolumeTexture.h"
#include "tests/support/PipelineBindings.h"
#include "viewer2d/PlaneRenderer.h"
#include "viewer2d/PlaneReslice.h"
#include "viewer2d/QXMTKView2D.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 6 x 5 x 4 voxels of 0.5 x 0.8 x 1.5 mm; rows run from back to front and slices from head
// to feet, so every plane must turn what it reads. Values 10 ... 250, each voxel its own.
struct StoredTestVolume {
    QXData volume;
    VolumeGeometry geometry;
    StoredTestVolume() {
        std::vector<std::int16_t> voxels(6 * 5 * 4);
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x)
                    voxels[static_cast<std::size_t>((z * 5 + y) * 6 + x)] = static_cast<std::int16_t>(10 + x + 6 * y + 60 * z);
        volume.setWidth(6);
        volume.setHeight(5);
        volume.setDepth(4);
        volume.setData(std::make_shared<const QByteArray>(reinterpret_cast<const char*>(voxels.data()),
                                                          static_cast<qsizetype>(voxels.size() * 2)));
        geometry = VolumeGeometry::identity({0.5, 0.8, 1.5});
        geometry.directions = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
        geometry.oriented = true;
    }
    SlicePlane plane(PlaneKind kind) const { return SlicePlane(kind, {6, 5, 4}, geometry); }
};

// The windowGrey a stored value gets through window 128 / 256.
int windowGrey(int value) { return static_cast<int>(std::lround(std::clamp(value / 256.0, 0.0, 1.0) * 255)); }

class OffscreenPlane {
public:
    explicit OffscreenPlane(const StoredTestVolume& v, QSize size = {240, 200})
        : view_(nullptr, gpu::Device::systemDefault()), renderer_(view_), volume_(v.volume) {
        view_.setPaused(true);
        view_.resize(size);
        view_.setDelegate(&renderer_);
        QString failure;
        texture_ = gpu::newVolumeTexture(*view_.device(), reinterpret_cast<const std::int16_t*>(v.volume.data()->constData()),
                                         {6, 5, 4}, &failure);
        EXPECT_TRUE(texture_) << failure.toStdString();
        renderer_.setWindow(128, 256);
    }
    ~OffscreenPlane() { view_.setDelegate(nullptr); }
    PlaneRenderer& renderer() { return renderer_; }
    void show(const SlicePlane& plane) { renderer_.setVolume(texture_, plane, volume_); }
    QImage frame() { return view_.drawFrameOffscreen(); }
    // The pixel at the centre of plane voxel (column, row).
    QPoint pixelOf(const SlicePlane& plane, double column, double row) const {
        const SlicePlacement& p = renderer_.placement();
        const QPointF mm((column + 0.5) * plane.columnSpacing(), plane.heightMillimetres() - (row + 0.5) * plane.rowSpacing());
        const QPointF point = *p.toView(mm);
        return QPoint(static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(p.view().height() - point.y())));
    }

private:
    QXMTKView2D view_;
    PlaneRenderer renderer_;
    std::shared_ptr<gpu::Texture> texture_;
    QXData volume_;
};

}  // namespace

TEST(PlaneRenderingGL, EveryPlaneShowsTheVoxelsTheCPUReslices) {
    const StoredTestVolume v;
    OffscreenPlane view(v);
    const struct {
        PlaneSlab slab;
        const char* what;
    } slabs[] = {
        {{}, "one slice"},
        {{3.2, SlabMode::Maximum}, "maximum slab"},
        {{3.2, SlabMode::Minimum}, "minimum slab"},
        {{3.2, SlabMode::Mean}, "mean slab"},
    };
    view.renderer().setSampling(PlaneSampling::Nearest);
    for (const PlaneKind kind : {PlaneKind::Axial, PlaneKind::Coronal, PlaneKind::Sagittal}) {
        const SlicePlane plane = v.plane(kind);
        view.show(plane);
        for (const auto& s : slabs) {
            view.renderer().setSlab(s.slab);
            for (int slice = 0; slice < static_cast<int>(plane.slices()); ++slice) {
                view.renderer().setSlice(slice);
                const QImage image = view.frame();
                ASSERT_FALSE(image.isNull());
                const std::vector<std::int16_t> expected = resliceImage(v.volume, plane, slice, s.slab);
                ASSERT_EQ(expected.size(), plane.columns() * plane.rows());
                for (std::uint64_t row = 0; row < plane.rows(); ++row)
                    for (std::uint64_t column = 0; column < plane.columns(); ++column) {
                        const QPoint at = view.pixelOf(plane, static_cast<double>(column), static_cast<double>(row));
                        const int want = windowGrey(expected[row * plane.columns() + column]);
                        // The GPU's mean is not rounded to a stored value.
                        EXPECT_NEAR(qGray(image.pixel(at)), want, 1)
                            << plane.name().toStdString() << ", " << s.what << ", slice " << slice << ", column "
                            << column << ", row " << row;
                    }
            }
        }
    }
}

TEST(PlaneRenderingGL, PlanesAreDrawnAtTheirPhysicalAspect) {
    const StoredTestVolume v;
    OffscreenPlane view(v, {300, 300});
    for (const PlaneKind kind : {PlaneKind::Axial, PlaneKind::Coronal, PlaneKind::Sagittal}) {
        const SlicePlane plane = v.plane(kind);
        view.show(plane);
        const QImage image = view.frame();
        // Every voxel is at least 10 / 256 windowGrey: the plane is the lit rectangle.
        QRect lit;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) > 0)
                    lit |= QRect(x, y, 1, 1);
        const double larger = std::max(plane.widthMillimetres(), plane.heightMillimetres());
        EXPECT_NEAR(lit.width(), 300 * plane.widthMillimetres() / larger, 1.5) << plane.name().toStdString();
        EXPECT_NEAR(lit.height(), 300 * plane.heightMillimetres() / larger, 1.5) << plane.name().toStdString();
    }
}

TEST(PlaneRenderingGL, LinearSamplingBlendsNeighbouringVoxels) {
    const StoredTestVolume v;
    OffscreenPlane view(v, {600, 600});
    const SlicePlane axial = v.plane(PlaneKind::Axial);
    view.show(axial);
    view.renderer().setSlice(0);
    const QImage image = view.frame();
    const std::vector<std::int16_t> expected = resliceImage(v.volume, axial, 0);
    // Halfway between columns 2 and 3 of row 1: the mean of the two, where nearest sampling
    // would give one of them.
    const int left = expected[1 * 6 + 2], right = expected[1 * 6 + 3];
    const QPoint between = view.pixelOf(axial, 2.5, 1);
    EXPECT_NEAR(qGray(image.pixel(between)), windowGrey((left + right) / 2), 1);
    EXPECT_NEAR(qGray(image.pixel(view.pixelOf(axial, 2, 1))), windowGrey(left), 1);
}

TEST(PlaneRenderingGL, EveryDrawBindsWhatThePlaneShadersReadAndNothingElse) {
    const StoredTestVolume v;
    auto device = std::make_shared<gpu::RecordingDevice>();
    QXMTKView2D view(nullptr, device);
    view.setPaused(true);
    view.resize(320, 240);
    PlaneRenderer renderer(view);
    view.setDelegate(&renderer);
    QString failure;
    renderer.setVolume(gpu::newVolumeTexture(*device, reinterpret_cast<const std::int16_t*>(v.volume.data()->constData()),
                                             {6, 5, 4}, &failure),
                       v.plane(PlaneKind::Coronal), v.volume);
    gpu::RenderPassDescriptor pass;
    pass.size = QSize(320, 240);
    view.drawFrame(&pass);
    // A slab is drawn as one slice of its folded voxels, through the slice shader.
    renderer.setSlab({3, SlabMode::Mean});
    view.drawFrame(&pass);
    view.setDelegate(nullptr);
    const auto faults = recordedBindingFaults(*device, *gpu::Device::systemDefault());
    ASSERT_EQ(faults.size(), 2u) << "the plane's and the slab's pipelines draw";
    for (const auto& [pipeline, lines] : faults)
        EXPECT_EQ(lines.join('\n').toStdString(), "") << pipeline.toStdString();
    EXPECT_TRUE(faults.count(QStringLiteral("Plane Pipeline")));
    EXPECT_TRUE(faults.count(QStringLiteral("Slab Pipeline")));
}
