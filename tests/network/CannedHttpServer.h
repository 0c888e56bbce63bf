#pragma once

// A stand-in for a DICOMweb server that answers in ways a real one rarely does: each
// connection on a loopback port gets the next canned answer, written as given (headers and
// body, cut short or malformed at will), and the connection is closed. The requests are
// kept, so that a test sees what the client asked for.

#include <QByteArray>
#include <QList>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

class CannedHttpServer {
public:
    explicit CannedHttpServer(QList<QByteArray> answers) : answers_(std::move(answers)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~CannedHttpServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    CannedHttpServer(const CannedHttpServer&) = delete;
    CannedHttpServer& operator=(const CannedHttpServer&) = delete;

    quint16 port() const { return port_; }
    // The head of each request received (request line and header fields).
    QList<QByteArray> requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        for (const QByteArray& answer : answers_) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            QByteArray head;
            char buffer[4096];
            while (!head.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, n);
            }
            {
                const std::lock_guard lock(mutex_);
                requests_ << head;
            }
            for (qsizetype sent = 0; sent < answer.size();) {
                const ssize_t n = ::send(connection, answer.constData() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            ::close(connection);
        }
    }

    QList<QByteArray> answers_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    QList<QByteArray> requests_;
};
