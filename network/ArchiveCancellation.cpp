/*
 * Lets any thread end a blocking archive operation. stop records only the first reason,
 * atomically, and then, under the mutex, shuts the attached socket and runs the attached callback
 * once. Both attach overloads check the reason under the same mutex, so a stop that arrived before
 * them still takes effect.
 */
#include "network/ArchiveCancellation.h"

#include <sys/socket.h>

#include <utility>

ArchiveStatus ArchiveCancellation::stoppedStatus(const QString& server, const QString& what, int seconds) const {
    switch (reason()) {
    case Reason::Cancelled:
        return ArchiveStatus::failed(QStringLiteral("Cancelled during %1 with %2").arg(what, server));
    case Reason::TimedOut:
        return ArchiveStatus::failed(QStringLiteral("%1 did not complete %2 within %3 s").arg(server, what).arg(seconds));
    case Reason::None:
        break;
    }
    // When nothing stopped the operation, a default status is returned, which callers read as
    // success.
    return {};
}

void ArchiveCancellation::attach(int socket) const {
    const std::lock_guard lock(state_->mutex);
    state_->socket = socket;
    if (state_->reason.load() != Reason::None)
        ::shutdown(socket, SHUT_RDWR);
}

void ArchiveCancellation::attach(std::function<void()> stop) const {
    const std::lock_guard lock(state_->mutex);
    if (state_->reason.load() != Reason::None)
        stop();
    else
        state_->stop = std::move(stop);
}

void ArchiveCancellation::detach() const {
    const std::lock_guard lock(state_->mutex);
    state_->socket = -1;
    state_->stop = nullptr;
}

void ArchiveCancellation::stop(Reason reason) const {
    Reason none = Reason::None;
    // The exchange succeeds only from None, so a timeout after a cancel leaves the reason
    // Cancelled.
    state_->reason.compare_exchange_strong(none, reason);
    const std::lock_guard lock(state_->mutex);
    // Shutting the socket (not closing it) wakes the blocked read with an error and leaves
    // the descriptor to its owner, who closes it as after any broken connection.
    if (state_->socket >= 0)
        ::shutdown(state_->socket, SHUT_RDWR);
    if (state_->stop)
        std::exchange(state_->stop, nullptr)();
}
