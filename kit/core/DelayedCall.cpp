/*
 * Schedules calls keyed by target and selector on top of a clock. perform stores a request that
 * holds the call and its timer; the timer fires by id, so a request that was cancelled, and whose
 * timer was destroyed with it, is simply not found. QtClock runs single-shot QTimers on the event
 * loop, while ManualClock keeps pending timers in a list and fires them only when advance moves
 * time.
 */
#include "kit/core/DelayedCall.h"

#include <QTimer>

#include <algorithm>

namespace kit {

namespace {

// A perform fires from inside the timer's own timeout signal and then drops the timer, so
// the QTimer is stopped at once but deleted only when the event loop is back in charge.
struct StopAndDeleteLater {
    void operator()(QTimer* timer) const {
        timer->stop();
        timer->deleteLater();
    }
};

class QtTimer final : public DelayedCall::Timer {
public:
    QtTimer(DelayedCall::Duration delay, std::function<void()> fire) : timer_(new QTimer) {
        timer_->setSingleShot(true);
        // The connection ends when the QTimer is deleted, so the call cannot outlive its timer.
        QObject::connect(timer_.get(), &QTimer::timeout, std::move(fire));
        timer_->start(delay);
    }

private:
    std::unique_ptr<QTimer, StopAndDeleteLater> timer_;
};

class QtClock final : public DelayedCall::Clock {
public:
    std::unique_ptr<DelayedCall::Timer> start(DelayedCall::Duration delay, std::function<void()> fire) override {
        return std::make_unique<QtTimer>(delay, std::move(fire));
    }
};

}  // namespace

// sequence orders timers that have equal due times by the order they were started in.
struct DelayedCall::ManualClock::Pending {
    Duration due;
    std::uint64_t sequence;
    std::function<void()> fire;
    bool cancelled = false;
};

class DelayedCall::ManualClock::ManualTimer final : public DelayedCall::Timer {
public:
    explicit ManualTimer(std::weak_ptr<Pending> pending) : pending_(std::move(pending)) {}
    // The weak pointer finds nothing once the timer has fired and been erased; otherwise the
    // pending entry is only marked, and advance removes it.
    ~ManualTimer() override {
        if (const auto pending = pending_.lock())
            pending->cancelled = true;
    }

private:
    std::weak_ptr<Pending> pending_;
};

std::unique_ptr<DelayedCall::Timer> DelayedCall::ManualClock::start(Duration delay, std::function<void()> fire) {
    auto pending = std::make_shared<Pending>(Pending{now_ + delay, nextSequence_++, std::move(fire)});
    pending_.push_back(pending);
    return std::make_unique<ManualTimer>(pending);
}

void DelayedCall::ManualClock::advance(Duration by) {
    const Duration until = now_ + by;
    for (;;) {
        // Cleared again each round, because a call that just fired may have cancelled others.
        std::erase_if(pending_, [](const auto& p) { return p->cancelled; });
        const auto next = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
            // Two timers due at 10 ms, with sequences 2 and 1, fire sequence 1 first.
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        // A timer due exactly at `until` still fires.
        if (next == pending_.end() || (*next)->due > until)
            break;
        const std::shared_ptr<Pending> due = *next;
        pending_.erase(next);
        // Time moves to the timer's due time before its call runs; a timer started inside the call
        // is due from there and may fire within the same advance.
        now_ = due->due;
        due->fire();
    }
    now_ = until;
}

DelayedCall& DelayedCall::mainThread() {
    static QtClock clock;
    // The clock is made first, so it outlives the scheduler that holds a reference to it.
    static DelayedCall scheduler(clock);
    return scheduler;
}

DelayedCall::DelayedCall(Clock& clock) : clock_(clock) {}

DelayedCall::~DelayedCall() = default;

void DelayedCall::perform(const void* target, std::string_view selector, Duration delay, std::function<void()> call) {
    const std::uint64_t id = nextId_++;
    // The callback captures the id, not an iterator, since the vector moves its requests as it
    // changes.
    auto timer = clock_.start(delay, [this, id] { fire(id); });
    requests_.push_back(Request{target, std::string(selector), id, std::move(call), std::move(timer)});
}

void DelayedCall::cancelPreviousPerformRequests(const void* target, std::string_view selector) {
    // Erasing a request destroys its timer, which cancels the pending fire.
    std::erase_if(requests_, [&](const Request& r) { return r.target == target && r.selector == selector; });
}

bool DelayedCall::hasPendingPerform(const void* target, std::string_view selector) const {
    return std::any_of(requests_.begin(), requests_.end(),
                       [&](const Request& r) { return r.target == target && r.selector == selector; });
}

void DelayedCall::fire(std::uint64_t id) {
    const auto it = std::find_if(requests_.begin(), requests_.end(), [id](const Request& r) { return r.id == id; });
    // Not found when the request was cancelled before its timer fired.
    if (it == requests_.end())
        return;
    // Taken out before the call, which may schedule or cancel performs of its own.
    Request request = std::move(*it);
    requests_.erase(it);
    request.call();
}

}  // namespace kit
