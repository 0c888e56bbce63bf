#pragma once

#include "loading/VoxelBuffer.h"

#include <QByteArray>
#include <QString>

// A file opened for reading only when it is a regular file. Named pipes, sockets and devices
// are refused before a byte is read: opening or reading them can wait for ever (a pipe until
// something writes to it), and a device may never end.
class RegularFile {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Why the file is not open: the system's reason, or that it is no regular file.
    const QString& failure() const { return failure_; }
    qint64 size() const { return size_; }

    // Up to `bytes` bytes from the start; fewer when the file is shorter.
    QByteArray head(qint64 bytes) const;
    // The whole file read into memory of its own, so that what is kept never depends on the
    // file staying as it was. Null, with the reason in *failure when given, when it cannot be
    // read whole (the file shrank while being read, for one).
    VoxelBuffer read(QString* failure = nullptr) const;
    // The whole file mapped read-only; the mapping lives as long as the buffer, also after
    // this object is gone. Null, with the reason in *failure when given, when it cannot be.
    VoxelBuffer map(QString* failure = nullptr) const;

private:
    int fd_ = -1;
    qint64 size_ = 0;
    QString failure_;
};
