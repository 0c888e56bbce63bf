#include "loading/NativePath.h"

#include <QDir>

#include <cstdint>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the UTF-8 sequence that `lead` begins; 0 when no valid sequence begins so.
qsizetype sequenceLength(std::uint8_t lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isEscape(QChar c) { return c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF; }

}  // namespace

QString pathFromNative(std::string_view bytes) {
    const QByteArrayView all(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (all.isValidUtf8())
        return QString::fromUtf8(all);
    QString path;
    for (qsizetype i = 0; i < all.size();) {
        const qsizetype length = sequenceLength(static_cast<std::uint8_t>(all[i]));
        // A sequence is taken only when it is valid UTF-8 on its own (no overlong form, no
        // surrogate, no truncation); otherwise its first byte is escaped and the next tried.
        if (length > 0 && i + length <= all.size() && all.sliced(i, length).isValidUtf8()) {
            path += QString::fromUtf8(all.sliced(i, length));
            i += length;
        } else {
            path += QChar(static_cast<char16_t>(kEscapeBase + static_cast<std::uint8_t>(all[i])));
            ++i;
        }
    }
    return path;
}

QByteArray nativePath(const QString& path) {
    QByteArray bytes;
    qsizetype run = 0;  // start of the characters not yet encoded
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscape(path[i]))
            continue;
        bytes += QStringView(path).sliced(run, i - run).toUtf8();
        bytes += static_cast<char>(path[i].unicode() - kEscapeBase);
        run = i + 1;
    }
    bytes += QStringView(path).sliced(run).toUtf8();
    return bytes;
}

QString absoluteNativePath(const QString& path) {
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
}

NativeStatus nativeStatus(const QString& path) {
    const QByteArray bytes = nativePath(path);
    struct stat info {};
    if (::stat(bytes.constData(), &info) != 0)
        return {};
    return {true, ::access(bytes.constData(), R_OK) == 0, S_ISDIR(info.st_mode), S_ISREG(info.st_mode)};
}
