#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

// File names as the system stores them, bytes, and as paths in a QString. Names in UTF-8 read
// as Qt reads them; each byte that is no part of valid UTF-8 becomes a lone surrogate
// U+DC80 ... U+DCFF, so that the path leads back to the same bytes. Qt itself decodes such
// bytes to U+FFFD, a name no file has: its walk drops them, and they could not be opened.
QString pathFromNative(std::string_view bytes);
QByteArray nativePath(const QString& path);
// The path made absolute and clean by string alone: QFileInfo and QDir pass it through the
// system's encoding, which loses the escaped bytes.
QString absoluteNativePath(const QString& path);

// What the system says of a path, asked by its bytes: QFileInfo asks by the name Qt encodes,
// which is not the file's when the name is not UTF-8.
struct NativeStatus {
    bool exists = false;
    bool readable = false;
    bool directory = false;
    bool regular = false;
};
NativeStatus nativeStatus(const QString& path);
