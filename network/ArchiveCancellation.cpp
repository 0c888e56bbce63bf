#include "network/ArchiveCancellation.h"

#include <sys/socket.h>

void ArchiveCancellation::attach(int socket) const {
    const std::lock_guard lock(state_->mutex);
    state_->socket = socket;
    if (state_->reason.load() != Reason::None)
        ::shutdown(socket, SHUT_RDWR);
}

void ArchiveCancellation::detach() const {
    const std::lock_guard lock(state_->mutex);
    state_->socket = -1;
}

void ArchiveCancellation::stop(Reason reason) const {
    Reason none = Reason::None;
    state_->reason.compare_exchange_strong(none, reason);
    const std::lock_guard lock(state_->mutex);
    // Shutting the socket (not closing it) wakes the blocked read with an error and leaves
    // the descriptor to its owner, who closes it as after any broken connection.
    if (state_->socket >= 0)
        ::shutdown(state_->socket, SHUT_RDWR);
}
