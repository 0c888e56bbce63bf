/*
 * Tests the layer that makes DCMTK transport connections. Its connections have Nagle's algorithm
 * off, their reads stop once a shared receive budget is passed, and a cancellation ends a blocked
 * read or shuts a connection made after it. Each test builds a real loopback TCP pair and hands
 * one end to createConnection. It then drives the other end, or the budget and cancellation
 * objects that the test shares with the layer.
 */
#include "network/GuardedTransportLayer.h"

#include <dcmtk/dcmnet/dcmtrans.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A connected pair of TCP sockets on loopback: ours (for the layer) and the peer's.
struct SocketPair {
    int ours = -1, peer = -1;
    // Binding port 0 lets the kernel pick a port, which getsockname reads back. The listener's
    // backlog holds the connection until accept, so the listener is no longer needed after that.
    SocketPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        ours = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(ours, reinterpret_cast<sockaddr*>(&address), sizeof address);
        peer = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~SocketPair() { ::close(peer); }  // ours belongs to the connection
};

TEST(GuardedTransportLayerTest, ConnectionsHaveNagleOff) {
    SocketPair sockets;
    GuardedTransportLayer layer({}, std::make_shared<ReceiveBudget>());
    const std::unique_ptr<DcmTransportConnection> connection(layer.createConnection(sockets.ours, OFFalse));
    int on = 0;
    socklen_t size = sizeof on;
    // The option is read straight off the descriptor, so the check does not depend on how the
    // layer sets it.
    ASSERT_EQ(::getsockopt(sockets.ours, IPPROTO_TCP, TCP_NODELAY, &on, &size), 0);
    EXPECT_EQ(on, 1);
}

TEST(GuardedTransportLayerTest, APeerSendingPastTheBudgetIsCutOff) {
    SocketPair sockets;
    const auto budget = std::make_shared<ReceiveBudget>();
    // The peer writes 1500 bytes against a budget of 1000, so there is data waiting beyond the
    // limit.
    budget->allow(1000);
    GuardedTransportLayer layer({}, budget);
    const std::unique_ptr<DcmTransportConnection> connection(layer.createConnection(sockets.ours, OFFalse));
    const std::vector<char> sent(1500, 'x');
    ASSERT_EQ(::write(sockets.peer, sent.data(), sent.size()), 1500);
    std::vector<char> buffer(600);
    // 600 is within 1000, so the first read is served in full.
    EXPECT_EQ(connection->read(buffer.data(), buffer.size()), 600);
    // The second read takes the count past 1000: refused, and every read after it.
    EXPECT_LT(connection->read(buffer.data(), buffer.size()), 0);
    EXPECT_TRUE(budget->exceeded());
    EXPECT_LT(connection->read(buffer.data(), buffer.size()), 0);
}

TEST(GuardedTransportLayerTest, CancelEndsABlockedReadAtOnce) {
    SocketPair sockets;
    const ArchiveCancellation cancellation;
    const auto budget = std::make_shared<ReceiveBudget>();
    // One MiB, so the budget cannot be what ends the read.
    budget->allow(1 << 20);
    GuardedTransportLayer layer(cancellation, budget);
    const std::unique_ptr<DcmTransportConnection> connection(layer.createConnection(sockets.ours, OFFalse));
    ssize_t got = 1;
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        char byte;
        got = connection->read(&byte, 1);  // the peer sends nothing
    });
    // The pause gives the reader time to block in read before the cancel comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancellation.cancel();
    reader.join();
    EXPECT_LE(got, 0);
    // The peer never writes, so only the cancel can end the read well inside five seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(cancellation.reason(), ArchiveCancellation::Reason::Cancelled);
}

TEST(GuardedTransportLayerTest, ACancelBeforeTheConnectionShutsItWhenItComes) {
    SocketPair sockets;
    const ArchiveCancellation cancellation;
    // The timeout comes first, and the later cancel must not replace TimedOut as the reason.
    cancellation.timeOut();
    cancellation.cancel();  // the first reason stays
    GuardedTransportLayer layer(cancellation, std::make_shared<ReceiveBudget>());
    const std::unique_ptr<DcmTransportConnection> connection(layer.createConnection(sockets.ours, OFFalse));
    char byte;
    // The cancellation was already triggered when the connection was made, so its first read must
    // fail without waiting on the peer.
    EXPECT_LE(connection->read(&byte, 1), 0);
    EXPECT_EQ(cancellation.reason(), ArchiveCancellation::Reason::TimedOut);
}

}  // namespace
