#include "network/GuardedTransportLayer.h"

#include <dcmtk/dcmnet/dcmtrans.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

namespace {

class GuardedConnection : public DcmTCPConnection {
public:
    GuardedConnection(DcmNativeSocketType socket, ArchiveCancellation cancellation,
                      std::shared_ptr<ReceiveBudget> budget)
        : DcmTCPConnection(socket), cancellation_(std::move(cancellation)), budget_(std::move(budget)) {
        cancellation_.attach(socket);
    }
    ~GuardedConnection() override { cancellation_.detach(); }

    ssize_t read(void* buf, size_t nbyte) override {
        if (budget_->exceeded()) {
            errno = ECONNABORTED;
            return -1;
        }
        const ssize_t n = DcmTCPConnection::read(buf, nbyte);
        // Acknowledge at once rather than after the kernel's delay: a server that leaves
        // Nagle's algorithm on (Orthanc does) holds its next small segment until our
        // acknowledgement comes. Linux clears the flag as it pleases, so it is set again
        // after every read.
        const int on = 1;
        ::setsockopt(getSocket(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        if (n > 0 && !budget_->take(n)) {
            errno = ECONNABORTED;
            return -1;
        }
        return n;
    }
    void close() override {
        cancellation_.detach();
        DcmTCPConnection::close();
    }
    void closeTransportConnection() override {
        cancellation_.detach();
        DcmTCPConnection::closeTransportConnection();
    }

private:
    ArchiveCancellation cancellation_;
    std::shared_ptr<ReceiveBudget> budget_;
};

}  // namespace

GuardedTransportLayer::GuardedTransportLayer(ArchiveCancellation cancellation, std::shared_ptr<ReceiveBudget> budget)
    : cancellation_(std::move(cancellation)), budget_(std::move(budget)) {}

DcmTransportConnection* GuardedTransportLayer::createConnection(DcmNativeSocketType openSocket, OFBool) {
    disableNagle(openSocket);
    return new GuardedConnection(openSocket, cancellation_, budget_);
}

void GuardedTransportLayer::disableNagle(DcmNativeSocketType socket) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}
