#pragma once

#include "network/ArchiveStatus.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Ends one archive operation from any thread: the flag that the operation reads between
// images, and the connection it runs on, shut at once (or its request aborted) so that a
// wait for the server ends now rather than at its timeout. Copies share one state.
class ArchiveCancellation {
public:
    enum class Reason { None, Cancelled, TimedOut };

    void cancel() const { stop(Reason::Cancelled); }
    // The whole operation took longer than it may.
    void timeOut() const { stop(Reason::TimedOut); }
    bool isCancelled() const { return reason() != Reason::None; }
    Reason reason() const { return state_->reason.load(); }
    // How an operation that was stopped ended, in the same words for every transport;
    // success when it was not stopped. `seconds` is the whole operation's limit.
    ArchiveStatus stoppedStatus(const QString& server, const QString& what, int seconds) const;

    // The socket of the connection while it is open; a cancellation that comes while
    // none is attached shuts the next one at once.
    void attach(int socket) const;
    // What ends the operation's wait where no socket of ours is at hand (a network request
    // of Qt's): run once, on the thread that cancels, or at once when the cancel came first.
    void attach(std::function<void()> stop) const;
    void detach() const;

private:
    void stop(Reason reason) const;

    struct State {
        std::atomic<Reason> reason{Reason::None};
        std::mutex mutex;  // guards socket and stop: each is used only while its owner holds it
        int socket = -1;
        std::function<void()> stop;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
