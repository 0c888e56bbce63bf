#pragma once

#include "network/ArchiveCancellation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>

#include <atomic>
#include <cstdint>
#include <memory>

// What the connections of one association may receive: a peer that sends more than the
// operation can need (a damaged or hostile length, a flood) is cut off there, as a file is
// refused past its size, rather than written or allocated without end.
class ReceiveBudget {
public:
    // From now on the connection may receive `bytes` more.
    void allow(std::int64_t bytes) { remaining_.store(bytes); }
    // Takes what was read; false once the budget is spent.
    bool take(std::int64_t bytes) { return remaining_.fetch_sub(bytes) - bytes >= 0; }
    bool exceeded() const { return remaining_.load() < 0; }

private:
    std::atomic<std::int64_t> remaining_{0};
};

// The toolkit's plain TCP transport with what the viewer's connections need: Nagle's
// algorithm off (otherwise each small response waits about 40 ms for the peer's delayed
// acknowledgement, some 16 s for a 361-image series), the socket handed to the cancellation
// so that a cancel shuts it at once, and every read counted against the budget.
// The toolkit takes a transport layer only through its secure-connection hook; the
// connections it makes here are plain TCP all the same.
class GuardedTransportLayer : public DcmTransportLayer {
public:
    GuardedTransportLayer(ArchiveCancellation cancellation, std::shared_ptr<ReceiveBudget> budget);
    DcmTransportConnection* createConnection(DcmNativeSocketType openSocket, OFBool useSecureLayer) override;

    // Turns Nagle's algorithm off on a connected socket.
    static void disableNagle(DcmNativeSocketType socket);

private:
    ArchiveCancellation cancellation_;
    std::shared_ptr<ReceiveBudget> budget_;
};
