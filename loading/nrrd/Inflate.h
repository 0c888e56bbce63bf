#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of a gzip stream (or several gzip members one after another, or a zlib
// stream), inflated with zlib.
struct Inflated {
    enum class Outcome {
        Complete,  // the stream ended within the limit; bytes holds all of it
        OverLimit, // the stream holds more than the limit; inflating stopped there
        Truncated, // the input ended inside the stream
        Corrupt,   // the input is not such a stream; reason holds zlib's message
    };
    Outcome outcome = Outcome::Truncated;
    QByteArray bytes;
    QString reason;
};

// Inflates at most limit bytes (and one more to tell a longer stream), so that a stream
// far longer than expected costs no more than the expected size. The limit is below the
// largest qint64.
Inflated inflateAtMost(QByteArrayView compressed, qint64 limit);
