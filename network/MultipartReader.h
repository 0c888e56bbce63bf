#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>

// The header fields of one part, names as sent.
using MultipartHeaders = QList<QPair<QByteArray, QByteArray>>;

// Hears of the parts of a multipart body as the reader finds them. Each call returns the
// reason to stop reading, or an empty text to go on.
class MultipartSink {
public:
    virtual ~MultipartSink() = default;
    virtual QString partBegins(const MultipartHeaders& headers) = 0;
    virtual QString partData(QByteArrayView bytes) = 0;
    virtual QString partEnds() = 0;
};

// Reads a multipart body (multipart/related, as WADO-RS sends a series) as it arrives, in
// pieces of any size, and hands each part's bytes to the sink as soon as they cannot be the
// start of the next delimiter, so a part is never held whole in memory. The body is
// untrusted: a header block, a part or the preamble past its bound stops the reading, and a
// body that ends before its closing delimiter is a failure, never a complete one.
class MultipartReader {
public:
    struct Limits {
        qsizetype headerBytes = 16 * 1024;  // one part's header block, and the preamble
        std::int64_t partBytes = std::int64_t{1} << 30;
    };

    MultipartReader(QByteArray boundary, Limits limits, MultipartSink& sink);

    // Takes the next bytes of the body; false once the body is refused (problem() says why).
    bool feed(QByteArrayView bytes);
    // The body has ended: true only when its closing delimiter came.
    bool finish();
    const QString& problem() const { return problem_; }
    int parts() const { return parts_; }

    // The boundary parameter of a multipart Content-Type ("multipart/related;
    // type=\"application/dicom\"; boundary=..."), quoted or not; nothing, with *problem
    // set, when the type is not multipart or its boundary is missing or malformed.
    static std::optional<QByteArray> boundaryOf(QByteArrayView contentType, QString* problem);

private:
    enum class State { Preamble, DelimiterLine, Headers, Body, Epilogue, Failed };

    bool step();
    bool fail(const QString& why);
    bool readPreamble();
    bool readDelimiterLine();
    bool readHeaders();
    bool readBody();

    QByteArray delimiter_;  // CRLF "--" boundary
    Limits limits_;
    MultipartSink& sink_;
    State state_ = State::Preamble;
    QByteArray pending_;
    std::int64_t partSize_ = 0;
    qsizetype preambleSize_ = 0;
    int parts_ = 0;
    QString problem_;
};
