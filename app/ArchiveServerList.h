#pragma once

#include "app/Keyring.h"
#include "network/ArchiveServer.h"

#include <QObject>

#include <set>
#include <vector>

// The archives the user keeps, in the user defaults (`ArchiveServers`, one entry per
// server) with the AE title we call them with (`ArchiveCallingAETitle`). Passwords and
// tokens go to the desktop keyring; when it does not answer they are kept in the
// settings, and `secretsInSettings` says so, for the window to warn.
class ArchiveServerList : public QObject {
    Q_OBJECT

public:
    explicit ArchiveServerList(Keyring& keyring, QObject* parent = nullptr);

    const std::vector<ArchiveServer>& servers() const { return servers_; }
    // The index of the server with this name, or -1.
    int indexOf(const QString& name) const;
    // Adds a server, or replaces the one with the same name; saved at once.
    void put(const ArchiveServer& server);
    // Replaces the server at `index` (renaming it); saved at once.
    void replace(int index, const ArchiveServer& server);
    void remove(int index);

    // Whether some password or token is kept in the settings file rather than the keyring.
    bool secretsInSettings() const { return secretsInSettings_; }

    // Keeps the AE title we call archives with (ArchiveSettings reads it).
    static void setCallingAETitle(const QString& title);

Q_SIGNALS:
    void serversChanged();

private:
    void load();
    void save();
    // Removes the secret of `name` from the keyring when it holds one.
    void forgetSecret(const QString& name);

    Keyring& keyring_;
    std::vector<ArchiveServer> servers_;
    bool secretsInSettings_ = false;
    // The servers whose secret the keyring holds.
    std::set<QString> inKeyring_;
    // Those whose secret the keyring held but did not give (it did not answer): their entry
    // keeps pointing there, so that a save does not lose it.
    std::set<QString> unread_;
};
