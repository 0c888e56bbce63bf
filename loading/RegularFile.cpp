#include "loading/RegularFile.h"

#include "loading/NativePath.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

RegularFile::RegularFile(const QString& path) {
    // Opened without waiting: a pipe would block here until something writes to it.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure_ = qt_error_string(errno);
        return;
    }
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        failure_ = known ? QStringLiteral("it is not a regular file") : qt_error_string(errno);
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = status.st_size;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// Fills `buffer` from the start of the file; how many bytes it got.
qsizetype readInto(int fd, QByteArray& buffer) {
    qsizetype got = 0;
    while (fd >= 0 && got < buffer.size()) {
        const ssize_t n = ::pread(fd, buffer.data() + got, static_cast<std::size_t>(buffer.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

// No buffer, with the reason in *failure when given.
VoxelBuffer failed(QString* failure, const QString& reason) {
    if (failure)
        *failure = reason;
    return nullptr;
}

}  // namespace

QByteArray RegularFile::head(qint64 bytes) const {
    QByteArray start(static_cast<qsizetype>(std::max<qint64>(0, std::min(bytes, size_))), Qt::Uninitialized);
    start.truncate(readInto(fd_, start));
    return start;
}

VoxelBuffer RegularFile::read(QString* failure) const {
    if (fd_ < 0)
        return failed(failure, failure_);
    QByteArray bytes(static_cast<qsizetype>(size_), Qt::Uninitialized);
    adviseHugePages(bytes);
    if (readInto(fd_, bytes) != bytes.size())
        return failed(failure, QStringLiteral("it changed while being read"));
    return std::make_shared<const QByteArray>(std::move(bytes));
}

VoxelBuffer RegularFile::map(QString* failure) const {
    if (fd_ < 0)
        return failed(failure, failure_);
    if (size_ == 0)
        return std::make_shared<const QByteArray>();
    const auto length = static_cast<std::size_t>(size_);
    void* bytes = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (bytes == MAP_FAILED)
        return failed(failure, qt_error_string(errno));
    // The array points into the mapping, which its deleter removes when the last holder lets go.
    auto view = std::make_unique<QByteArray>(QByteArray::fromRawData(static_cast<const char*>(bytes), size_));
    return VoxelBuffer(view.release(), [bytes, length](const QByteArray* array) {
        delete array;
        ::munmap(bytes, length);
    });
}
