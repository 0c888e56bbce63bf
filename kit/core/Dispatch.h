#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace dispatch {

using Block = std::function<void()>;

// Where blocks run: the shared pool of worker threads, or the main thread's event loop.
class Queue {
public:
    virtual ~Queue() = default;
    // Runs the block later, never inside this call.
    virtual void async(Block block) = 0;
};

// The process-wide concurrent queue: a pool of one thread per processor, apart from Qt's
// global pool, which Qt's painting uses and must always find free.
Queue& globalQueue();
// The main thread's queue: blocks run from its event loop, in the order given.
Queue& mainQueue();

// At exit: drops the blocks of the global queue that have not started and waits for the
// running ones, so that none outlives the main queue it would report to.
void finishWork();
// True while finishWork waits: long blocks should stop at their next chance.
bool workIsFinishing();

// True on a thread that is running a block of the global queue: work there should not
// start threads of its own, the queue already keeps every core busy.
bool currentThreadIsWorker();

// Tracks a set of blocks so that work can follow all of them. Copies share one group.
class Group {
public:
    Group();

    // Runs the block on the queue as a member of the group.
    void async(Queue& queue, Block block) const;
    // Runs the block on the queue once every member submitted so far has finished; at
    // once when none is pending.
    void notify(Queue& queue, Block block) const;
    // Blocks the calling thread until every member has finished.
    void wait() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace dispatch
