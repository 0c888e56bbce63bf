// One JPEG 2000 frame decoded by each library: intact streams, classic or High-Throughput, give
// their very samples, damaged ones are refused rather than shown.
#include "loading/jpeg2000/J2KFrame.h"
#include "loading/jpeg2000/CodestreamSize.h"

#include "J2KFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// Samples step by 37 modulo 2^precision. At precision 8, sample 7 is (259 + 11) % 256 = 14, and
// the signed variant takes 14 - 128 = -114, so signed images cover both signs.
j2k::Image ramp(int width, int height, int components, int precision, bool isSigned) {
    j2k::Image image{width, height, components, precision, isSigned, {}};
    const int range = 1 << precision;
    for (int i = 0; i < width * height * components; ++i) {
        const int v = (i * 37 + 11) % range;
        image.samples.push_back(isSigned ? v - range / 2 : v);
    }
    return image;
}

// The samples as the frame must hold them: interleaved, of the allocated bits, two's complement.
std::vector<std::uint8_t> expected(const j2k::Image& image, int bitsAllocated) {
    // An 8-bit sample keeps its low byte, so -3 becomes 0xFD. A wider one is stored as a 16-bit
    // word in host byte order, so -3 becomes 0xFFFD.
    std::vector<std::uint8_t> bytes;
    for (const int v : image.samples) {
        if (bitsAllocated == 8) {
            bytes.push_back(static_cast<std::uint8_t>(v));
        } else {
            const auto word = static_cast<std::uint16_t>(v);
            // Two placeholder bytes are appended first so the memcpy below has room for the word.
            bytes.insert(bytes.end(), {0, 0});
            std::memcpy(bytes.data() + bytes.size() - 2, &word, 2);
        }
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> decode(J2KLibrary library, const std::vector<std::uint8_t>& stream,
                                                const FrameGeometry& g) {
    // The output buffer is sized from the geometry, and nullopt means the decoder refused the
    // stream.
    std::vector<std::uint8_t> out(frameBytes(g));
    if (!decodeJ2KFrame(library, stream.data(), stream.size(), g, 1, out.data()))
        return std::nullopt;
    return out;
}

// Writes v big-endian, as codestream fields are: 60000 (0xEA60) becomes 00 00 EA 60.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

// Returns the offset of the first 0xFF byte followed by code, or 0 when there is none. The damage
// cases call it with 0x52, COD.
std::size_t marker(const std::vector<std::uint8_t>& bytes, std::uint8_t code) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == code)
            return i;
    return 0;
}

// Streams written by OpenJPEG's encoder or by Grok's, classic or with High-Throughput
// code-blocks.
enum class Encoder { OpenJpeg, Grok, GrokHighThroughput };

// Classic streams come from OpenJPEG in-process. Grok streams come from the grk_compress tool,
// which returns an empty stream when the tool fails.
std::vector<std::uint8_t> encode(Encoder encoder, const j2k::Image& image, const j2k::Coding& coding = {}) {
    return encoder == Encoder::OpenJpeg ? j2k::encode(image, coding)
                                        : j2k::encodeWithGrok(image, encoder == Encoder::GrokHighThroughput, coding);
}

class J2KFrameTest : public ::testing::TestWithParam<J2KLibrary> {};

}  // namespace

// Runs every TEST_P once for each library, named by libraryName.
INSTANTIATE_TEST_SUITE_P(Libraries, J2KFrameTest, ::testing::ValuesIn(j2k::kLibraries), j2k::libraryName);

TEST_P(J2KFrameTest, IntactStreamsGiveTheirSamples) {
    const struct {
        const char* what;
        j2k::Image image;
        j2k::Coding coding;
        std::uint16_t bitsAllocated;
        Encoder encoder = Encoder::OpenJpeg;
    } cases[] = {
        {"one tile, 12 bits", ramp(64, 64, 1, 12, false), {}, 16},
        {"16 tiles of 16 x 16, signed 16 bits", ramp(64, 64, 1, 16, true), {.tileSize = 16}, 16},
        {"tiles that do not divide the image", ramp(40, 24, 1, 10, false), {.tileSize = 16}, 16},
        {"8-bit precision in 16 allocated bits", ramp(32, 32, 1, 8, false), {}, 16},
        {"signed 8-bit precision in 16 allocated bits", ramp(32, 32, 1, 8, true), {}, 16},
        {"three 8-bit components in tiles", ramp(32, 16, 3, 8, false), {.tileSize = 8}, 8},
        {"Grok, signed 16 bits", ramp(64, 48, 1, 16, true), {}, 16, Encoder::Grok},
        {"Grok, tiles that do not divide the image", ramp(40, 24, 1, 12, true), {.tileSize = 16}, 16, Encoder::Grok},
        {"High-Throughput, unsigned 12 bits", ramp(64, 48, 1, 12, false), {}, 16, Encoder::GrokHighThroughput},
        {"High-Throughput, signed 16 bits", ramp(64, 64, 1, 16, true), {}, 16, Encoder::GrokHighThroughput},
        {"High-Throughput, tiles", ramp(40, 24, 1, 12, true), {.tileSize = 16}, 16, Encoder::GrokHighThroughput},
        {"High-Throughput, 8 bits", ramp(33, 17, 1, 8, false), {}, 8, Encoder::GrokHighThroughput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty stream means the encoder failed, so the case stops here and never decodes.
        const auto stream = encode(c.encoder, c.image, c.coding);
        ASSERT_FALSE(stream.empty());
        // The geometry is built as height, width, components and bits allocated, matching the
        // encoded image unless a case says otherwise.
        const FrameGeometry g{static_cast<std::uint32_t>(c.image.height), static_cast<std::uint32_t>(c.image.width),
                              static_cast<std::uint16_t>(c.image.components), c.bitsAllocated};
        // Every case is decoded by the library under test, whichever encoder wrote the stream.
        const auto frame = decode(GetParam(), stream, g);
        ASSERT_TRUE(frame);
        EXPECT_EQ(*frame, expected(c.image, c.bitsAllocated));
    }
}

// Damage that a library decoded without an error into another picture, or that it reported
// and went on after (Grok decodes a stream cut short with a warning), in classic and
// High-Throughput streams.
TEST_P(J2KFrameTest, DamagedStreamsAreRefused) {
    // Damage cases run on a classic OpenJPEG stream and on a High-Throughput Grok stream.
    for (const Encoder encoder : {Encoder::OpenJpeg, Encoder::GrokHighThroughput}) {
    SCOPED_TRACE(encoder == Encoder::OpenJpeg ? "OpenJPEG's stream" : "a High-Throughput stream");
    const j2k::Image image = ramp(64, 64, 1, 12, false);
    // Four resolutions mean three decomposition levels, and 2^3 = 8 fits the 64-pixel sides.
    const auto intact = encode(encoder, image, {.resolutions = 4});
    ASSERT_FALSE(intact.empty());
    const FrameGeometry g{64, 64, 1, 16};
    // The undamaged stream must decode, so that each refusal below comes from its damage.
    ASSERT_TRUE(decode(GetParam(), intact, g));

    // SIZ: marker, length, capabilities, size and offset of the image, then the tile size.
    const std::size_t tileSize = 2 + 2 + 2 + 2 + 4 + 4 + 4 + 4;
    // Each case changes its own copy of the intact stream.
    const auto damaged = [&](auto change) {
        std::vector<std::uint8_t> bytes = intact;
        change(bytes);
        return bytes;
    };
    // SIZ offsets: Xsiz is at 8 and Ysiz at 12, after SOC, marker, length and capabilities of two
    // bytes each. XOsiz is at 16, XTsiz at 24 and YTsiz at 28. Csiz occupies 40–41, so flipping
    // byte 41 turns one component into zero. In COD, the decomposition levels sit 9 bytes past the
    // marker. Dropping the last two bytes removes the end-of-codestream marker.
    const struct {
        const char* what;
        std::vector<std::uint8_t> stream;
        FrameGeometry geometry;
    } cases[] = {
        // SIZ's image end: 60000 x 60000 in a 64 x 64 frame; OpenJPEG's header reading would
        // allocate for it before the size could be compared.
        {"an image of 60000 x 60000", damaged([](auto& b) { put32(b, 8, 60000); put32(b, 12, 60000); }), g},
        {"an image offset outside the first tile",
         damaged([&](auto& b) { put32(b, 8, 64 + 128); put32(b, 16, 128); put32(b, tileSize, 64); }), g},
        {"tiles of 1 pixel", damaged([&](auto& b) { put32(b, tileSize, 1); put32(b, tileSize + 4, 1); }), g},
        {"tiles of 7 pixels", damaged([&](auto& b) { put32(b, tileSize, 7); put32(b, tileSize + 4, 7); }), g},
        {"tiles of 32 pixels", damaged([&](auto& b) { put32(b, tileSize, 32); put32(b, tileSize + 4, 32); }), g},
        // COD: marker, length, style, progression, layers (2), transform, then the levels.
        {"32 decomposition levels", damaged([](auto& b) { b[marker(b, 0x52) + 9] = 32; }), g},
        {"10 decomposition levels", damaged([](auto& b) { b[marker(b, 0x52) + 9] = 10; }), g},
        {"a component count that does not fit the SIZ marker", damaged([](auto& b) { b[41] ^= 0x01; }), g},
        {"cut in half", damaged([](auto& b) { b.resize(b.size() / 2); }), g},
        {"no end of codestream", damaged([](auto& b) { b.resize(b.size() - 2); }), g},
        {"taller than the data set says", intact, FrameGeometry{63, 64, 1, 16}},
        {"more components than the data set has", intact, FrameGeometry{64, 64, 3, 16}},
        {"12-bit samples in 8 allocated bits", intact, FrameGeometry{64, 64, 1, 8}},
    };
    // A refusal is expected whether the library errs on its own or the frame's checks catch the
    // mismatch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(decode(GetParam(), c.stream, c.geometry));
    }
    }
}

// The size the SIZ marker claims, read without the decoder: of a raw codestream and of one in
// a JP2 file's boxes; streams that do not begin as either, or cut inside SIZ, give none.
TEST(CodestreamSizeTest, TheClaimedSizeIsReadBeforeDecoding) {
    // A 64 × 48 stream without tiles, so one tile is expected.
    const auto stream = j2k::encode(ramp(64, 48, 1, 12, false), {.resolutions = 3});
    ASSERT_FALSE(stream.empty());
    // A JP2 box is a 4-byte big-endian length that counts its 8-byte header, then a 4-character
    // type, then the content.
    const auto box = [](const char* type, const std::vector<std::uint8_t>& content) {
        std::vector<std::uint8_t> b(8);
        put32(b, 0, static_cast<std::uint32_t>(content.size() + 8));
        std::copy(type, type + 4, b.begin() + 4);
        b.insert(b.end(), content.begin(), content.end());
        return b;
    };
    // The signature box, then a header box of zeros, then the codestream box. The reader must find
    // SIZ inside jp2c.
    std::vector<std::uint8_t> jp2 = box("jP  ", {0x0D, 0x0A, 0x87, 0x0A});
    const auto header = box("jp2h", std::vector<std::uint8_t>(20, 0));
    const auto codestream = box("jp2c", stream);
    jp2.insert(jp2.end(), header.begin(), header.end());
    jp2.insert(jp2.end(), codestream.begin(), codestream.end());
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    } cases[] = {
        {"a codestream", stream, std::pair{64u, 48u}},
        {"a JP2 file", jp2, std::pair{64u, 48u}},
        {"cut inside SIZ", std::vector<std::uint8_t>(stream.begin(), stream.begin() + 30), std::nullopt},
        {"a JP2 file cut in its first box", std::vector<std::uint8_t>(jp2.begin(), jp2.begin() + 10), std::nullopt},
        {"neither", std::vector<std::uint8_t>(64, 0x20), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // For one component, SIZ runs from offset 2 to 45, so a cut at 30 leaves it incomplete.
        // The first JP2 box is 12 bytes, so a cut at 10 falls inside it.
        const auto claimed = codestreamSize(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(claimed.has_value(), c.size.has_value());
        if (claimed) {
            EXPECT_EQ(claimed->width, c.size->first);
            EXPECT_EQ(claimed->height, c.size->second);
            // One tile, because the encoder was given no tile size and the image becomes a single
            // tile.
            EXPECT_EQ(claimed->tiles, 1u);
        }
    }
}
