#include "loading/nrrd/Inflate.h"

#include "loading/VoxelBuffer.h"

#include <QScopeGuard>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// zlib counts its buffers in 32 bits; larger ones are handed over in pieces.
uInt piece(qint64 bytes) {
    return static_cast<uInt>(std::min<qint64>(bytes, std::numeric_limits<uInt>::max()));
}

}  // namespace

Inflated inflateAtMost(QByteArrayView compressed, qint64 limit) {
    Inflated result;
    z_stream stream{};
    // 15 + 32: the largest window, and gzip or zlib framing recognised from the header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        result.outcome = Inflated::Outcome::Corrupt;
        result.reason = QString::fromLatin1(stream.msg ? stream.msg : "zlib could not start");
        return result;
    }
    const auto end = qScopeGuard([&stream] { inflateEnd(&stream); });

    // Room for one byte past the limit tells a longer stream apart from an exact one. The
    // buffer grows with the output rather than trusting the limit: a wrong size costs no
    // memory that the stream does not fill.
    const qint64 room = limit + 1;
    QByteArray& out = result.bytes;
    out.resize(std::min(room, compressed.size() * 4 + (1 << 20)));
    adviseHugePages(out);
    qint64 consumed = 0;
    qint64 produced = 0;
    while (true) {
        if (produced == out.size()) {
            if (produced == room) {
                result.outcome = Inflated::Outcome::OverLimit;
                break;
            }
            out.resize(std::min(room, out.size() * 2));
            adviseHugePages(out);
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data())) + consumed;
        stream.avail_in = piece(compressed.size() - consumed);
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + produced;
        stream.avail_out = piece(out.size() - produced);
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;
        const int status = inflate(&stream, Z_NO_FLUSH);
        consumed += inBefore - stream.avail_in;
        produced += outBefore - stream.avail_out;
        if (status == Z_STREAM_END) {
            if (consumed == compressed.size()) {
                result.outcome = Inflated::Outcome::Complete;
                break;
            }
            // Another gzip member follows, as in files joined with cat.
            inflateReset(&stream);
        } else if (status == Z_BUF_ERROR) {
            // No progress although the output has room: the input ended inside the stream.
            result.outcome = Inflated::Outcome::Truncated;
            break;
        } else if (status != Z_OK) {
            result.outcome = Inflated::Outcome::Corrupt;
            result.reason = QString::fromLatin1(stream.msg ? stream.msg : "unreadable data");
            break;
        }
    }
    out.resize(produced);
    return result;
}
