// The GPU view's frame clock, its frame-change notification and the drawable size it
// reports to its delegate.
#include "kit/GPUView.h"
#include "kit/NotificationCenter.h"
#include "kit/gpu/RecordingDevice.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts every draw call and, separately, the ones where the view offered a render pass
// descriptor, and records each drawable size the view reports.
struct CountingDelegate : kit::GPUViewDelegate {
    int frames = 0;
    int framesWithPass = 0;
    std::vector<QSizeF> sizes;
    void drawInMTKView(kit::GPUView& view) override {
        ++frames;
        framesWithPass += view.currentRenderPassDescriptor() != nullptr;
    }
    void mtkViewDrawableSizeWillChange(kit::GPUView&, QSizeF size) override { sizes.push_back(size); }
};

}  // namespace

TEST(GPUViewTest, HiddenViewKeepsCallingItsDelegateWithoutARenderPass) {
    // The view is never shown, yet the test expects its clock to reach three frames within ten
    // seconds, each one without a descriptor.
    kit::GPUView view(nullptr, std::make_shared<gpu::RecordingDevice>());
    CountingDelegate delegate;
    view.setDelegate(&delegate);
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.frames >= 3; }, 10000))
        << "the frame clock runs while the view is hidden";
    EXPECT_EQ(delegate.framesWithPass, 0);
    view.setPaused(true);
    const int frames = delegate.frames;
    QTest::qWait(100);
    EXPECT_EQ(delegate.frames, frames) << "a paused clock draws nothing";
    // The delegate is declared after the view and is destroyed before it, so it is detached first
    // to keep the view from calling it after that.
    view.setDelegate(nullptr);
}

TEST(GPUViewTest, FrameChangesAreNotifiedFromTheFirstLayoutOnAndSizesReported) {
    kit::GPUView view(nullptr, gpu::Device::systemDefault());
    kit::GPUView other(nullptr, gpu::Device::systemDefault());
    // With the clock paused, the test expects drawing, and so a descriptor, to come from
    // grabFramebuffer.
    view.setPaused(true);
    CountingDelegate delegate;
    view.setDelegate(&delegate);
    int notes = 0;
    // The observer is bound to &view as sender, so resizing and showing other must not count; the
    // token keeps the observation alive until the end of the test.
    const auto token = kit::NotificationCenter::defaultCenter().addObserver(
        kit::GPUView::frameDidChangeNotification, &view, [&](const kit::Notification& n) {
            EXPECT_EQ(n.sender, &view);
            ++notes;
        });
    view.resize(320, 200);
    other.resize(100, 100);
    other.show();
    EXPECT_EQ(notes, 0) << "nothing is laid out before the view is shown, and other views are filtered out";
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_GE(notes, 1) << "the first layout counts as a frame change";
    const QImage first = view.grabFramebuffer();
    ASSERT_FALSE(delegate.sizes.empty());
    // Sizes are reported in device pixels: at a ratio of 2, 320 by 200 would arrive as 640 by 400.
    EXPECT_EQ(delegate.sizes.front(), QSizeF(320, 200) * view.devicePixelRatioF());
    EXPECT_GE(delegate.framesWithPass, 1);

    const int before = notes;
    view.resize(400, 300);
    // Once the view is shown, a resize is expected to notify at once, without the event loop
    // running.
    EXPECT_GT(notes, before);
    view.grabFramebuffer();
    EXPECT_EQ(delegate.sizes.back(), QSizeF(400, 300) * view.devicePixelRatioF());
    view.setDelegate(nullptr);
}
