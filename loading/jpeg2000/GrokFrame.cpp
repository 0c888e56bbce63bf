#include "loading/jpeg2000/GrokFrame.h"

#include "kit/core/Log.h"
#include "loading/jpeg2000/J2KFrameChecks.h"

#include <grok.h>

#include <memory>

namespace {

// An error refuses the frame even where Grok goes on and returns success, so that a damaged
// stream is never shown as an image.
struct GrokMessages {
    bool error = false;
};

// The decode running on this thread: with a pool of one thread, Grok reports from the thread
// that called it.
thread_local GrokMessages* currentMessages = nullptr;

void onGrokError(const char* message, void*) {
    if (currentMessages)
        currentMessages->error = true;
    qCWarning(qxLoading, "grok: %s", message);
}

void onGrokWarning(const char* message, void*) {
    qCWarning(qxLoading, "grok: %s", message);
}

class HeardMessages {
public:
    explicit HeardMessages(GrokMessages& messages) { currentMessages = &messages; }
    ~HeardMessages() { currentMessages = nullptr; }
    HeardMessages(const HeardMessages&) = delete;
    HeardMessages& operator=(const HeardMessages&) = delete;
};

// The library's process-wide set-up: its message handlers and its thread pool. (grk_initialize
// answers false whenever it finds no plugin, which the decoder does not use.)
struct GrokLibrary {
    GrokLibrary() {
        grk_set_msg_handlers(nullptr, nullptr, onGrokWarning, nullptr, onGrokError, nullptr);
        grk_initialize(nullptr, 1);
    }
    ~GrokLibrary() { grk_deinitialize(); }
    GrokLibrary(const GrokLibrary&) = delete;
    GrokLibrary& operator=(const GrokLibrary&) = delete;
};

void initialiseGrok() {
    static const GrokLibrary library;
}

struct CodecUnref {
    void operator()(grk_codec* codec) const { grk_object_unref(codec); }
};

J2KHeader grokHeader(const grk_image& image, const grk_header_info& info) {
    J2KHeader header{std::int64_t{image.x1} - image.x0, std::int64_t{image.y1} - image.y0, info.t_width,
                     info.t_height, {}};
    for (std::uint16_t c = 0; c < image.numcomps; ++c) {
        const grk_image_comp& component = image.comps[c];
        header.components.push_back(
            {component.dx, component.dy, component.w, component.h, component.prec, info.numresolutions});
    }
    return header;
}

}  // namespace

bool decodeGrokFrame(const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry, void* out) {
    if (!stream || size == 0 || frameBytes(geometry) == 0 || !streamFitsFrame(stream, size, geometry))
        return false;
    initialiseGrok();
    GrokMessages messages;
    const HeardMessages heard(messages);
    // Grok only reads the buffer; its parameters take it as writable.
    grk_stream_params input{};
    input.buf = const_cast<std::uint8_t*>(stream);
    input.len = size;
    grk_decompress_core_params parameters;
    grk_decompress_set_default_params(&parameters);
    const std::unique_ptr<grk_codec, CodecUnref> codec(grk_decompress_init(&input, &parameters));
    if (!codec)
        return false;
    grk_header_info info{};
    if (!grk_decompress_read_header(codec.get(), &info) || messages.error)
        return false;
    const grk_image* header = grk_decompress_get_composited_image(codec.get());
    if (!header || !headerMatches(grokHeader(*header, info), geometry))
        return false;
    if (!grk_decompress(codec.get(), nullptr) || messages.error)
        return false;
    const grk_image* image = grk_decompress_get_composited_image(codec.get());
    if (!image || image->numcomps != geometry.samplesPerPixel)
        return false;
    for (std::uint16_t c = 0; c < image->numcomps; ++c) {
        const grk_image_comp& component = image->comps[c];
        if (!component.data || component.w != geometry.columns || component.h != geometry.rows ||
            component.stride < component.w)
            return false;
        const auto read = [&](std::uint32_t x, std::uint32_t y) {
            return component.data[std::size_t{y} * component.stride + x];
        };
        placeComponent(geometry, {0, 0, geometry.columns, geometry.rows}, c, read, out);
    }
    return true;
}
