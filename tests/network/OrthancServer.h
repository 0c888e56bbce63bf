#pragma once

// A real Orthanc for the tests: started in the foreground on loopback with a configuration
// written into a temporary folder (its storage and index there, the called AE title
// checked, our AE title known with the port of our storage service, DICOMweb served by
// Debian's plugin on an HTTP port of its own, optionally behind basic authentication),
// uploaded to with DCMTK's storescu, and killed and removed with the object.

#include "network/ArchiveAddress.h"
#include "network/ArchiveSettings.h"
#include "network/DicomWebTransport.h"
#include "network/DimseTransport.h"

#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace orthanc {

// A TCP port nothing listens on now, from the system's free ones.
inline quint16 freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// The environment for the other programs the tests start: without the libraries the
// sanitizer build preloads into GL tests, which are for our own programs alone.
inline QProcessEnvironment peerEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    return environment;
}

// Runs a program to its end; its output when it fails.
inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(peerEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
    return {};
}

// The ways the tests reach the server.
enum class Via { CGet, CMove, DicomWeb };

inline const char* nameOf(Via via) {
    switch (via) {
    case Via::CGet:
        return "C-GET";
    case Via::CMove:
        return "C-MOVE";
    case Via::DicomWeb:
        return "DICOMweb";
    }
    return "";
}

class Server {
public:
    static constexpr const char* kAETitle = "ORTHANC";
    // Where Debian's orthanc-dicomweb installs the plugin.
    static constexpr const char* kDicomWebPlugin = "/usr/share/orthanc/plugins/libOrthancDicomWeb.so";

    // The one user of a server that asks for credentials.
    struct User {
        QString name;
        QString password;
    };

    explicit Server(const User& user = {}) {
        dicomPort_ = freePort();
        movePort_ = freePort();
        httpPort_ = freePort();
        const QString config = dir_.filePath(QStringLiteral("orthanc.json"));
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral(R"({
  "Name": "qx-test",
  "StorageDirectory": "%1",
  "IndexDirectory": "%5",
  "StorageCompression": false,
  "MaximumStorageCacheSize": 0,
  "HttpServerEnabled": true,
  "HttpPort": %6,
  "AuthenticationEnabled": %7,
  "RegisteredUsers": { %8 },
  "RemoteAccessAllowed": false,
  "DicomServerEnabled": true,
  "DicomAet": "%2",
  "DicomPort": %3,
  "DicomCheckCalledAet": true,
  "DicomAlwaysAllowEcho": true,
  "DicomAlwaysAllowStore": true,
  "DicomAssociationCloseDelay": 0,
  "DicomModalities": { "viewer": [ "QXVIEWER", "127.0.0.1", %4 ] },
  "Plugins": [ "%9" ],
  "DicomWeb": { "Enable": true, "Root": "/dicom-web/" },
  "LuaScripts": []
})")
                       .arg(dir_.filePath(QStringLiteral("storage")), QLatin1String(kAETitle))
                       .arg(dicomPort_)
                       .arg(movePort_)
                       .arg(dir_.filePath(QStringLiteral("index")))
                       .arg(httpPort_)
                       .arg(QLatin1String(user.name.isEmpty() ? "false" : "true"),
                            user.name.isEmpty() ? QString() : QStringLiteral("\"%1\": \"%2\"").arg(user.name, user.password),
                            QLatin1String(kDicomWebPlugin))
                       .toUtf8());
        file.close();
        process_.setProcessEnvironment(peerEnvironment());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(dir_.filePath(QStringLiteral("orthanc.log")));
        process_.start(QStringLiteral("Orthanc"), {config});
        // Ready once it answers an echo, and DICOMweb any answer at all.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000 && process_.state() != QProcess::NotRunning) {
            DimseTransport probe(address(), settings());
            DicomWebTransport webProbe(dicomWebAddress(), {}, settings());
            const ArchiveStatus web = webProbe.verify({});
            if (probe.verify({}).ok() && (web.ok() || web.failure.contains(QLatin1String("HTTP 401")))) {
                ready_ = true;
                break;
            }
            QThread::msleep(100);
        }
    }
    ~Server() { kill(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool ready() const { return ready_; }
    // Ends the server at once, as a crash would; safe from any thread.
    void killNow() const {
        if (const qint64 pid = process_.processId(); pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    void kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    QString log() const {
        QFile file(dir_.filePath(QStringLiteral("orthanc.log")));
        file.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(file.readAll());
    }

    ArchiveAddress address() const { return {QLatin1String(kAETitle), QStringLiteral("127.0.0.1"), dicomPort_, {}, {}}; }
    DicomWebAddress dicomWebAddress() const {
        return {QUrl(QStringLiteral("http://127.0.0.1:%1/dicom-web").arg(httpPort_)), {}, {}};
    }
    // "dicomweb+http://127.0.0.1:PORT/dicom-web", as the command line takes it.
    QString dicomWebURL() const { return QStringLiteral("dicomweb+") + dicomWebAddress().serverName(); }
    // The transport that reaches the server the given way, with the given credentials for DICOMweb.
    std::unique_ptr<ArchiveTransport> transport(Via via, const DicomWebCredentials& credentials = {}) const {
        switch (via) {
        case Via::CGet:
            return std::make_unique<DimseTransport>(address(), settings(), DimseTransport::Retrieval::Get);
        case Via::CMove:
            return std::make_unique<DimseTransport>(address(), settings(), DimseTransport::Retrieval::Move);
        case Via::DicomWeb:
            return std::make_unique<DicomWebTransport>(dicomWebAddress(), credentials, settings());
        }
        return nullptr;
    }
    // Our settings for this server: its C-MOVE port, a cache of our own, short timeouts.
    ArchiveSettings settings() const {
        ArchiveSettings s;
        s.movePort = movePort_;
        s.connectSeconds = 5;
        s.responseSeconds = 10;
        s.retrieveSeconds = 60;
        s.cacheFolder = cache_.path();
        return s;
    }
    QString cacheFolder() const { return cache_.path(); }
    // Where the server keeps the files it stores (its index lies elsewhere).
    QString storageFolder() const { return dir_.filePath(QStringLiteral("storage")); }

    // Sends the files to the server as they are; `proposal` is storescu's option that
    // proposes their transfer syntax first (-xt JPEG-LS, -xv JPEG 2000), else uncompressed.
    QString upload(const QStringList& files, const QString& proposal = QStringLiteral("-x=")) const {
        return run(QStringLiteral("storescu"), QStringList{proposal, QStringLiteral("-R"), QStringLiteral("-aet"),
                                                           QStringLiteral("QXVIEWER"), QStringLiteral("-aec"),
                                                           QLatin1String(kAETitle), QStringLiteral("127.0.0.1"),
                                                           QString::number(dicomPort_)} +
                                                   files);
    }

private:
    QTemporaryDir dir_;
    QTemporaryDir cache_;
    quint16 dicomPort_ = 0;
    quint16 movePort_ = 0;
    quint16 httpPort_ = 0;
    QProcess process_;
    bool ready_ = false;
};

}  // namespace orthanc
