#include "kit/core/Dispatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include <deque>
#include <utility>
#include <vector>

namespace dispatch {

namespace {

// Qt's pool and event queue hand work over under locks that ThreadSanitizer cannot see
// (Qt is not instrumented). Every block therefore also passes through a standard mutex,
// taken before anything of the block is touched on the other side, so the hand-over and
// everything written before it are visible to the checker.

thread_local bool runningTask = false;

std::mutex& taskHandOff() {
    static std::mutex mutex;
    return mutex;
}

class Task final : public QRunnable {
public:
    explicit Task(Block block) : block_(std::move(block)) { const std::lock_guard lock(taskHandOff()); }
    void run() override {
        { const std::lock_guard lock(taskHandOff()); }
        runningTask = true;
        block_();
        runningTask = false;
    }

private:
    Block block_;
};

// A pool of its own, never Qt's global one: Qt's raster painter splits large fills over the
// global pool and waits for them on the main thread, so decoders queued there would freeze
// every repaint of the window until the load ends.
class GlobalQueue final : public Queue {
public:
    GlobalQueue() { pool_.setMaxThreadCount(QThread::idealThreadCount()); }
    // The pool owns and deletes its runnables.
    void async(Block block) override { pool_.start(new Task(std::move(block))); }
    void finish() {
        finishing_ = true;
        pool_.clear();
        pool_.waitForDone();
        finishing_ = false;
    }
    bool finishing() const { return finishing_; }

private:
    QThreadPool pool_;
    std::atomic<bool> finishing_ = false;
};

GlobalQueue& theGlobalQueue() {
    // The main queue is made first so that it is destroyed last: a task still running when the
    // program exits posts its completion there while this queue's pool waits for it.
    mainQueue();
    static GlobalQueue queue;
    return queue;
}

// Blocks wait in order in this queue; each posted event runs the oldest one.
class MainQueue final : public QObject, public Queue {
public:
    MainQueue() {
        if (QCoreApplication* app = QCoreApplication::instance())
            moveToThread(app->thread());
    }

    void async(Block block) override {
        auto wake = std::make_unique<QEvent>(QEvent::User);
        {
            const std::lock_guard lock(mutex_);
            blocks_.push_back(std::move(block));
        }
        QCoreApplication::postEvent(this, wake.release());
    }

protected:
    bool event(QEvent* e) override {
        // The lock comes first: the event itself was made on the posting thread.
        std::unique_lock lock(mutex_);
        if (e->type() != QEvent::User) {
            lock.unlock();
            return QObject::event(e);
        }
        if (blocks_.empty())
            return true;
        Block block = std::move(blocks_.front());
        blocks_.pop_front();
        lock.unlock();
        block();
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<Block> blocks_;
};

}  // namespace

bool currentThreadIsWorker() { return runningTask; }

void finishWork() { theGlobalQueue().finish(); }

bool workIsFinishing() { return theGlobalQueue().finishing(); }

Queue& globalQueue() { return theGlobalQueue(); }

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
