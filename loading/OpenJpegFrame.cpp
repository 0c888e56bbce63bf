/*
 * Decodes one JPEG 2000 frame held in memory into a caller's buffer of interleaved samples.
 * OpenJPEG reads the bytes through callbacks over a MemoryStream on the caller's stack, and the
 * codec is picked from the first bytes. The decoded image is checked against the expected
 * FrameGeometry before anything is copied, so a codestream of another shape fails instead of
 * writing past the buffer, whose size frameBytes gives.
 */
#include "loading/OpenJpegFrame.h"

#include "kit/Dispatch.h"

#include "kit/Log.h"

#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// Deleters that let unique_ptr release each OpenJPEG object through its own destroy call, on every
// return path.
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// OpenJPEG reads from files only; this is its stream over bytes in memory.
struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

OPJ_SIZE_T readMemory(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    // Never more than what is left: with 10 bytes and the position at 8, a request for 4096 copies
    // 2.
    const std::size_t n = std::min<std::size_t>(count, m->size - m->position);
    // Nothing left is reported as (OPJ_SIZE_T)-1, not 0, which OpenJPEG reads as the end of the
    // stream.
    if (n == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, m->data + m->position, n);
    m->position += n;
    return n;
}

OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    // Backward skips and skips past the end are refused whole, and the position stays where it
    // was.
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

void logOpenJpeg(const char* message, void*) {
    qCDebug(qxLoading, "openjpeg: %s", message);
}

bool isJp2(const std::uint8_t* stream, std::size_t size) {
    // Streams that begin with these twelve bytes go to the JP2 codec; anything else goes to the
    // raw codestream codec.
    constexpr std::array<std::uint8_t, 12> signature{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    return size >= signature.size() && std::equal(signature.begin(), signature.end(), stream);
}

template <typename Sample>
void interleave(const opj_image_t& image, std::size_t pixels, Sample* out) {
    const std::size_t components = image.numcomps;
    for (std::size_t c = 0; c < components; ++c) {
        const OPJ_INT32* in = image.comps[c].data;
        for (std::size_t i = 0; i < pixels; ++i)
            out[i * components + c] = static_cast<Sample>(in[i]);
    }
}

bool matches(const opj_image_t& image, const FrameGeometry& geometry) {
    // interleave reads rows by columns values from each plane, so the component count, each
    // plane's size and data, and a precision within the allocated bits must all agree.
    if (image.numcomps != geometry.samplesPerPixel)
        return false;
    return std::all_of(image.comps, image.comps + image.numcomps, [&](const opj_image_comp_t& c) {
        return c.data && c.w == geometry.columns && c.h == geometry.rows && c.prec >= 1 &&
               c.prec <= geometry.bitsAllocated;
    });
}

}  // namespace

std::uint64_t frameBytes(const FrameGeometry& g) {
    const bool samples = g.samplesPerPixel == 1 || g.samplesPerPixel == 3;
    const bool bits = g.bitsAllocated == 8 || g.bitsAllocated == 16;
    if (!samples || !bits)
        return 0;
    // Example: 512 rows, 512 columns and 1 sample of 16 bits give 524288 bytes, the size `out`
    // must have.
    return std::uint64_t{g.rows} * g.columns * g.samplesPerPixel * (g.bitsAllocated / 8);
}

bool decodeJ2KFrame(const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry, int threads,
                    void* out) {
    // A zero from frameBytes stands for an unsupported geometry, refused before any OpenJPEG
    // object is made.
    if (!stream || size == 0 || frameBytes(geometry) == 0)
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
    opj_set_error_handler(codec.get(), logOpenJpeg, nullptr);
    opj_set_warning_handler(codec.get(), logOpenJpeg, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return false;
    // One frame alone decodes about 1.4 times faster on two cores. A worker of a series load
    // already fills a core: threads of its own would only compete with the other workers
    // (measured: 3.5 % slower on a quiet machine, and far less steady on a busy one).
    if (opj_has_thread_support() && !dispatch::currentThreadIsWorker())
        opj_codec_set_threads(codec.get(), threads > 0 ? threads : opj_get_num_cpus());
    opj_image_t* header = nullptr;
    const bool readHeader = opj_read_header(input.get(), codec.get(), &header);
    // The image is owned as soon as the header call returns, so it is destroyed also when the
    // header, the decoding or the checks fail.
    const std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    if (!readHeader || !image || !opj_decode(codec.get(), input.get(), image.get()) ||
        !opj_end_decompress(codec.get(), input.get()) || !matches(*image, geometry))
        return false;

    const std::size_t pixels = std::size_t{geometry.rows} * geometry.columns;
    if (geometry.bitsAllocated == 16)
        interleave(*image, pixels, static_cast<std::uint16_t*>(out));
    else
        interleave(*image, pixels, static_cast<std::uint8_t*>(out));
    return true;
}
