/*
 * Keeps the user's archive servers in the user defaults as a list of maps, with each password or
 * token in the keyring under a key made from the server's name. The constructor loads the list.
 * Every put, replace or remove calls save, which rewrites the whole list, flushes it and emits
 * serversChanged. inKeyring_ records which names have a keyring entry, so a rename or removal can
 * delete it. unread_ holds names whose keyring entry could not be read, so that a save keeps
 * pointing at it rather than dropping it.
 */
#include "app/ArchiveServerList.h"

#include "kit/core/UserDefaults.h"

#include <QVariantMap>

namespace {

const QString kServersKey = QStringLiteral("ArchiveServers");
const QString kCallingKey = QStringLiteral("ArchiveCallingAETitle");

// The name is the keyring key; "PACS", for example, is stored under "archive/PACS". So renaming a
// server means moving its secret.
QString keyringKey(const QString& name) { return QStringLiteral("archive/") + name; }

// The secret is left out here; save adds either the secret itself or the secretInKeyring flag.
QVariantMap entryOf(const ArchiveServer& s) {
    return {{QStringLiteral("name"), s.name},
            {QStringLiteral("kind"), s.kind == ArchiveServer::Kind::Dimse ? QStringLiteral("dimse") : QStringLiteral("dicomweb")},
            {QStringLiteral("calledAETitle"), s.calledAETitle},
            {QStringLiteral("host"), s.host},
            {QStringLiteral("port"), s.port},
            {QStringLiteral("baseURL"), s.baseURL},
            {QStringLiteral("user"), s.user},
            {QStringLiteral("secretIsToken"), s.secretIsToken}};
}

ArchiveServer serverOf(const QVariantMap& e) {
    ArchiveServer s;
    s.name = e.value(QStringLiteral("name")).toString();
    // Any kind other than "dicomweb", a missing one included, is read as Dimse.
    s.kind = e.value(QStringLiteral("kind")).toString() == QLatin1String("dicomweb") ? ArchiveServer::Kind::DicomWeb
                                                                                       : ArchiveServer::Kind::Dimse;
    s.calledAETitle = e.value(QStringLiteral("calledAETitle")).toString();
    s.host = e.value(QStringLiteral("host")).toString();
    bool ok = false;
    const int port = e.value(QStringLiteral("port")).toInt(&ok);
    // A port that is not a number or is outside 1 to 65535 becomes 0, which the dialog shows as
    // 104.
    s.port = ok && port > 0 && port < 65536 ? static_cast<quint16>(port) : 0;
    s.baseURL = e.value(QStringLiteral("baseURL")).toString();
    s.user = e.value(QStringLiteral("user")).toString();
    s.secretIsToken = e.value(QStringLiteral("secretIsToken")).toBool();
    return s;
}

}  // namespace

ArchiveServerList::ArchiveServerList(Keyring& keyring, QObject* parent) : QObject(parent), keyring_(keyring) { load(); }

int ArchiveServerList::indexOf(const QString& name) const {
    for (size_t i = 0; i < servers_.size(); ++i)
        if (servers_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The name is the identity: a server with a name already in the list replaces that entry instead
// of being added.
void ArchiveServerList::put(const ArchiveServer& server) {
    const int index = indexOf(server.name);
    if (index < 0) {
        servers_.push_back(server);
        save();
    } else {
        replace(index, server);
    }
}

void ArchiveServerList::replace(int index, const ArchiveServer& server) {
    if (index < 0 || index >= static_cast<int>(servers_.size()))
        return;
    // A rename or a newly typed secret ends the "could not read" state. A same-name edit with an
    // empty secret keeps it, so save keeps the keyring pointer.
    if (servers_[index].name != server.name || !server.secret.isEmpty())
        unread_.erase(servers_[index].name);
    // The old name's keyring entry is deleted. save writes the secret under the new name only when
    // the server carries one.
    if (servers_[index].name != server.name)
        forgetSecret(servers_[index].name);
    servers_[index] = server;
    save();
}

void ArchiveServerList::remove(int index) {
    if (index < 0 || index >= static_cast<int>(servers_.size()))
        return;
    unread_.erase(servers_[index].name);
    forgetSecret(servers_[index].name);
    servers_.erase(servers_.begin() + index);
    save();
}

// Entries without a name are skipped. A secret kept in the settings wins over the keyring flag.
void ArchiveServerList::load() {
    const QVariantList entries = kit::UserDefaults::standard().objectForKey(kServersKey).toList();
    servers_.clear();
    secretsInSettings_ = false;
    for (const QVariant& v : entries) {
        const QVariantMap e = v.toMap();
        ArchiveServer s = serverOf(e);
        if (s.name.isEmpty())
            continue;
        if (e.contains(QStringLiteral("secret"))) {
            s.secret = e.value(QStringLiteral("secret")).toString();
            secretsInSettings_ = true;
        } else if (e.value(QStringLiteral("secretInKeyring")).toBool()) {
            const std::optional<QString> secret = keyring_.read(keyringKey(s.name));
            s.secret = secret.value_or(QString());
            inKeyring_.insert(s.name);
            // A name is marked unread only when the keyring is unavailable. If the keyring answers
            // but holds nothing, the secret stays empty, the name is not in unread_, and the next
            // save drops the flag and forgets the entry.
            if (!secret && !keyring_.available())
                unread_.insert(s.name);
        }
        servers_.push_back(std::move(s));
    }
}

// Recomputes secretsInSettings_ from scratch on each save.
void ArchiveServerList::save() {
    QVariantList entries;
    secretsInSettings_ = false;
    for (const ArchiveServer& s : servers_) {
        QVariantMap e = entryOf(s);
        if (!s.secret.isEmpty()) {
            // If the keyring write fails, the secret is kept in plain text in the settings, and
            // any older keyring copy is removed.
            if (keyring_.write(keyringKey(s.name), s.secret)) {
                e.insert(QStringLiteral("secretInKeyring"), true);
                inKeyring_.insert(s.name);
            } else {
                forgetSecret(s.name);
                e.insert(QStringLiteral("secret"), s.secret);
                secretsInSettings_ = true;
            }
        } else if (unread_.count(s.name)) {
            e.insert(QStringLiteral("secretInKeyring"), true);
        } else {
            // No secret at all: any keyring entry for the name is deleted.
            forgetSecret(s.name);
        }
        entries << e;
    }
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setObject(entries, kServersKey);
    defaults.synchronize();
    Q_EMIT serversChanged();
}

void ArchiveServerList::forgetSecret(const QString& name) {
    // The keyring is touched only for names recorded as having an entry there.
    if (inKeyring_.erase(name))
        keyring_.remove(keyringKey(name));
}

void ArchiveServerList::setCallingAETitle(const QString& title) {
    // Stored trimmed, without synchronize and without a serversChanged signal.
    kit::UserDefaults::standard().setObject(title.trimmed(), kCallingKey);
}
