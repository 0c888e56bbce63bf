#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Delayed performs on the thread that owns the scheduler, keyed by target and selector
// (performSelector:withObject:afterDelay: and cancelPreviousPerformRequestsWithTarget:
// selector:). The clock is injectable, so that tests step time instead of waiting.
class DelayedCall {
public:
    using Duration = std::chrono::milliseconds;

    // A started timer; destroying it before it fires cancels it.
    class Timer {
    public:
        virtual ~Timer() = default;
    };

    class Clock {
    public:
        virtual ~Clock() = default;
        // Calls `fire` once, `delay` from now, unless the returned timer is destroyed first.
        [[nodiscard]] virtual std::unique_ptr<Timer> start(Duration delay, std::function<void()> fire) = 0;
    };

    // Time that moves only when told to; timers fire in the order of their due times,
    // each seeing the clock at its own due time.
    class ManualClock final : public Clock {
    public:
        [[nodiscard]] std::unique_ptr<Timer> start(Duration delay, std::function<void()> fire) override;
        void advance(Duration by);
        Duration now() const { return now_; }

    private:
        struct Pending;
        class ManualTimer;
        Duration now_{0};
        std::uint64_t nextSequence_ = 0;
        std::vector<std::shared_ptr<Pending>> pending_;
    };

    // The main thread's scheduler, on QTimer (needs the Qt event loop to fire).
    static DelayedCall& mainThread();

    explicit DelayedCall(Clock& clock);
    DelayedCall(const DelayedCall&) = delete;
    DelayedCall& operator=(const DelayedCall&) = delete;
    ~DelayedCall();

    void perform(const void* target, std::string_view selector, Duration delay, std::function<void()> call);
    // Cancels every pending perform of that selector on that target.
    void cancelPreviousPerformRequests(const void* target, std::string_view selector);
    bool hasPendingPerform(const void* target, std::string_view selector) const;

private:
    struct Request {
        const void* target;
        std::string selector;
        std::uint64_t id;
        std::function<void()> call;
        std::unique_ptr<Timer> timer;
    };
    void fire(std::uint64_t id);

    Clock& clock_;
    std::uint64_t nextId_ = 0;
    std::vector<Request> requests_;
};

}  // namespace kit
