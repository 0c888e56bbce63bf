#pragma once

// Holds every worker of the global queue in a block until released, so that work queued
// meanwhile waits; and waits, without timing, until everything queued before has run.

#include "kit/core/Dispatch.h"

#include <QSemaphore>
#include <QThread>

#include <latch>

namespace support {

// The global queue has one worker per processor.
inline int workerCount() { return QThread::idealThreadCount(); }

class BusyWorkers {
public:
    // Returns once every worker runs one of these blocks (false if that never happened).
    BusyWorkers() {
        for (int k = 0; k < workerCount(); ++k)
            group_.async(dispatch::globalQueue(), [this] {
                started_.release();
                latch_.acquire();
            });
        busy_ = started_.tryAcquire(workerCount(), 30000);
    }
    ~BusyWorkers() { release(); }
    BusyWorkers(const BusyWorkers&) = delete;
    BusyWorkers& operator=(const BusyWorkers&) = delete;

    bool busy() const { return busy_; }
    // Lets the workers go on and waits until they have left these blocks.
    void release() {
        if (released_)
            return;
        released_ = true;
        latch_.release(workerCount());
        group_.wait();
    }

private:
    dispatch::Group group_;
    QSemaphore started_, latch_;
    bool busy_ = false, released_ = false;
};

// Returns once every block queued on the global queue before this call has finished: the
// queue starts blocks in order, so when every worker at once runs one of the blocks queued
// here, nothing queued earlier is still running.
inline void drainGlobalQueue() {
    std::latch together(workerCount());
    const dispatch::Group group;
    for (int k = 0; k < workerCount(); ++k)
        group.async(dispatch::globalQueue(), [&together] { together.arrive_and_wait(); });
    group.wait();
}

}  // namespace support
