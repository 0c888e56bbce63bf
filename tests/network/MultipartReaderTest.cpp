/*
 * Tests the streaming multipart reader through feed, which splits a body into chunks of a chosen
 * size and records what the sink is called with. Parts, the sink, keeps each part's headers, its
 * accumulated bytes and whether it ended. feed calls reader.feed once per chunk, then finish, and
 * returns both flags, the problem text and the parts. The tests check that parts come out whole
 * however the delimiter is split, that damaged or oversized bodies are refused with a named
 * problem, and that the boundary is parsed from a Content-Type value.
 */
#include "network/MultipartReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// What the reader handed on: each part's headers and bytes, and whether it ended.
class Parts : public MultipartSink {
public:
    struct Part {
        MultipartHeaders headers;
        QByteArray bytes;
        bool ended = false;
    };
    std::vector<Part> parts;

    // Opens a new record. partData and partEnds act on the last record, so they rely on partBegins
    // having come first.
    QString partBegins(const MultipartHeaders& headers) override {
        parts.push_back({headers, {}, false});
        return {};
    }
    QString partData(QByteArrayView bytes) override {
        parts.back().bytes += bytes.toByteArray();
        return {};
    }
    QString partEnds() override {
        parts.back().ended = true;
        return {};
    }
};

// A part's bytes that hold the boundary's look-alikes: a line end, dashes, the boundary
// without its dashes and line end, and every byte value.
QByteArray awkwardBytes() {
    // Holds "\r\n--" and "b0undary" but never the whole "\r\n--b0undary" in a row. A reader that
    // matches the delimiter correctly must pass all of these through as data.
    QByteArray bytes = "\r\n-\r\n--\r\n-b0und\r\nb0undary";
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

QByteArray part(const QByteArray& bytes) {
    // A delimiter line, one header and a blank line around the bytes. The trailing CRLF belongs to
    // the next delimiter, not to the part.
    return "--b0undary\r\nContent-Type: application/dicom\r\n\r\n" + bytes + "\r\n";
}

struct Fed {
    bool fed;
    bool finished;
    QString problem;
    std::vector<Parts::Part> parts;
};

// The body fed in pieces of `chunk` bytes (all at once for 0).
Fed feed(const QByteArray& body, qsizetype chunk, MultipartReader::Limits limits = {}) {
    Parts sink;
    MultipartReader reader("b0undary", limits, sink);
    bool fed = true;
    // A chunk of 0 means a single piece the size of the whole body.
    const qsizetype step = chunk > 0 ? chunk : std::max<qsizetype>(1, body.size());
    // Feeding stops at the first refused chunk, and finish runs only if every chunk was taken.
    for (qsizetype at = 0; fed && at < body.size(); at += step)
        fed = reader.feed(QByteArrayView(body).sliced(at, std::min(step, body.size() - at)));
    const bool finished = fed && reader.finish();
    return {fed, finished, reader.problem(), sink.parts};
}

TEST(MultipartReaderTest, PartsComeWholeWhateverTheChunks) {
    const QByteArray one = awkwardBytes();
    // 70000 bytes outgrow any small buffer, and the tail is the delimiter missing its last letter,
    // which must stay part data.
    const QByteArray two = QByteArray(70000, 'x') + "\r\n--b0undar";
    const QByteArray body = part(one) + part(two) + "--b0undary--\r\n";
    // The epilogue holds the delimiter text after the closing delimiter, and it must not start a
    // new part.
    const QByteArray withPreambleAndEpilogue = "a preamble line\r\n" + body + "an epilogue --b0undary\r\n";
    // Spaces and a tab after the delimiter are padding. The blank line right after it gives a part
    // with no headers.
    const QByteArray padded = "--b0undary  \t\r\n\r\n" + one + "\r\n--b0undary--";
    const struct {
        const char* what;
        QByteArray body;
        std::vector<QByteArray> expected;
    } bodies[] = {
        {"two parts", body, {one, two}},
        {"a preamble and an epilogue", withPreambleAndEpilogue, {one, two}},
        {"padding after the delimiter and a part without headers", padded, {one}},
        {"an empty part", "--b0undary\r\n\r\n\r\n--b0undary--", {QByteArray()}},
    };
    // 9 and 13 split the delimiter in every place over the parts; 1 feeds byte by byte.
    for (const auto& b : bodies)
        for (const qsizetype chunk : {0, 1, 2, 9, 13, 4096}) {
            const Fed fed = feed(b.body, chunk);
            ASSERT_TRUE(fed.finished) << b.what << ", chunks of " << chunk << ": " << fed.problem.toStdString();
            ASSERT_EQ(fed.parts.size(), b.expected.size()) << b.what << ", chunks of " << chunk;
            for (std::size_t k = 0; k < b.expected.size(); ++k) {
                EXPECT_TRUE(fed.parts[k].ended) << b.what;
                EXPECT_EQ(fed.parts[k].bytes, b.expected[k]) << b.what << ", part " << k << ", chunks of " << chunk;
            }
        }
    // Chunks of 7 split the header line too, and it must still arrive as one name and value pair.
    const Fed fed = feed(body, 7);
    ASSERT_EQ(fed.parts.front().headers.size(), 1);
    EXPECT_EQ(fed.parts.front().headers.front(),
              (QPair<QByteArray, QByteArray>("Content-Type", "application/dicom")));
}

TEST(MultipartReaderTest, DamagedOrOversizedBodiesAreRefused) {
    // One ten-byte part, then the closing delimiter with no CRLF after it. Cutting 20 bytes
    // removes the 12-byte "--b0undary--", its 2-byte CRLF and the last 6 data bytes, so the cut
    // falls inside the part. Cutting 3 bytes leaves it inside the closing delimiter.
    const QByteArray whole = part("0123456789") + "--b0undary--";
    const struct {
        const char* what;
        QByteArray body;
        MultipartReader::Limits limits;
        const char* problem;
        int partsEnded;
    } cases[] = {
        {"cut inside a part", whole.first(whole.size() - 20), {}, "ended inside part 1", 0},
        {"cut inside the closing delimiter", whole.first(whole.size() - 3), {}, "ended inside part 1", 0},
        {"cut after a part, before the closing delimiter", part("0123456789") + "--b0undary", {},
         "without its closing delimiter", 1},
        {"cut inside the headers", "--b0undary\r\nContent-Type: appl", {}, "inside the headers of part 1", 0},
        {"no delimiter at all", "just text\r\n", {}, "before its first part", 0},
        {"a part over the bound", whole, {.partBytes = 9}, "part 1 passes 9 bytes", 0},
        {"a part at the bound", whole, {.partBytes = 10}, nullptr, 1},
        {"headers over the bound", "--b0undary\r\nX: " + QByteArray(100, 'x') + "\r\n\r\nab\r\n--b0undary--",
         {.headerBytes = 64}, "headers of part 1 pass 64 bytes", 0},
        {"a preamble over the bound", QByteArray(100, 'p') + "\r\n" + whole, {.headerBytes = 64}, "no delimiter in its first 64 bytes",
         0},
        {"text after a delimiter", "--b0undaryX\r\n\r\nab\r\n--b0undary--", {}, "followed by other text", 0},
        {"a header line without a name", "--b0undary\r\nno colon here\r\n\r\nab\r\n--b0undary--", {}, "no field name", 0},
    };
    for (const auto& c : cases)
        for (const qsizetype chunk : {0, 1, 5}) {
            const Fed fed = feed(c.body, chunk, c.limits);
            // Counts parts that got partEnds. A refused body must not end a part it never
            // finished.
            const int ended = static_cast<int>(
                std::count_if(fed.parts.begin(), fed.parts.end(), [](const Parts::Part& p) { return p.ended; }));
            EXPECT_EQ(ended, c.partsEnded) << c.what << ", chunks of " << chunk;
            // A null problem marks the cases that must finish cleanly. The ten-byte part passes at
            // partBytes = 10 and fails at 9.
            if (!c.problem) {
                EXPECT_TRUE(fed.finished) << c.what << ": " << fed.problem.toStdString();
                continue;
            }
            EXPECT_FALSE(fed.finished) << c.what << ", chunks of " << chunk;
            EXPECT_TRUE(fed.problem.contains(QLatin1String(c.problem)))
                << c.what << ", chunks of " << chunk << ": " << fed.problem.toStdString();
        }
}

TEST(MultipartReaderTest, BoundaryComesFromTheContentType) {
    const struct {
        const char* contentType;
        const char* boundary;  // nullptr: refused
    } cases[] = {
        {"multipart/related; type=\"application/dicom\"; boundary=0502726c-4ab3", "0502726c-4ab3"},
        {"Multipart/Related;boundary=\"quoted, with=signs\";type=\"application/dicom\"", "quoted, with=signs"},
        {"multipart/related; type=\"application/dicom; boundary=decoy\"; boundary=real", "real"},
        {"multipart/related; boundary=\"escaped\\\"quote\"", nullptr},
        {"multipart/related; type=\"application/dicom\"", nullptr},
        {"multipart/related; boundary=", nullptr},
        {"multipart/related; boundary=\"unclosed", nullptr},
        {"multipart/related; boundary=bad<char>", nullptr},
        {"application/dicom+json", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        QString problem;
        // The decoy boundary inside the quoted type parameter must not be taken. An escaped quote,
        // a missing, empty or unclosed value, a bad character or a non-multipart type must each be
        // refused with a problem set.
        const std::optional<QByteArray> boundary = MultipartReader::boundaryOf(c.contentType, &problem);
        if (c.boundary) {
            ASSERT_TRUE(boundary) << c.contentType << ": " << problem.toStdString();
            EXPECT_EQ(*boundary, QByteArray(c.boundary)) << c.contentType;
        } else {
            EXPECT_FALSE(boundary) << c.contentType;
            EXPECT_FALSE(problem.isEmpty()) << c.contentType;
        }
    }
    QString problem;
    // 70 characters is accepted and 71 refused, the boundary length limit that RFC 2046 sets.
    EXPECT_FALSE(MultipartReader::boundaryOf("multipart/related; boundary=" + QByteArray(71, 'b'), &problem));
    EXPECT_TRUE(MultipartReader::boundaryOf("multipart/related; boundary=" + QByteArray(70, 'b'), &problem));
}

}  // namespace
