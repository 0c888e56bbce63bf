// Writes the seed corpora of the fuzzing harnesses into FOLDER/dicom, j2k, jls, nrrd and gzip:
// small inputs of every kind the readers take, made as the tests make their fixtures. The
// script adds the pydicom test files to the DICOM seeds.
#include "J2KFixture.h"
#include "MultiFrameFixture.h"

#include <QDir>
#include <QFile>

#include "tests/support/Deflated.h"

#include <charls/charls.h>

#include <cstdio>

namespace {

// This succeeds only when the file opens and every byte is written; a short write counts as a
// failure.
bool save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Builds a repeatable ramp in which sample i is (i * 37 + 11) mod 2^precision, lowered by
// 2^(precision-1) when signed. With 8 unsigned bits, samples 0 and 1 are 11 and 48; with 16 signed
// bits, sample 0 is 11 - 32768.
j2k::Image ramp(int width, int height, int components, int precision, bool isSigned) {
    j2k::Image image{width, height, components, precision, isSigned, {}};
    for (int i = 0; i < width * height * components; ++i)
        image.samples.push_back((i * 37 + 11) % (1 << precision) - (isSigned ? 1 << (precision - 1) : 0));
    return image;
}

}  // namespace

// Exits with 2 on wrong usage, 1 if any seed failed and 0 otherwise. Every seed is attempted,
// because `ok` only accumulates failures.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // mkpath results are not checked; a folder that could not be made shows up later as a failed
    // save.
    for (const char* kind : {"dicom", "j2k", "jls", "nrrd", "gzip"})
        root.mkpath(QLatin1String(kind));
    bool ok = true;

    // DICOM: grey 16 and 8 bits, signed with a rescale, RGB by pixel and by plane, JPEG 2000
    // grey and colour, a data set without a preamble.
    const auto grey = fixture::image(4, 3, {{DCM_RescaleSlope, "1"}, {DCM_RescaleIntercept, "-1024"},
                                            {DCM_PixelSpacing, "0.5\\0.5"}, {DCM_WindowCenter, "40"}});
    const QByteArray words = fixture::words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // These 12 words fill the 4 x 3 image, one 16-bit value per pixel.
    ok &= fixture::write(root.filePath("dicom/grey.dcm"), grey, words);
    // The same image and words, written in implicit little endian with DataSetOnly framing, form
    // the seed without a preamble.
    ok &= fixture::write(root.filePath("dicom/bare.dcm"), grey, words, EXS_LittleEndianImplicit,
                         fixture::Framing::DataSetOnly);
    // Every byte is 0x80, so with pixel representation 1 every sample is the most negative 8-bit
    // value.
    ok &= fixture::write(root.filePath("dicom/signed8.dcm"),
                         fixture::image(4, 3, {{DCM_BitsAllocated, "8"}, {DCM_BitsStored, "8"}, {DCM_HighBit, "7"},
                                               {DCM_PixelRepresentation, "1"}}),
                         fixture::bytes(std::vector<std::uint8_t>(12, 0x80)));
    // Planar configuration 0 interleaves R, G and B per pixel and 1 stores them plane by plane; 36
    // bytes is 4 x 3 pixels x 3 samples.
    for (const char* planar : {"0", "1"}) {
        const auto rgb = fixture::image(4, 3, {{DCM_PhotometricInterpretation, "RGB"}, {DCM_SamplesPerPixel, "3"},
                                               {DCM_BitsAllocated, "8"}, {DCM_BitsStored, "8"}, {DCM_HighBit, "7"},
                                               {DCM_PlanarConfiguration, planar}});
        ok &= fixture::write(root.filePath(QStringLiteral("dicom/rgb%1.dcm").arg(QLatin1String(planar))), rgb,
                             fixture::bytes(std::vector<std::uint8_t>(36, 90)));
        // The same RGB data set, with its pixels replaced by a one-resolution JPEG 2000 codestream
        // of an 8-bit colour ramp.
        ok &= j2k::write(root.filePath(QStringLiteral("dicom/j2k-rgb%1.dcm").arg(QLatin1String(planar))), rgb,
                         j2k::encode(ramp(4, 3, 3, 8, false), {.resolutions = 1}));
    }
    // A 16 x 16 image with 12 bits stored, coded from a matching 12-bit ramp.
    ok &= j2k::write(root.filePath("dicom/j2k-grey.dcm"), fixture::image(16, 16, {{DCM_BitsStored, "12"}}),
                     j2k::encode(ramp(16, 16, 1, 12, false)));

    // Multi-frame: enhanced with per-frame positions and rescales, uncompressed and RLE, and
    // classic.
    const std::vector<frames::Frame> enhanced{{4, "1", "-1000"}, {0, "2", "0"}, {2, "0.5", "10"}};
    // The same three frames are written uncompressed and then RLE lossless, so both paths through
    // the multi-frame reader get a seed.
    ok &= frames::writeEnhanced(root.filePath("dicom/enhanced.dcm"), enhanced, EXS_LittleEndianExplicit);
    ok &= frames::writeEnhanced(root.filePath("dicom/enhanced-rle.dcm"), enhanced, EXS_RLELossless);
    // Three classic frames sharing one position and orientation, with a 2 mm slice spacing.
    ok &= frames::writeClassic(root.filePath("dicom/classic.dcm"), 3,
                               {{DCM_ImagePositionPatient, "0\\0\\0"},
                                {DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0"},
                                {DCM_SpacingBetweenSlices, "2"}});

    // JPEG 2000 fragments, after the harness's four bytes of geometry.
    const struct {
        const char* name;
        j2k::Image image;
        j2k::Coding coding;
    } streams[] = {
        {"grey12", ramp(16, 16, 1, 12, false), {}},
        {"signed16-tiled", ramp(32, 32, 1, 16, true), {.tileSize = 8}},
        {"rgb-rct", ramp(8, 8, 3, 8, false), {.resolutions = 2, .colourTransform = true}},
        {"rgb-ict", ramp(8, 8, 3, 8, false), {.resolutions = 2, .colourTransform = true, .irreversible = true}},
    };
    for (const auto& s : streams) {
        const std::vector<std::uint8_t> stream = j2k::encode(s.image, s.coding);
        QByteArray input;
        // Dimensions are stored minus one, so 16 becomes byte 15 and FuzzedFrame adds the 1 back;
        // this fits sizes from 1 to 256 in a byte.
        input.append(static_cast<char>(s.image.height - 1));
        input.append(static_cast<char>(s.image.width - 1));
        // Bit 0 marks three components. Bit 1, the planar flag, is never set for these JPEG 2000
        // seeds.
        input.append(static_cast<char>(s.image.components == 3 ? 1 : 0));
        // Any precision above 8 bits asks the harness for 16 bits allocated; the 12-bit grey ramp
        // gets 16.
        input.append(static_cast<char>(s.image.precision > 8 ? 1 : 0));
        input.append(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
        // An empty codestream counts as a failure, as does a failed save.
        ok &= !stream.empty() && save(root.filePath(QStringLiteral("j2k/%1").arg(QLatin1String(s.name))), input);
    }

    // JPEG-LS frames, after the harness's four bytes of geometry: grey 12 of 16 bits, 8-bit
    // colour without interleaving and by sample (read into either layout), near-lossless grey.
    const struct {
        const char* name;
        std::uint32_t size;
        std::int32_t bits;
        std::int32_t components;
        charls::interleave_mode mode;
        int nearLossless;
        bool planar;
    } jls[] = {
        {"grey12", 16, 12, 1, charls::interleave_mode::none, 0, false},
        {"rgb-planes-into-pixels", 8, 8, 3, charls::interleave_mode::none, 0, false},
        {"rgb-by-sample-into-planes", 8, 8, 3, charls::interleave_mode::sample, 0, true},
        {"rgb-by-line", 8, 8, 3, charls::interleave_mode::line, 0, false},
        {"grey8-near2", 16, 8, 1, charls::interleave_mode::none, 2, false},
    };
    for (const auto& s : jls) {
        // For example, 8 x 8 x 3 gives 192 samples, and 16 x 16 x 1 gives 256.
        const std::size_t samples = std::size_t{s.size} * s.size * static_cast<std::size_t>(s.components);
        // Depths above 8 bits take two bytes per sample, so the 12-bit grey seed has 512 bytes.
        std::vector<std::uint8_t> source(samples * (s.bits > 8 ? 2 : 1));
        for (std::size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<std::uint8_t>(i * 37 + 11);
        if (s.bits > 8)
            for (std::size_t i = 1; i < source.size(); i += 2)
                source[i] &= 0x0F;  // 12 bits in each little-endian word
        charls::jpegls_encoder encoder;
        encoder.frame_info({s.size, s.size, s.bits, s.components}).interleave_mode(s.mode).near_lossless(s.nearLossless);
        // The buffer starts at the encoder's estimate and is cut to the byte count encode returns.
        std::vector<std::uint8_t> stream(encoder.estimated_destination_size());
        encoder.destination(stream);
        stream.resize(encoder.encode(source));
        QByteArray input;
        input.append(static_cast<char>(s.size - 1));
        input.append(static_cast<char>(s.size - 1));
        // Bit 0 marks colour and bit 1 planar output. "rgb-by-sample-into-planes" gets 3, so its
        // sample-interleaved stream is decoded into a planar buffer, while
        // "rgb-planes-into-pixels" gets 1.
        input.append(static_cast<char>((s.components == 3 ? 1 : 0) | (s.planar ? 2 : 0)));
        input.append(static_cast<char>(s.bits > 8 ? 1 : 0));
        input.append(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
        ok &= save(root.filePath(QStringLiteral("jls/%1").arg(QLatin1String(s.name))), input);
    }

    // NRRD headers: detached and attached, every field the table knows.
    ok &= save(root.filePath("nrrd/detached.nhdr"),
               "NRRD0004\n# comment\ntype: short\ndimension: 3\nspace: left-posterior-superior\nsizes: 3 2 2\n"
               "space directions: (0.5,0,0) (0,0.5,0) (0,0,2)\nkinds: domain domain domain\nendian: big\n"
               "encoding: gzip\nspace origin: (-1,-1,-1)\ndata file: vol.raw.gz\n");
    // Uses CRLF line endings and ends the header at the blank line, followed by the two
    // little-endian int16 samples 1 and 2 that sizes 2 1 1 call for.
    ok &= save(root.filePath("nrrd/attached.nrrd"),
               QByteArray("NRRD0004\r\ntype: int16\r\nsizes: 2 1 1\r\nspacings: 1 1 2\r\nencoding: raw\r\n\r\n") +
                   QByteArray("\x01\x00\x02\x00", 4));

    // gzip, after the harness's two bytes of limit: one member, two joined, and zlib.
    const QByteArray plain = QByteArray("voxels ").repeated(40);
    // The harness reads the limit as data[0] | data[1] << 8 = 0 + 256. plain is 7 x 40 = 280
    // bytes, so inflating the first seed runs into the limit.
    const QByteArray limit("\x00\x01", 2);  // 256 bytes
    ok &= save(root.filePath("gzip/one"), limit + deflated(plain));
    // Two gzip members of 100 and 60 bytes joined back to back; together they also exceed 256
    // bytes.
    ok &= save(root.filePath("gzip/joined"), limit + deflated(plain.first(100)) + deflated(plain.first(60)));
    // qCompress puts a 4-byte length before its zlib stream; dropping it leaves a bare zlib
    // stream.
    ok &= save(root.filePath("gzip/zlib"), limit + qCompress(plain).sliced(4));
    return ok ? 0 : 1;
}
