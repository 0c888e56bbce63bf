#include "loading/jpeg2000/OpenJpegFrame.h"

#include "kit/core/Dispatch.h"
#include "loading/jpeg2000/J2KFrameChecks.h"

#include "kit/core/Log.h"

#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
struct InfoDeleter {
    void operator()(opj_codestream_info_v2_t* i) const { opj_destroy_cstr_info(&i); }
};

// OpenJPEG reads from files only; this is its stream over bytes in memory.
struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

OPJ_SIZE_T readMemory(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    const std::size_t n = std::min<std::size_t>(count, m->size - m->position);
    if (n == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, m->data + m->position, n);
    m->position += n;
    return n;
}

OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    if (count < 0 || static_cast<std::uint64_t>(count) > m->size - m->position)
        return -1;
    m->position += static_cast<std::size_t>(count);
    return count;
}

OPJ_BOOL seekMemory(OPJ_OFF_T position, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    if (position < 0 || static_cast<std::uint64_t>(position) > m->size)
        return OPJ_FALSE;
    m->position = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

// OpenJPEG reports problems through these; an error refuses the frame even where OpenJPEG
// goes on and returns success, so that a damaged stream is never shown as an image.
struct Messages {
    bool error = false;
};

void onError(const char* message, void* user) {
    static_cast<Messages*>(user)->error = true;
    qCWarning(qxLoading, "openjpeg: %s", message);
}

void onWarning(const char* message, void*) {
    qCWarning(qxLoading, "openjpeg: %s", message);
}

bool isJp2(const std::uint8_t* stream, std::size_t size) {
    constexpr std::array<std::uint8_t, 12> signature{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    return size >= signature.size() && std::equal(signature.begin(), signature.end(), stream);
}

J2KHeader openJpegHeader(const opj_image_t& image, const opj_codestream_info_v2_t& info) {
    J2KHeader header{std::int64_t{image.x1} - image.x0, std::int64_t{image.y1} - image.y0, info.tdx, info.tdy, {}};
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        header.components.push_back({component.dx, component.dy, component.w, component.h, component.prec,
                                     info.m_default_tile_info.tccp_info[c].numresolutions});
    }
    return header;
}

// The bytes of one sample of the component in a decoded tile: 1 up to 8 bits of precision,
// 2 above (headerMatches allows no more than 16).
std::size_t sampleBytes(const opj_image_comp_t& component) { return component.prec <= 8 ? 1 : 2; }

// Lays one decoded tile (one plane per component, of samples in the machine's order, signed
// as the component is) into the frame.
void placeTile(const std::uint8_t* tile, const opj_image_t& image, const FrameGeometry& geometry,
               const FrameRegion& region, void* out) {
    const std::uint8_t* plane = tile;
    for (std::uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        const auto read = [&](std::uint32_t x, std::uint32_t y) -> std::int32_t {
            const std::size_t i = std::size_t{y} * region.width + x;
            if (sampleBytes(component) == 1)
                return component.sgnd ? static_cast<std::int8_t>(plane[i]) : plane[i];
            std::uint16_t word = 0;
            std::memcpy(&word, plane + 2 * i, 2);
            return component.sgnd ? static_cast<std::int16_t>(word) : word;
        };
        placeComponent(geometry, region, c, read, out);
        plane += std::size_t{region.width} * region.height * sampleBytes(component);
    }
}

}  // namespace

bool decodeOpenJpegFrame(const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry, int threads,
                         void* out) {
    if (!stream || size == 0 || frameBytes(geometry) == 0 || !streamFitsFrame(stream, size, geometry))
        return false;
    MemoryStream memory{stream, size, 0};
    const std::unique_ptr<opj_stream_t, StreamDeleter> input(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    const std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(isJp2(stream, size) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!input || !codec)
        return false;
    opj_stream_set_user_data(input.get(), &memory, nullptr);
    opj_stream_set_user_data_length(input.get(), size);
    opj_stream_set_read_function(input.get(), readMemory);
    opj_stream_set_skip_function(input.get(), skipMemory);
    opj_stream_set_seek_function(input.get(), seekMemory);
    Messages messages;
    opj_set_error_handler(codec.get(), onError, &messages);
    opj_set_warning_handler(codec.get(), onWarning, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return false;
    // One frame alone decodes about 1.4 times faster on two cores. A worker of a series load
    // already fills a core: threads of its own would only compete with the other workers
    // (measured: 3.5 % slower on a quiet machine, and far less steady on a busy one).
    if (opj_has_thread_support() && !dispatch::currentThreadIsWorker())
        opj_codec_set_threads(codec.get(), threads > 0 ? threads : opj_get_num_cpus());
    // Strict: a stream that ends early is an error, not an image with its last part missing.
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);
    opj_image_t* header = nullptr;
    const bool readHeader = opj_read_header(input.get(), codec.get(), &header);
    const std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    if (!readHeader || !image || messages.error)
        return false;
    const std::unique_ptr<opj_codestream_info_v2_t, InfoDeleter> info(opj_get_cstr_info(codec.get()));
    if (!info || !info->m_default_tile_info.tccp_info || !headerMatches(openJpegHeader(*image, *info), geometry))
        return false;

    // Tile by tile, so that every tile of the grid is seen decoded exactly once: a stream whose
    // SIZ marker claims tiles of 1 or 7 pixels decodes its one real tile into a corner, and
    // OpenJPEG says nothing about the others.
    const std::uint64_t tiles = std::uint64_t{info->tw} * info->th;
    std::vector<bool> decoded(static_cast<std::size_t>(tiles), false);
    std::uint64_t count = 0;
    std::vector<std::uint8_t> tile;
    while (true) {
        OPJ_UINT32 index = 0, bytes = 0, components = 0;
        OPJ_INT32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        OPJ_BOOL more = OPJ_FALSE;
        if (!opj_read_tile_header(codec.get(), input.get(), &index, &bytes, &x0, &y0, &x1, &y1, &components, &more) ||
            messages.error)
            return false;
        if (!more)
            break;
        const auto left = static_cast<std::int64_t>(x0) - image->x0, top = static_cast<std::int64_t>(y0) - image->y0;
        const std::int64_t width = static_cast<std::int64_t>(x1) - x0, height = static_cast<std::int64_t>(y1) - y0;
        if (index >= tiles || decoded[index] || components != image->numcomps || left < 0 || top < 0 || width <= 0 ||
            height <= 0 || left + width > geometry.columns || top + height > geometry.rows)
            return false;
        tile.resize(bytes);
        std::uint64_t need = 0;
        for (OPJ_UINT32 c = 0; c < components; ++c)
            need += static_cast<std::uint64_t>(width * height) * sampleBytes(image->comps[c]);
        if (bytes < need || !opj_decode_tile_data(codec.get(), index, tile.data(), bytes, input.get()) ||
            messages.error)
            return false;
        placeTile(tile.data(), *image, geometry,
                  {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(width),
                   static_cast<std::uint32_t>(height)},
                  out);
        decoded[index] = true;
        ++count;
    }
    return count == tiles && opj_end_decompress(codec.get(), input.get()) && !messages.error;
}
