#pragma once

#include <QString>

#include <optional>

// The desktop's keyring (Secret Service or KWallet, through QtKeychain), under the
// service "qxviewer". Every call waits at most `timeoutMs`: without a session bus, or with a
// keyring that does not answer (a virtual display), it fails rather than hang the window.
// After one failure this object stops asking: the caller keeps the secret elsewhere.
class Keyring {
public:
    explicit Keyring(int timeoutMs = 2000) : timeoutMs_(timeoutMs) {}

    bool available() const { return available_; }
    // The secret kept under `key`; nothing when there is none or the keyring did not answer.
    std::optional<QString> read(const QString& key);
    // Whether the keyring took the secret.
    bool write(const QString& key, const QString& secret);
    void remove(const QString& key);

private:
    int timeoutMs_;
    bool available_ = true;
};
