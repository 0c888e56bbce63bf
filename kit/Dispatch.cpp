/*
 * Offers two queues behind one interface, Qt's global thread pool and the main event loop, and
 * wraps each block for ThreadSanitizer. Group::async raises a pending count before queueing and
 * wraps the block so it calls leave once it has run. When the count falls to 0, leave posts the
 * stored notifications to their queues and wakes wait. Each block captures the shared State, so
 * the count outlives the Group that started it.
 */
#include "kit/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>

#include <utility>
#include <vector>

namespace dispatch {

namespace {

// Qt's pool and event queue hand blocks over under locks that ThreadSanitizer cannot see
// (Qt is not instrumented). Passing each block through a standard mutex as well makes the
// hand-over, and so everything written before it, visible to the checker.
class HandOff {
public:
    // The empty critical section here, on the side that queues the block, pairs with the one taken
    // just before the block runs.
    Block wrap(Block block) {
        { const std::lock_guard lock(mutex_); }
        return [this, block = std::move(block)] {
            { const std::lock_guard lock(mutex_); }
            block();
        };
    }

private:
    std::mutex mutex_;
};

class GlobalQueue final : public Queue {
public:
    void async(Block block) override { QThreadPool::globalInstance()->start(handOff_.wrap(std::move(block))); }

private:
    HandOff handOff_;
};

class MainQueue final : public Queue {
public:
    void async(Block block) override {
        QMetaObject::invokeMethod(QCoreApplication::instance(), handOff_.wrap(std::move(block)), Qt::QueuedConnection);
    }

private:
    HandOff handOff_;
};

}  // namespace

Queue& globalQueue() {
    static GlobalQueue queue;
    return queue;
}

Queue& mainQueue() {
    static MainQueue queue;
    return queue;
}

struct Group::State {
    std::mutex mutex;
    std::condition_variable idle;
    int pending = 0;
    std::vector<std::pair<Queue*, Block>> notifications;

    void leave() {
        std::vector<std::pair<Queue*, Block>> due;
        {
            const std::lock_guard lock(mutex);
            // Notifications are taken out under the lock, but the queue->async calls happen after
            // it is released.
            if (--pending == 0)
                due.swap(notifications);
        }
        idle.notify_all();
        for (auto& [queue, block] : due)
            queue->async(std::move(block));
    }
};

Group::Group() : state_(std::make_shared<State>()) {}

void Group::async(Queue& queue, Block block) const {
    {
        const std::lock_guard lock(state_->mutex);
        // The count is raised before queueing, so a notify arriving before the block runs still
        // sees it as pending.
        ++state_->pending;
    }
    queue.async([state = state_, block = std::move(block)] {
        block();
        state->leave();
    });
}

void Group::notify(Queue& queue, Block block) const {
    {
        const std::lock_guard lock(state_->mutex);
        // With nothing pending no leave will come to post the block, so it is queued at once
        // instead of stored.
        if (state_->pending > 0) {
            state_->notifications.emplace_back(&queue, std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

void Group::wait() const {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [this] { return state_->pending == 0; });
}

}  // namespace dispatch
