#pragma once

// Small JPEG 2000 codestreams for the decoder's tests, encoded losslessly with OpenJPEG or with
// Grok's own encoder (grk_compress, which also writes High-Throughput code-blocks), and DICOM
// files that carry them as encapsulated frames.

#include "DicomFixture.h"
#include "loading/jpeg2000/DJPEG2KDecoderRegistration.h"

#include <QTemporaryDir>

#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <gtest/gtest.h>

#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace j2k {

struct Image {
    int width = 8;
    int height = 8;
    int components = 1;
    int precision = 16;
    bool isSigned = false;
    std::vector<int> samples;  // interleaved by pixel
};

struct Coding {
    int resolutions = 3;     // decomposition levels + 1; 2^(resolutions - 1) must not exceed a side
    int tileSize = 0;        // square tiles of this size; 0: one tile
    bool colourTransform = false;  // the colour transform of three components
    bool irreversible = false;     // the lossy 9/7 wavelet (with a colour transform: ICT)
};

// The codestream of the image, without a JP2 box.
inline std::vector<std::uint8_t> encode(const Image& image, const Coding& coding = {}) {
    struct Out {
        std::vector<std::uint8_t> bytes;
        std::size_t position = 0;
    } out;
    std::vector<opj_image_cmptparm_t> parameters(static_cast<std::size_t>(image.components));
    for (auto& p : parameters) {
        p = {};
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(image.width);
        p.h = static_cast<OPJ_UINT32>(image.height);
        p.prec = static_cast<OPJ_UINT32>(image.precision);
        p.sgnd = image.isSigned;
    }
    opj_image_t* picture = opj_image_create(static_cast<OPJ_UINT32>(image.components), parameters.data(),
                                            image.components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    picture->x1 = static_cast<OPJ_UINT32>(image.width);
    picture->y1 = static_cast<OPJ_UINT32>(image.height);
    const std::size_t pixels = static_cast<std::size_t>(image.width * image.height);
    for (int c = 0; c < image.components; ++c)
        for (std::size_t i = 0; i < pixels; ++i)
            picture->comps[c].data[i] = image.samples[i * static_cast<std::size_t>(image.components) + static_cast<std::size_t>(c)];

    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.tcp_numlayers = 1;
    p.tcp_rates[0] = 0;
    p.cp_disto_alloc = 1;
    p.numresolution = coding.resolutions;
    p.tcp_mct = coding.colourTransform ? 1 : 0;
    p.irreversible = coding.irreversible ? 1 : 0;
    if (coding.tileSize > 0) {
        p.tile_size_on = OPJ_TRUE;
        p.cp_tdx = p.cp_tdy = coding.tileSize;
    }
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, [](void* buffer, OPJ_SIZE_T n, void* user) -> OPJ_SIZE_T {
        auto* o = static_cast<Out*>(user);
        if (o->bytes.size() < o->position + n)
            o->bytes.resize(o->position + n);
        std::memcpy(o->bytes.data() + o->position, buffer, n);
        o->position += n;
        return n;
    });
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T to, void* user) -> OPJ_BOOL {
        static_cast<Out*>(user)->position = static_cast<std::size_t>(to);
        return OPJ_TRUE;
    });
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T n, void* user) -> OPJ_OFF_T {
        static_cast<Out*>(user)->position += static_cast<std::size_t>(n);
        return n;
    });
    const bool encoded = opj_setup_encoder(codec, &p, picture) && opj_start_compress(codec, picture, stream) &&
                         opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(picture);
    return encoded ? out.bytes : std::vector<std::uint8_t>();
}

// The codestream of a one-component image as Grok's grk_compress writes it, lossless, with
// High-Throughput code-blocks when `highThroughput`; empty when the tool fails.
inline std::vector<std::uint8_t> encodeWithGrok(const Image& image, bool highThroughput, const Coding& coding = {}) {
    QTemporaryDir dir;
    // Raw little-endian samples, two bytes each above 8 bits of precision.
    QByteArray raw;
    for (const int v : image.samples) {
        raw.append(static_cast<char>(v & 0xFF));
        if (image.precision > 8)
            raw.append(static_cast<char>((v >> 8) & 0xFF));
    }
    QFile input(dir.filePath(QStringLiteral("image.rawl")));
    if (image.components != 1 || !input.open(QIODevice::WriteOnly) || input.write(raw) != raw.size())
        return {};
    input.close();
    const QString output = dir.filePath(QStringLiteral("image.j2k"));
    QStringList arguments{QStringLiteral("-i"), input.fileName(), QStringLiteral("-o"), output, QStringLiteral("-F"),
                          QStringLiteral("%1,%2,1,%3,%4")
                              .arg(image.width)
                              .arg(image.height)
                              .arg(image.precision)
                              .arg(image.isSigned ? QLatin1Char('s') : QLatin1Char('u')),
                          QStringLiteral("-n"), QString::number(coding.resolutions)};
    if (highThroughput)
        arguments << QStringLiteral("-M") << QStringLiteral("64");
    if (coding.tileSize > 0)
        arguments << QStringLiteral("-t") << QStringLiteral("%1,%1").arg(coding.tileSize);
    QProcess tool;
    tool.start(QStringLiteral("grk_compress"), arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    QFile written(output);
    if (!written.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = written.readAll();
    return {bytes.begin(), bytes.end()};
}

// Makes the codestreams the data set's pixel data (in place of any), one fragment and one frame
// each.
inline bool encapsulate(DcmDataset& dataset, std::vector<std::vector<std::uint8_t>> codestreams,
                        E_TransferSyntax xfer = EXS_JPEG2000LosslessOnly) {
    auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
    auto* pixels = new DcmPixelData(DCM_PixelData);
    pixels->putOriginalRepresentation(xfer, nullptr, sequence);
    dataset.insert(pixels, true);
    sequence->insert(new DcmPixelItem(DCM_PixelItemTag));
    for (auto& codestream : codestreams) {
        if (codestream.empty())
            return false;
        if (codestream.size() % 2)
            codestream.push_back(0);
        auto* fragment = new DcmPixelItem(DCM_PixelItemTag);
        sequence->insert(fragment);
        if (fragment->putUint8Array(codestream.data(), static_cast<unsigned long>(codestream.size())).bad())
            return false;
    }
    return true;
}

// Writes a DICOM file whose pixel data are the codestreams, one fragment each, one frame each.
inline bool writeFrames(const QString& path, const std::vector<fixture::Attribute>& attributes,
                        std::vector<std::vector<std::uint8_t>> codestreams,
                        E_TransferSyntax xfer = EXS_JPEG2000LosslessOnly) {
    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    for (const auto& [tag, value] : attributes)
        if (value && dataset.putAndInsertString(tag, value->c_str()).bad())
            return false;
    return encapsulate(dataset, std::move(codestreams), xfer) &&
           file.saveFile(path.toUtf8().constData(), xfer).good();
}

// Writes a DICOM file whose pixel data are the codestream as one fragment of one frame.
inline bool write(const QString& path, const std::vector<fixture::Attribute>& attributes,
                  std::vector<std::uint8_t> codestream, E_TransferSyntax xfer = EXS_JPEG2000LosslessOnly) {
    return writeFrames(path, attributes, {std::move(codestream)}, xfer);
}

// The JPEG 2000 decoder registered on `library` while it lives, in place of the one the
// environment chose (which it registers again when it goes).
class LibraryInUse {
public:
    explicit LibraryInUse(J2KLibrary library) {
        DJPEG2KDecoderRegistration::cleanup();
        DJPEG2KDecoderRegistration::registerCodecs(library);
    }
    ~LibraryInUse() {
        DJPEG2KDecoderRegistration::cleanup();
        DJPEG2KDecoderRegistration::registerCodecs();
    }
    LibraryInUse(const LibraryInUse&) = delete;
    LibraryInUse& operator=(const LibraryInUse&) = delete;
};

// Both libraries, for tests parameterised over them, named for the test's name.
inline const J2KLibrary kLibraries[] = {J2KLibrary::Grok, J2KLibrary::OpenJpeg};

inline std::string libraryName(const testing::TestParamInfo<J2KLibrary>& info) {
    return std::string(j2kLibraryName(info.param));
}

}  // namespace j2k
