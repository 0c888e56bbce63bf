/*
 * Parses a multipart body piece by piece as a state machine: feed() appends to `pending_` and runs
 * step() until no state can advance, and each read function consumes what it has recognised from
 * the front of `pending_`. The states run Preamble, DelimiterLine, Headers, Body, then
 * DelimiterLine again for each further part, until a delimiter followed by "--" moves to Epilogue;
 * any breach of the format or of the limits goes to Failed through fail(), which keeps the reason
 * and drops the buffer. The sink hears each part's headers, its data in pieces, then its end, in
 * that order. boundaryOf() works alone, finding and checking the boundary in a Content-Type.
 */
#include "network/MultipartReader.h"

namespace {

constexpr QByteArrayView kLineEnd = "\r\n";

// The characters a boundary may hold, and its length (RFC 2046): never trusted as sent.
bool isBoundary(QByteArrayView boundary) {
    // A boundary holds 1 to 70 characters and may not end in a space.
    if (boundary.isEmpty() || boundary.size() > 70 || boundary.endsWith(' '))
        return false;
    static constexpr QByteArrayView kMarks = "'()+_,-./:=? ";
    return std::all_of(boundary.begin(), boundary.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || kMarks.contains(c);
    });
}

// The value of a media type's parameter that starts at `at` (a token, or a quoted string
// with its escapes undone); `at` is left after it. Nothing when a quote is not closed.
std::optional<QByteArray> parameterValue(QByteArrayView text, qsizetype& at) {
    QByteArray value;
    // A backslash takes the next character as it is: "a\"b" gives a"b. A backslash that is the
    // last byte is kept as itself.
    if (at < text.size() && text[at] == '"') {
        for (++at; at < text.size(); ++at) {
            if (text[at] == '"') {
                ++at;
                return value;
            }
            if (text[at] == '\\' && at + 1 < text.size())
                ++at;
            value += text[at];
        }
        return std::nullopt;
    }
    // A token runs to the next ';' or the end, trimmed of white space.
    while (at < text.size() && text[at] != ';')
        value += text[at++];
    return value.trimmed();
}

}  // namespace

// The CRLF before each delimiter belongs to the delimiter, so a part's data never ends with it.
MultipartReader::MultipartReader(QByteArray boundary, Limits limits, MultipartSink& sink)
    : delimiter_("\r\n--" + boundary), limits_(limits), sink_(sink),
      // A body may begin with its first delimiter, without the line end before it.
      pending_(kLineEnd.toByteArray()) {}

bool MultipartReader::feed(QByteArrayView bytes) {
    if (state_ == State::Failed)
        return false;
    // Bytes after the closing delimiter are ignored.
    if (state_ == State::Epilogue)
        return true;
    pending_.append(bytes);
    // Each step that returns true has changed state and may be able to go on with what is already
    // buffered.
    while (step()) {
    }
    return state_ != State::Failed;
}

bool MultipartReader::finish() {
    switch (state_) {
    case State::Epilogue:
        return true;
    case State::Failed:
        return false;
    case State::Preamble:
        return fail(QStringLiteral("the body ended before its first part"));
    case State::Body:
        // `parts_` counts the parts whose headers were read, so a break in a body names `parts_`
        // and a break in headers names `parts_ + 1`.
        return fail(QStringLiteral("the body ended inside part %1").arg(parts_));
    case State::Headers:
        return fail(QStringLiteral("the body ended inside the headers of part %1").arg(parts_ + 1));
    case State::DelimiterLine:
        return fail(QStringLiteral("the body ended after part %1 without its closing delimiter").arg(parts_));
    }
    return false;
}

bool MultipartReader::step() {
    switch (state_) {
    case State::Preamble:
        return readPreamble();
    case State::DelimiterLine:
        return readDelimiterLine();
    case State::Headers:
        return readHeaders();
    case State::Body:
        return readBody();
    case State::Epilogue:
    case State::Failed:
        return false;
    }
    return false;
}

bool MultipartReader::fail(const QString& why) {
    state_ = State::Failed;
    problem_ = why;
    pending_.clear();
    return false;
}

bool MultipartReader::readPreamble() {
    const qsizetype at = pending_.indexOf(delimiter_);
    // Only the bytes that may still begin a delimiter are kept.
    const qsizetype dropped = at >= 0 ? at + delimiter_.size() : std::max<qsizetype>(0, pending_.size() - delimiter_.size() + 1);
    // Only the bytes before the delimiter count against the bound, which is the header limit.
    preambleSize_ += at >= 0 ? at : dropped;
    if (preambleSize_ > limits_.headerBytes)
        return fail(QStringLiteral("no delimiter in its first %1 bytes").arg(limits_.headerBytes));
    pending_.remove(0, dropped);
    if (at < 0)
        return false;
    state_ = State::DelimiterLine;
    return true;
}

bool MultipartReader::readDelimiterLine() {
    // Two bytes are needed to tell the closing "--" from padding or the line end.
    if (pending_.size() < 2)
        return false;
    if (pending_.startsWith("--")) {
        state_ = State::Epilogue;
        pending_.clear();
        return false;
    }
    const qsizetype end = pending_.indexOf(kLineEnd);
    if (end < 0)
        return pending_.size() > limits_.headerBytes ? fail(QStringLiteral("a delimiter line never ends")) : false;
    // Only padding may follow a delimiter on its line.
    for (qsizetype i = 0; i < end; ++i)
        if (pending_[i] != ' ' && pending_[i] != '\t')
            return fail(QStringLiteral("a delimiter is followed by other text on its line"));
    pending_.remove(0, end + kLineEnd.size());
    state_ = State::Headers;
    return true;
}

bool MultipartReader::readHeaders() {
    qsizetype end = 0;
    // A part with no headers begins straight with the blank line; then `end` stays 0 and only that
    // CRLF is removed. Otherwise, for "A: b\r\n\r\nDATA", the blank line is at 4, `end` becomes 6
    // so the header text keeps its last CRLF, and 8 bytes are removed, leaving "DATA".
    if (!pending_.startsWith(kLineEnd)) {
        end = pending_.indexOf("\r\n\r\n");
        if (end > limits_.headerBytes || (end < 0 && pending_.size() > limits_.headerBytes))
            return fail(QStringLiteral("the headers of part %1 pass %2 bytes").arg(parts_ + 1).arg(limits_.headerBytes));
        if (end < 0)
            return false;
        end += kLineEnd.size();
    }
    MultipartHeaders headers;
    // The split leaves an empty last piece after the final LF; the empty check skips it.
    for (const QByteArray& line : pending_.first(end).split('\n')) {
        // Lines end in CRLF; split at LF, each but the last keeps its CR.
        const QByteArrayView text = QByteArrayView(line).chopped(line.endsWith('\r') ? 1 : 0);
        if (text.isEmpty())
            continue;
        // A line that starts with white space continues the one before it.
        if ((text.front() == ' ' || text.front() == '\t') && !headers.isEmpty()) {
            headers.back().second += ' ' + text.trimmed().toByteArray();
            continue;
        }
        const qsizetype colon = text.indexOf(':');
        // A colon at the start means an empty field name, refused like a line without one.
        if (colon <= 0)
            return fail(QStringLiteral("a header line of part %1 has no field name").arg(parts_ + 1));
        headers.append({text.first(colon).trimmed().toByteArray(), text.sliced(colon + 1).trimmed().toByteArray()});
    }
    pending_.remove(0, end + kLineEnd.size());
    // The part is counted before the sink hears of it, so the sink's messages and later ones
    // number this part.
    ++parts_;
    partSize_ = 0;
    if (const QString refused = sink_.partBegins(headers); !refused.isEmpty())
        return fail(refused);
    state_ = State::Body;
    return true;
}

bool MultipartReader::readBody() {
    const qsizetype at = pending_.indexOf(delimiter_);
    // Without a delimiter, all but the bytes that may begin one are the part's.
    const qsizetype data = at >= 0 ? at : pending_.size() - delimiter_.size() + 1;
    if (data > 0) {
        partSize_ += data;
        // The part's running size is checked before its bytes reach the sink.
        if (partSize_ > limits_.partBytes)
            return fail(QStringLiteral("part %1 passes %2 bytes").arg(parts_).arg(limits_.partBytes));
        if (const QString refused = sink_.partData(QByteArrayView(pending_).first(data)); !refused.isEmpty())
            return fail(refused);
    }
    if (at < 0) {
        pending_.remove(0, std::max<qsizetype>(0, data));
        return false;
    }
    // What follows the delimiter ("--" or padding and CRLF) is left for readDelimiterLine.
    pending_.remove(0, at + delimiter_.size());
    if (const QString refused = sink_.partEnds(); !refused.isEmpty())
        return fail(refused);
    state_ = State::DelimiterLine;
    return true;
}

std::optional<QByteArray> MultipartReader::boundaryOf(QByteArrayView contentType, QString* problem) {
    // The type is shown in messages cut to 200 characters.
    const QString shown = QString::fromLatin1(contentType.first(std::min<qsizetype>(contentType.size(), 200)));
    qsizetype at = contentType.indexOf(';');
    const QByteArrayView type = contentType.first(at < 0 ? contentType.size() : at).trimmed();
    if (!type.toByteArray().toLower().startsWith("multipart/")) {
        *problem = QStringLiteral("the answer is %1, not a multipart body").arg(shown.isEmpty() ? QStringLiteral("untyped") : shown);
        return std::nullopt;
    }
    // `at` points at a ';' on each pass; the parameter that follows it is read.
    while (at >= 0 && at < contentType.size()) {
        ++at;
        while (at < contentType.size() && (contentType[at] == ' ' || contentType[at] == '\t'))
            ++at;
        const qsizetype equals = contentType.indexOf('=', at);
        if (equals < 0)
            break;
        const QByteArray name = contentType.sliced(at, equals - at).trimmed().toByteArray().toLower();
        at = equals + 1;
        const std::optional<QByteArray> value = parameterValue(contentType, at);
        if (!value)
            break;
        // The first boundary parameter decides: a malformed one ends the search rather than
        // letting a later one be taken.
        if (name == "boundary") {
            if (!isBoundary(*value))
                break;
            return value;
        }
        // Skips to the next ';'; none, giving -1, ends the loop.
        at = contentType.indexOf(';', at);
    }
    *problem = QStringLiteral("the multipart type %1 has no usable boundary").arg(shown);
    return std::nullopt;
}
