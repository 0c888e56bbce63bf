// Dispatch groups and queues: work that follows a set of blocks, on the main thread.
#include "kit/core/Dispatch.h"

#include "../../support/BusyWorkers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Runs the main thread's event loop until the flag is set (or a generous limit passes).
void runUntil(const std::atomic<bool>& flag) {
    QElapsedTimer clock;
    clock.start();
    while (!flag && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(DispatchTest, NotifyRunsOnTheMainThreadAfterEveryMemberAndSeesAllTheirWrites) {
    const dispatch::Group group;
    std::vector<int> results(64, 0);
    std::atomic<bool> done = false;
    for (int k = 0; k < 64; ++k)
        group.async(dispatch::globalQueue(), [&results, k] {
            QThread::usleep(200);
            results[static_cast<std::size_t>(k)] = k + 1;
        });
    std::vector<int> seen;
    QThread* notifiedOn = nullptr;
    group.notify(dispatch::mainQueue(), [&] {
        seen = results;
        notifiedOn = QThread::currentThread();
        done = true;
    });
    runUntil(done);
    ASSERT_TRUE(done);
    EXPECT_EQ(notifiedOn, QCoreApplication::instance()->thread());
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(seen[static_cast<std::size_t>(k)], k + 1);
}

TEST(DispatchTest, NotifyOnAnIdleGroupStillRunsLaterNotInsideTheCall) {
    const dispatch::Group group;
    std::atomic<bool> done = false;
    group.notify(dispatch::mainQueue(), [&] { done = true; });
    EXPECT_FALSE(done);
    runUntil(done);
    EXPECT_TRUE(done);
}

TEST(DispatchTest, BlocksOfTheGlobalQueueKnowTheyRunOnAWorker) {
    EXPECT_FALSE(dispatch::currentThreadIsWorker());
    const dispatch::Group group;
    std::atomic<bool> onWorker = false;
    group.async(dispatch::globalQueue(), [&] { onWorker = dispatch::currentThreadIsWorker(); });
    group.wait();
    EXPECT_TRUE(onWorker);
    EXPECT_FALSE(dispatch::currentThreadIsWorker());
}

TEST(DispatchTest, WaitReturnsOnceEveryMemberFinished) {
    const dispatch::Group group;
    std::atomic<int> finished = 0;
    for (int k = 0; k < 8; ++k)
        group.async(dispatch::globalQueue(), [&] {
            QThread::msleep(5);
            ++finished;
        });
    group.wait();
    EXPECT_EQ(finished, 8);
}

TEST(DispatchTest, TheMainQueueRunsBlocksInTheOrderGiven) {
    std::vector<int> order;
    std::atomic<bool> done = false;
    for (int k = 0; k < 5; ++k)
        dispatch::mainQueue().async([&order, k] { order.push_back(k); });
    dispatch::mainQueue().async([&] { done = true; });
    runUntil(done);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(DispatchTest, FinishingWorkDropsWhatHasNotStartedAndWaitsForTheRest) {
    std::atomic<int> started = 0, finished = 0;
    for (int k = 0; k < 40; ++k)
        dispatch::globalQueue().async([&] {
            ++started;
            QThread::msleep(20);
            ++finished;
        });
    QThread::msleep(30);
    dispatch::finishWork();
    const int done = finished;
    EXPECT_EQ(done, started.load()) << "every block that started has finished";
    EXPECT_LT(done, 40) << "blocks that had not started were dropped";
    QThread::msleep(60);
    EXPECT_EQ(finished.load(), done) << "nothing runs afterwards";
}

// Long blocks learn that the application is ending, so they can stop early rather than
// hold up the exit; afterwards new work runs as before.
TEST(DispatchTest, RunningBlocksAreToldWhileWorkIsFinishing) {
    std::atomic<bool> running = false, told = false;
    dispatch::globalQueue().async([&] {
        running = true;
        QElapsedTimer clock;
        clock.start();
        while (!dispatch::workIsFinishing() && clock.elapsed() < 30000)
            QThread::msleep(1);
        told = dispatch::workIsFinishing();
    });
    while (!running)
        QThread::msleep(1);
    EXPECT_FALSE(dispatch::workIsFinishing());
    dispatch::finishWork();
    EXPECT_TRUE(told);
    EXPECT_FALSE(dispatch::workIsFinishing());
}

// Qt's raster painter splits a large fill over Qt's global thread pool and waits for the
// parts on the calling thread. The queue's workers, all blocked here on a latch that only
// this test opens, must leave that pool free: the fill returns while they still wait. (A
// watchdog opens the latch after a long while, so a failure fails instead of hanging.)
TEST(DispatchTest, APaintingFillReturnsWhileEveryWorkerIsBusy) {
    support::BusyWorkers busy;
    ASSERT_TRUE(busy.busy()) << "every worker runs a blocked block";
    std::atomic<bool> filled = false, watchdogOpened = false;
    std::thread watchdog([&] {
        QElapsedTimer clock;
        clock.start();
        while (!filled && clock.elapsed() < 30000)
            QThread::msleep(10);
        if (!filled) {
            watchdogOpened = true;
            busy.release();
        }
    });
    QImage image(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        // A translucent colour, as the window's background: blended span by span.
        painter.fillRect(image.rect(), QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.9f));
    }
    filled = true;
    watchdog.join();
    EXPECT_FALSE(watchdogOpened) << "the fill waited for the queue's workers";
    EXPECT_EQ(image.pixelColor(1999, 1999).alpha(), 230);
}
