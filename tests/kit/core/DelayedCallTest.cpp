/*
 * Tests a scheduler that runs callbacks keyed by a target pointer and a selector after a delay. It
 * is driven either by a manual clock that the test advances or by the Qt event loop on the main
 * thread. Due calls fire in time order, and ties fire in the order they were scheduled. Cancelling
 * removes every pending call for one target and selector. Callbacks may schedule and cancel from
 * inside their own call, and destroying the scheduler drops whatever is still pending.
 */
#include "kit/core/DelayedCall.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using kit::DelayedCall;
using namespace std::chrono_literals;

TEST(DelayedCallTest, FiresInDueOrderOnTheManualClock) {
    DelayedCall::ManualClock clock;
    DelayedCall calls(clock);
    std::string log;
    // a and b serve only as distinct addresses for targets.
    const int a = 0, b = 0;
    calls.perform(&a, "late", 300ms, [&] { log += "late@" + std::to_string(clock.now().count()) + " "; });
    calls.perform(&b, "early", 100ms, [&] { log += "early@" + std::to_string(clock.now().count()) + " "; });
    // Due at 100 like "early" but scheduled after it, so it fires second.
    calls.perform(&a, "tie", 100ms, [&] { log += "tie "; });
    clock.advance(99ms);
    EXPECT_EQ(log, "");
    // The callbacks read 100 and 300, so the clock steps through each due time in turn before
    // settling at 99 + 1000 = 1099.
    clock.advance(1s);
    EXPECT_EQ(log, "early@100 tie late@300 ");
    EXPECT_EQ(clock.now(), 1099ms);
    EXPECT_FALSE(calls.hasPendingPerform(&a, "late"));
}

TEST(DelayedCallTest, CancelsByTargetAndSelectorOnly) {
    DelayedCall::ManualClock clock;
    DelayedCall calls(clock);
    const int a = 0, b = 0;
    std::string log;
    calls.perform(&a, "final", 500ms, [&] { log += "a.final "; });
    calls.perform(&a, "final", 600ms, [&] { log += "a.final2 "; });
    calls.perform(&a, "other", 500ms, [&] { log += "a.other "; });
    calls.perform(&b, "final", 500ms, [&] { log += "b.final "; });
    // Both pending a/"final" calls go, while a/"other" and b/"final" stay.
    calls.cancelPreviousPerformRequests(&a, "final");
    EXPECT_FALSE(calls.hasPendingPerform(&a, "final"));
    EXPECT_TRUE(calls.hasPendingPerform(&a, "other"));
    clock.advance(1s);
    EXPECT_EQ(log, "a.other b.final ");
}

TEST(DelayedCallTest, APerformMayScheduleAndCancelFromInsideItsCall) {
    DelayedCall::ManualClock clock;
    DelayedCall calls(clock);
    const int a = 0;
    std::vector<long> fired;
    calls.perform(&a, "victim", 150ms, [&] { fired.push_back(-1); });
    // Fires at 100 and cancels "victim" (due 150) before it can run, then reschedules itself 100
    // ms on, until it has fired three times: 100, 200, 300.
    std::function<void()> again = [&] {
        fired.push_back(long(clock.now().count()));
        calls.cancelPreviousPerformRequests(&a, "victim");
        if (fired.size() < 3)
            calls.perform(&a, "again", 100ms, again);
    };
    calls.perform(&a, "again", 100ms, again);
    clock.advance(1s);
    EXPECT_EQ(fired, (std::vector<long>{100, 200, 300}));
}

TEST(DelayedCallTest, NothingFiresAfterTheSchedulerIsGone) {
    DelayedCall::ManualClock clock;
    bool fired = false;
    {
        DelayedCall calls(clock);
        calls.perform(&clock, "x", 10ms, [&] { fired = true; });
    }
    clock.advance(1s);
    EXPECT_FALSE(fired);
}

TEST(DelayedCallTest, MainThreadSchedulerRunsOnTheQtEventLoop) {
    DelayedCall& calls = DelayedCall::mainThread();
    const int target = 0;
    std::string log;
    // Even a zero delay waits for the event loop, as the check below expects.
    calls.perform(&target, "cancelled", 0ms, [&] { log += "cancelled "; });
    calls.perform(&target, "kept", 0ms, [&] { log += "kept "; });
    calls.cancelPreviousPerformRequests(&target, "cancelled");
    EXPECT_TRUE(log.empty());  // never inside perform itself
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.empty(); }, 5000));
    // One more pass lets any other due call run, so a cancelled one that still fired would show in
    // the log.
    QCoreApplication::processEvents();
    EXPECT_EQ(log, "kept ");
    EXPECT_FALSE(calls.hasPendingPerform(&target, "kept"));
}
