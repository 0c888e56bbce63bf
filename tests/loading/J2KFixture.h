#pragma once

// Small JPEG 2000 codestreams for the decoder's tests, encoded losslessly with OpenJPEG, and
// DICOM files that carry one as their single encapsulated frame.

#include "DicomFixture.h"

#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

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

// Writes a DICOM file whose pixel data are the codestream as one fragment of one frame.
inline bool write(const QString& path, const std::vector<fixture::Attribute>& attributes,
                  std::vector<std::uint8_t> codestream, E_TransferSyntax xfer = EXS_JPEG2000LosslessOnly) {
    if (codestream.empty())
        return false;
    if (codestream.size() % 2)
        codestream.push_back(0);
    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    for (const auto& [tag, value] : attributes)
        if (value && dataset.putAndInsertString(tag, value->c_str()).bad())
            return false;
    auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
    sequence->insert(new DcmPixelItem(DCM_PixelItemTag));
    auto* fragment = new DcmPixelItem(DCM_PixelItemTag);
    if (fragment->putUint8Array(codestream.data(), static_cast<unsigned long>(codestream.size())).bad())
        return false;
    sequence->insert(fragment);
    auto* pixels = new DcmPixelData(DCM_PixelData);
    pixels->putOriginalRepresentation(xfer, nullptr, sequence);
    dataset.insert(pixels);
    return file.saveFile(path.toUtf8().constData(), xfer).good();
}

}  // namespace j2k
