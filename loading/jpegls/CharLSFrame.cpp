/*
 * Decodes one JPEG-LS frame with CharLS into the data set's layout. The header is read and
 * compared with the geometry first. When the stream's sample width and interleaving already match
 * the target, CharLS decodes straight into out. Otherwise it decodes into a temporary buffer, and
 * rearrange copies that into place, changing sample width or plane/pixel order. CharLS errors and
 * failed allocations come back as a reason string instead of an exception.
 */
#include "loading/jpegls/CharLSFrame.h"

#include <charls/charls.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

std::string sizeText(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Why the stream's header cannot fill the data set's frame; nothing when it can.
std::optional<std::string> headerMismatch(const charls::frame_info& info, const FrameGeometry& geometry) {
    if (info.width != geometry.columns || info.height != geometry.rows)
        return "the stream holds " + sizeText(info.width, info.height) + " pixels where the data set has " +
               sizeText(geometry.columns, geometry.rows);
    if (info.component_count != geometry.samplesPerPixel)
        return "the stream holds " + std::to_string(info.component_count) + " components where the data set has " +
               std::to_string(geometry.samplesPerPixel) + " samples per pixel";
    // Fewer than 2 bits is refused. So is a 12-bit stream when only 8 bits are allocated, rather
    // than being cut short later.
    if (info.bits_per_sample < 2 || info.bits_per_sample > geometry.bitsAllocated)
        return "the stream's " + std::to_string(info.bits_per_sample) + "-bit samples do not fit the data set's " +
               std::to_string(geometry.bitsAllocated) + " allocated bits";
    return std::nullopt;
}

// Copies decoded samples of `from` bytes each, laid out by plane or by pixel, into `out`
// as samples of `to` bytes in the layout asked for.
void rearrange(const std::uint8_t* decoded, std::size_t from, bool decodedPlanar, void* out, std::size_t to,
               bool planar, std::size_t pixels, std::size_t components) {
    for (std::size_t c = 0; c < components; ++c)
        for (std::size_t p = 0; p < pixels; ++p) {
            // Both indices locate the same sample in their own layout. For 3 components and 4
            // pixels, component 1 of pixel 2 is at 1*4+2 = 6 by plane and 2*3+1 = 7 by pixel.
            const std::size_t source = decodedPlanar ? c * pixels + p : p * components + c;
            const std::size_t target = planar ? c * pixels + p : p * components + c;
            std::uint16_t sample = 0;
            std::memcpy(&sample, decoded + source * from, from);
            // One-byte output occurs only with 8 allocated bits. There, headerMismatch allows at
            // most 8-bit samples, so the decoded sample is also one byte.
            if (to == 2)
                std::memcpy(static_cast<std::uint8_t*>(out) + target * 2, &sample, 2);
            else
                static_cast<std::uint8_t*>(out)[target] = static_cast<std::uint8_t>(sample);
        }
}

}  // namespace

std::optional<std::string> decodeJpegLsFrame(const std::uint8_t* stream, std::size_t size,
                                             const FrameGeometry& geometry, bool planar, void* out) {
    if (!stream || size == 0)
        return "the frame holds no data";
    const std::uint64_t bytes = frameBytes(geometry);
    if (bytes == 0)
        return "the data set's frame cannot be decoded here";
    try {
        charls::jpegls_decoder decoder;
        decoder.source(stream, size);
        decoder.read_header();
        const charls::frame_info& info = decoder.frame_info();
        if (auto mismatch = headerMismatch(info, geometry))
            return mismatch;
        // Colour without interleaving decodes plane by plane, with it pixel by pixel.
        const bool decodedPlanar = info.component_count > 1 && decoder.interleave_mode() == charls::interleave_mode::none;
        // Samples of 9 to 16 bits come back as 2 bytes and 2 to 8 bits as 1. A 12-bit stream into
        // 16 allocated bits decodes directly. An 8-bit stream into 16 allocated bits must be
        // widened through the copy.
        const std::size_t decodedSample = info.bits_per_sample > 8 ? 2 : 1;
        const std::size_t sample = geometry.bitsAllocated / 8;
        // With one component the two layouts coincide, so only a difference in sample width forces
        // the copy.
        const bool sameLayout = decodedPlanar == planar || info.component_count == 1;
        if (sameLayout && decodedSample == sample) {
            // Passing bytes, which is frameBytes(geometry), tells CharLS how much of out it may
            // fill.
            decoder.decode(out, bytes);
            return std::nullopt;
        }
        const std::size_t pixels = std::size_t{geometry.rows} * geometry.columns;
        // Sized from the geometry the header was checked against, not from anything else the
        // stream claims.
        std::vector<std::uint8_t> decoded(pixels * geometry.samplesPerPixel * decodedSample);
        decoder.decode(decoded);
        rearrange(decoded.data(), decodedSample, decodedPlanar, out, sample, planar, pixels, geometry.samplesPerPixel);
        return std::nullopt;
    } catch (const charls::jpegls_error& error) {
        return std::string(error.what());
    } catch (const std::bad_alloc&) {
        return "no memory for the decoded frame";
    }
}
