// The GPU view's frame clock, which draws only when the picture changed, its frame-change
// notification and the drawable size it reports to its delegate.
#include "kit/ui/GPUView.h"
#include "kit/core/NotificationCenter.h"
#include "kit/gpu/RecordingDevice.h"

#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Reports a change when told to, and clears the drawable to the view's clear colour.
struct CountingDelegate : kit::GPUViewDelegate {
    // One per updateInMTKView call, that is one per clock tick; waitTicks counts on this.
    int updates = 0;
    int draws = 0;
    // Draws that had a render pass; a view that is not on screen has none.
    int drawsWithPass = 0;
    // A one-shot flag: exchange returns it and resets it to false, so setting it once reports
    // exactly one change.
    bool changed = false;
    // Every size passed to mtkViewDrawableSizeWillChange, in order.
    std::vector<QSizeF> sizes;
    // Created from the view's device on the first draw and reused after that.
    std::unique_ptr<gpu::CommandQueue> queue;
    bool updateInMTKView(kit::GPUView&) override {
        ++updates;
        return std::exchange(changed, false);
    }
    void drawInMTKView(kit::GPUView& view) override {
        ++draws;
        const gpu::RenderPassDescriptor* pass = view.currentRenderPassDescriptor();
        // Adds 1 when there is a pass and 0 when there is none.
        drawsWithPass += pass != nullptr;
        if (!queue)
            queue = view.device()->newCommandQueue();
        const auto buffer = queue->commandBuffer();
        // Encoding starts and ends at once, so the pass's load action alone fills the drawable
        // with the clear colour. The buffer is committed even when there is no pass.
        if (pass)
            buffer->renderCommandEncoderWithDescriptor(*pass)->endEncoding();
        buffer->commit();
    }
    void mtkViewDrawableSizeWillChange(kit::GPUView&, QSizeF size) override { sizes.push_back(size); }
};

// Lets the running clock tick `n` more times.
void waitTicks(const CountingDelegate& delegate, int n) {
    // The target is counted from the current tick, so this waits for n more ticks and gives up
    // after 10 s.
    const int until = delegate.updates + n;
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.updates >= until; }, 10000));
}

}  // namespace

TEST(GPUViewTest, AHiddenViewGoesOnUpdatingButDrawsNothing) {
    kit::GPUView view(nullptr, std::make_shared<gpu::RecordingDevice>());
    CountingDelegate delegate;
    view.setDelegate(&delegate);
    delegate.changed = true;
    // Three ticks with a change waiting, but the view is never shown, so nothing is drawn.
    waitTicks(delegate, 3);
    EXPECT_EQ(delegate.draws, 0) << "nothing to draw into";
    EXPECT_TRUE(view.needsDisplay()) << "the change waits for the view to be shown";
    // Once paused, 100 ms pass without a single update.
    view.setPaused(true);
    const int updates = delegate.updates;
    QTest::qWait(100);
    EXPECT_EQ(delegate.updates, updates) << "a paused clock runs nothing";
    // The delegate is declared after the view and so is destroyed first; detaching it leaves the
    // view without a pointer to it.
    view.setDelegate(nullptr);
}

TEST(GPUViewTest, TestsStepFramesAndTheSnapshotDrawsWithoutAnUpdate) {
    kit::GPUView view(nullptr, std::make_shared<gpu::RecordingDevice>());
    view.setPaused(true);
    CountingDelegate delegate;
    view.setDelegate(&delegate);
    // A stepped frame runs one update and one draw per call, even though changed is false. There
    // is no pass, because the view is hidden.
    view.drawFrame(nullptr);
    view.drawFrame(nullptr);
    EXPECT_EQ(delegate.updates, 2);
    EXPECT_EQ(delegate.draws, 2) << "a stepped frame draws whether or not anything changed";
    EXPECT_EQ(delegate.drawsWithPass, 0);
    view.drawFrameOffscreen();  // not OpenGL: nothing drawn, nothing updated
    EXPECT_EQ(delegate.updates, 2);
    view.setDelegate(nullptr);
}

TEST(GPUViewTest, AViewAtRestKeepsItsPictureAndAChangeDrawsOnce) {
    // A real device, because this test reads back pixels.
    kit::GPUView view(nullptr, gpu::Device::systemDefault());
    view.setClearColor(Qt::red);
    CountingDelegate delegate;
    view.setDelegate(&delegate);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.drawsWithPass >= 1; }, 10000)) << "the first picture";
    // Five more ticks let the draws caused by showing the view settle.
    waitTicks(delegate, 5);

    const int settled = delegate.draws;
    waitTicks(delegate, 20);
    EXPECT_EQ(delegate.draws, settled) << "no change, no draw";
    EXPECT_FALSE(view.needsDisplay());
    // Qt repaints for reasons of its own; the framebuffer still holds the picture.
    const QImage kept = view.grabFramebuffer();
    EXPECT_EQ(delegate.draws, settled);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept.pixel(100, 50), qRgb(255, 0, 0));

    // One change gives exactly one draw over 20 ticks, because the flag resets when it is read.
    delegate.changed = true;
    waitTicks(delegate, 20);
    EXPECT_EQ(delegate.draws, settled + 1) << "a change draws exactly once";

    view.setClearColor(Qt::blue);
    // A redraw forced without the delegate reporting a change, so the new blue clear colour gets
    // drawn.
    view.setNeedsDisplay();
    waitTicks(delegate, 20);
    EXPECT_EQ(delegate.draws, settled + 2);
    EXPECT_EQ(delegate.drawsWithPass, delegate.draws);
    EXPECT_EQ(view.grabFramebuffer().pixel(100, 50), qRgb(0, 0, 255));
    // The second grab does not draw again either.
    EXPECT_EQ(delegate.draws, settled + 2);
    view.setDelegate(nullptr);
}

TEST(GPUViewTest, FrameChangesAreNotifiedFromTheFirstLayoutOnAndSizesReported) {
    kit::GPUView view(nullptr, gpu::Device::systemDefault());
    // A second view whose changes the observer must not count, because it filters on &view as the
    // sender.
    kit::GPUView other(nullptr, gpu::Device::systemDefault());
    // Paused, so the draws below come only from layout and grabs.
    view.setPaused(true);
    CountingDelegate delegate;
    view.setDelegate(&delegate);
    int notes = 0;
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
    view.grabFramebuffer();
    ASSERT_FALSE(delegate.sizes.empty());
    // In device pixels: at a ratio of 2 the view reports 640×400.
    EXPECT_EQ(delegate.sizes.front(), QSizeF(320, 200) * view.devicePixelRatioF());
    EXPECT_GE(delegate.drawsWithPass, 1);

    const int before = notes;
    const int draws = delegate.draws;
    view.resize(400, 300);
    // Resizing a shown view notifies at once, before any event loop runs.
    EXPECT_GT(notes, before);
    view.grabFramebuffer();
    EXPECT_EQ(delegate.sizes.back(), QSizeF(400, 300) * view.devicePixelRatioF());
    // The new drawable is drawn even though the clock is paused.
    EXPECT_GT(delegate.draws, draws) << "a new drawable is drawn, at rest or not";
    view.setDelegate(nullptr);
}
