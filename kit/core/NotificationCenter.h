#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kit {

struct Notification {
    QString name;
    const void* sender = nullptr;
    QVariant object;
};

// Observers register by name, from any sender or from one given sender, and stay
// registered as long as they hold the returned token. Posting is synchronous on the
// posting thread; an observer may drop its own or another token while being called.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    class Token {
    public:
        Token() = default;
        Token(Token&&) noexcept = default;
        Token& operator=(Token&&) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token();
        void reset();
        explicit operator bool() const { return entry_ != nullptr; }

    private:
        friend class NotificationCenter;
        struct Entry;
        Token(NotificationCenter* center, std::shared_ptr<Entry> entry);
        NotificationCenter* center_ = nullptr;
        std::shared_ptr<Entry> entry_;
    };

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // sender == nullptr observes the name from every sender.
    [[nodiscard]] Token addObserver(const QString& name, const void* sender, Handler handler);
    void post(const QString& name, const void* sender = nullptr, const QVariant& object = {});

private:
    void remove(const std::shared_ptr<Token::Entry>& entry);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Token::Entry>> entries_;
};

}  // namespace kit
