/*
 * Keeps observer entries in a locked list; a token removes its entry when it is reset, reassigned
 * or destroyed. post copies the matching entries under the lock and calls their handlers after
 * releasing it, so a handler may add or drop observers. The live flag skips an entry that was
 * dropped after the copy was made but before its turn came.
 */
#include "kit/core/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace kit {

struct NotificationCenter::Token::Entry {
    QString name;
    const void* sender;
    Handler handler;
    // Atomic because post may read it on one thread while a token is reset on another.
    std::atomic<bool> live{true};
};

NotificationCenter::Token::Token(NotificationCenter* center, std::shared_ptr<Entry> entry)
    : center_(center), entry_(std::move(entry)) {}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        // The old registration ends before this token takes over the other's.
        reset();
        center_ = other.center_;
        entry_ = std::move(other.entry_);
        // The moved-from token keeps no center, so its destructor removes nothing.
        other.center_ = nullptr;
    }
    return *this;
}

NotificationCenter::Token::~Token() { reset(); }

void NotificationCenter::Token::reset() {
    if (entry_ && center_)
        center_->remove(entry_);
    entry_.reset();
    center_ = nullptr;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* sender,
                                                          Handler handler) {
    auto entry = std::make_shared<Token::Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->handler = std::move(handler);
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return Token(this, std::move(entry));
}

void NotificationCenter::remove(const std::shared_ptr<Token::Entry>& entry) {
    // Cleared before the lock is taken, so a post already holding a copy skips this entry.
    entry->live = false;
    std::lock_guard lock(mutex_);
    std::erase(entries_, entry);
}

void NotificationCenter::post(const QString& name, const void* sender, const QVariant& object) {
    std::vector<std::shared_ptr<Token::Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e->name == name && (e->sender == nullptr || e->sender == sender))
                targets.push_back(e);
    }
    const Notification note{name, sender, object};
    for (const auto& e : targets)
        if (e->live)
            e->handler(note);
}

}  // namespace kit
