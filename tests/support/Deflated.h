#pragma once

// Compressed copies of bytes for the fixtures of tests, benchmarks and fuzzing seeds:
// windowBits 15 + 16 writes one gzip member, 15 alone a zlib stream. Empty when zlib fails.

#include <QByteArray>

#include <zlib.h>

inline QByteArray deflated(const QByteArray& bytes, int level = 6, int windowBits = 15 + 16) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return finished ? out : QByteArray();
}
