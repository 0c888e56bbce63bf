#include "loading/dicom/DicomPixelDecoder.h"

#include "kit/core/Log.h"
#include "loading/dicom/RleFrame.h"
#include "loading/jpeg2000/DJPEG2KDecoderRegistration.h"
#include "loading/series/SliceArena.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfcache.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <vector>

namespace {

// How a stored sample becomes a signed 16-bit output sample.
struct SampleRule {
    std::uint32_t mask;  // unsigned samples: the bits that BitsStored 12 or 10 keeps
    int shift;           // signed samples: sign-extends from BitsStored
    std::optional<PixelLayout::Rescale> rescale;
    std::int32_t offset = 0;  // added instead when the rescale is a whole shift
};

// A slope of 1 with a whole intercept (CT's -1024) is an integer addition: the float sum of
// two integers below 2^24 is exact and truncates to itself, so the result is the same to
// the bit, and cheaper: a CT series loads with a fifth less processor time.
SampleRule withRescale(SampleRule rule, const std::optional<PixelLayout::Rescale>& rescale) {
    if (rescale && rescale->slope == 1.0f && std::trunc(rescale->intercept) == rescale->intercept &&
        std::abs(rescale->intercept) <= 8388608.0f)
        rule.offset = static_cast<std::int32_t>(rescale->intercept);
    else
        rule.rescale = rescale;
    return rule;
}

SampleRule sampleRule(const PixelLayout& layout) {
    const int bitsStored = layout.bitsStored >= 1 && layout.bitsStored <= layout.bitsAllocated
                               ? layout.bitsStored
                               : layout.bitsAllocated;
    if (layout.isSigned)
        return withRescale({0xFFFFFFFFu, 32 - bitsStored, std::nullopt}, layout.rescale);
    const std::uint32_t mask = layout.bitsStored == 12 ? 0x0FFFu : layout.bitsStored == 10 ? 0x03FFu : 0xFFFFFFFFu;
    return withRescale({mask, 0, std::nullopt}, layout.rescale);
}

std::int32_t storedValue(std::uint32_t word, std::uint32_t mask, int shift) {
    return static_cast<std::int32_t>((word & mask) << shift) >> shift;
}

// One fused multiply-add in single precision.
float rescaled(std::int32_t stored, PixelLayout::Rescale rescale) {
    return std::fma(static_cast<float>(stored), rescale.slope, rescale.intercept);
}

// Values outside the 16-bit range saturate: keeping the low 16 bits would turn the
// brightest samples of an unsigned image into the darkest. The float is truncated toward
// zero.
std::int16_t saturated(float v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

std::int16_t saturated(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

template <typename Word>
[[gnu::always_inline]] inline void convertSamples(const Word* in, std::int16_t* out, std::size_t n,
                                                  SampleRule rule) {
    const std::uint32_t mask = rule.mask;
    const int shift = rule.shift;
    if (!rule.rescale) {
        const std::int32_t offset = rule.offset;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = saturated(storedValue(in[i], mask, shift) + offset);
        return;
    }
    const PixelLayout::Rescale rescale = *rule.rescale;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = saturated(rescaled(storedValue(in[i], mask, shift), rescale));
}

template <typename Word>
[[gnu::target("arch=x86-64-v3")]] void convertSamplesAvx2(const Word* in, std::int16_t* out, std::size_t n,
                                                          SampleRule rule) {
    convertSamples(in, out, n, rule);
}

// The vector loop with AVX2 and FMA, where the processor has them, is what keeps a slice's
// rescale below a tenth of its reading. Chosen at each call rather than by an indirect
// function, which sanitizers cannot run.
template <typename Word>
void convertBlock(const Word* in, std::int16_t* out, std::size_t n, const SampleRule& rule) {
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        convertSamplesAvx2(in, out, n, rule);
    else
        convertSamples(in, out, n, rule);
}

template <typename Word>
void logBlock(const Word* in, std::size_t n, const SampleRule& rule) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t s = storedValue(in[i], rule.mask, rule.shift);
        const float v = rule.rescale ? std::clamp(rescaled(s, *rule.rescale), -2147483648.0f, 2147483520.0f)
                                     : static_cast<float>(s + rule.offset);
        qCDebug(qxLoading, "pix16: %d spix16: %d unsigned16 MONOCHROME1 case", s, static_cast<int>(v));
    }
}

// The stored words may be the output itself (16-bit samples are converted in place), so
// they pass through a small block of their own, which also lets the compiler vectorise.
template <typename Word>
void convertMonochrome(const Word* in, std::int16_t* out, std::size_t n, const SampleRule& rule, bool logEach) {
    constexpr std::size_t kBlock = 1024;
    Word block[kBlock];
    for (std::size_t start = 0; start < n; start += kBlock) {
        const std::size_t count = std::min(kBlock, n - start);
        std::memcpy(block, in + start, count * sizeof(Word));
        if (logEach)
            logBlock(block, count, rule);
        convertBlock(block, out + start, count, rule);
    }
}

enum class ColorModel { Monochrome2, Monochrome1, Rgb };

struct ColorModelRow {
    std::string_view name;
    ColorModel model;
};

constexpr std::array kColorModels{
    ColorModelRow{"MONOCHROME2", ColorModel::Monochrome2},
    ColorModelRow{"MONOCHROME1", ColorModel::Monochrome1},
    ColorModelRow{"RGB", ColorModel::Rgb},
};

VoxelBuffer monochrome(QByteArray frame, std::size_t n, const PixelLayout& layout, bool logEach) {
    const SampleRule rule = sampleRule(layout);
    if (layout.bitsAllocated == 16) {
        auto* words = reinterpret_cast<std::uint16_t*>(frame.data());
        convertMonochrome(words, reinterpret_cast<std::int16_t*>(words), n, rule, logEach);
        frame.truncate(static_cast<qsizetype>(n * 2));
        return std::make_shared<const QByteArray>(std::move(frame));
    }
    QByteArray out(static_cast<qsizetype>(n * 2), Qt::Uninitialized);
    convertMonochrome(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                      reinterpret_cast<std::int16_t*>(out.data()), n, rule, logEach);
    return std::make_shared<const QByteArray>(std::move(out));
}

VoxelBuffer rgb(const QByteArray& frame, std::size_t n, bool planar) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(frame.constData());
    const std::size_t pixelStride = planar ? 1 : 3;
    const std::size_t planeStride = planar ? n : 1;
    QByteArray out(static_cast<qsizetype>(n * 4), Qt::Uninitialized);
    auto* bgra = reinterpret_cast<std::uint8_t*>(out.data());
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint8_t* pixel = in + p * pixelStride;
        bgra[4 * p] = pixel[2 * planeStride];
        bgra[4 * p + 1] = pixel[planeStride];
        bgra[4 * p + 2] = pixel[0];
        bgra[4 * p + 3] = 255;
    }
    return std::make_shared<const QByteArray>(std::move(out));
}

// The bytes one frame needs by the header; 0 when they would not fit the toolkit's
// 32-bit frame size.
std::uint64_t expectedFrameBytes(DcmDataset& dataset, const PixelLayout& layout) {
    Uint16 samplesPerPixel = 0;
    if (dataset.findAndGetUint16(DCM_SamplesPerPixel, samplesPerPixel).bad())
        return 0;
    const auto bytes = voxelBytes(layout.width, layout.height, samplesPerPixel, layout.bitsAllocated / 8);
    return bytes && *bytes <= 0xFFFFFFFEu ? *bytes : 0;
}

// "46340 x 46340 pixels of 16 bits" for messages.
QString pixelsText(const PixelLayout& layout, Uint16 samplesPerPixel) {
    const QString bits = samplesPerPixel == 1 ? QString::number(layout.bitsAllocated)
                                              : QStringLiteral("%1 x %2").arg(samplesPerPixel).arg(layout.bitsAllocated);
    return QStringLiteral("%1 x %2 pixels of %3 bits").arg(layout.width).arg(layout.height).arg(bits);
}

}  // namespace

PixelFrames::PixelFrames(DcmDataset& dataset, const PixelLayout& layout, std::uint32_t count)
    : _dataset(dataset), _layout(layout) {
    if ((layout.bitsAllocated != 8 && layout.bitsAllocated != 16) || count == 0)
        return;
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || !element || element->ident() != EVR_PixelData)
        return;
    auto& pixels = static_cast<DcmPixelData&>(*element);

    // The colour model after decompression: a YBR_RCT or YBR_ICT stream decodes to RGB. Grey
    // stays grey through every decoder, and DCMTK's JPEG decoders decode the whole frame to
    // tell the model: asking them for a grey image would decode it twice.
    OFString modelName;
    const bool grey = dataset.findAndGetOFString(DCM_PhotometricInterpretation, modelName).good() &&
                      (modelName == "MONOCHROME2" || modelName == "MONOCHROME1");
    const bool htj2k = !layout.htj2kName.isEmpty();
    if (!grey && !decodes(htj2k ? DJPEG2KDecoderRegistration::decompressedColorModel(&dataset, modelName)
                                : pixels.getDecompressedColorModel(&dataset, modelName)))
        return;
    const auto row = std::find_if(kColorModels.begin(), kColorModels.end(),
                                  [&](const ColorModelRow& r) { return r.name == modelName.c_str(); });
    if (row == kColorModels.end())
        return;

    const std::size_t n = static_cast<std::size_t>(layout.width * layout.height);
    const std::size_t need = row->model == ColorModel::Rgb ? 3 * n : n * (layout.bitsAllocated / 8);
    // The toolkit knows no frame size for pixel data it takes for uncompressed but finds
    // encapsulated.
    Uint32 frameSize = htj2k ? static_cast<Uint32>(expectedFrameBytes(dataset, layout)) : 0;
    if ((!htj2k && pixels.getUncompressedFrameSize(&dataset, frameSize).bad()) ||
        frameSize != expectedFrameBytes(dataset, layout) || frameSize < need || n == 0 ||
        (row->model == ColorModel::Rgb && layout.bitsAllocated != 8))
        return;

    // What a header claims is checked against what the file holds before memory is taken:
    // 2 KB of pixel data cannot fill 46340 x 46340 pixels, nor one frame's bytes a thousand
    // frames. Compressed data hold at least a fragment per frame; each frame's stream is
    // checked by its decoder.
    Uint16 samplesPerPixel = 1;
    dataset.findAndGetUint16(DCM_SamplesPerPixel, samplesPerPixel);
    const QString frames = count == 1 ? QString() : QStringLiteral("%1 frames of ").arg(count);
    const DcmXfer xfer(dataset.getOriginalXfer());
    const bool encapsulated = xfer.isEncapsulated() || htj2k;
    if (!encapsulated && pixels.getLength() / frameSize < count) {
        _problem = QStringLiteral("its pixel data hold %1 bytes, but %2%3 need %4")
                       .arg(pixels.getLength())
                       .arg(frames, pixelsText(layout, samplesPerPixel))
                       .arg(static_cast<std::uint64_t>(frameSize) * count);
        return;
    }
    DcmPixelSequence* sequence = nullptr;
    E_TransferSyntax original = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    if (encapsulated) {
        pixels.getOriginalRepresentationKey(original, parameter);
        pixels.getEncapsulatedRepresentation(original, parameter, sequence);
    }
    // The first item is the offset table.
    if (encapsulated && (!sequence || sequence->card() <= count)) {
        _problem = QStringLiteral("its compressed pixel data hold %1 fragments, fewer than its %2 frames")
                       .arg(sequence && sequence->card() > 0 ? sequence->card() - 1 : 0)
                       .arg(count);
        return;
    }
    _pixels = &pixels;
    if (htj2k)
        _htj2kFragments = sequence;
    if (original == EXS_RLELossless) {
        _rleFragments = sequence;
        _rleSegments = samplesPerPixel * (layout.bitsAllocated / 8u);
        _frameCount = count;
    }
    _rgb = row->model == ColorModel::Rgb;
    _monochrome1 = row->model == ColorModel::Monochrome1;
    _colorModel = QString::fromLatin1(modelName.c_str());
    _bufferSize = frameSize + (frameSize & 1);
    _cache = std::make_unique<DcmFileCache>();
}

PixelFrames::~PixelFrames() = default;

// Why the frame's RLE stream (its one fragment, or every fragment of a single frame) cannot
// give the frame; empty when it can, or when the fragments do not fall to the frames so (the
// toolkit's decoder then has the last word). The usual one fragment is walked where it lies.
QString PixelFrames::rleDamage(std::uint32_t index, std::size_t segmentBytes) const {
    const unsigned long fragments = _rleFragments->card() - 1;
    if (fragments != _frameCount && _frameCount != 1)
        return {};
    const auto bytesOf = [&](unsigned long k) -> std::span<const std::uint8_t> {
        DcmPixelItem* item = nullptr;
        Uint8* data = nullptr;
        if (_rleFragments->getItem(item, k).bad() || item->getLength() == 0 || item->getUint8Array(data).bad() || !data)
            return {};
        return {data, item->getLength()};
    };
    if (fragments == _frameCount)
        return rleFrameProblem(bytesOf(index + 1), _rleSegments, segmentBytes);
    std::vector<std::uint8_t> joined;
    for (unsigned long k = 1; k <= fragments; ++k) {
        const auto bytes = bytesOf(k);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    return rleFrameProblem(joined, _rleSegments, segmentBytes);
}

// A damaged compressed stream is named with the decoder's reason.
bool PixelFrames::decodes(const OFCondition& status) {
    const DcmXfer xfer(_dataset.getOriginalXfer());
    const bool htj2k = !_layout.htj2kName.isEmpty();
    if (status.bad() && (xfer.isEncapsulated() || htj2k))
        _problem = QStringLiteral("its %1 pixel data could not be decoded: %2")
                       .arg(htj2k ? _layout.htj2kName : QString::fromLatin1(xfer.getXferName()),
                            QString::fromLatin1(status.text()));
    return status.good();
}

VoxelBuffer PixelFrames::decode(std::uint32_t index, const std::optional<PixelLayout::Rescale>& rescale,
                                SliceArena* arena, long long instance) {
    if (!_pixels)
        return nullptr;
    PixelLayout layout = _layout;
    layout.rescale = rescale;
    const std::size_t n = static_cast<std::size_t>(layout.width * layout.height);
    const bool logEach = _monochrome1 && rescale && qxLoading().isDebugEnabled();
    // Each frame is decoded straight into the memory that becomes its image: the series'
    // arena when it has a slot for a 16-bit grey slice, else a buffer of its own. The
    // toolkit's decoders write no further than the buffer size they are given.
    if (_rleFragments) {
        const QString damage = rleDamage(index, n);
        if (!damage.isEmpty()) {
            _problem = QStringLiteral("its %1 pixel data could not be decoded: %2")
                           .arg(QString::fromLatin1(DcmXfer(EXS_RLELossless).getXferName()), damage);
            return nullptr;
        }
    }
    const auto decodeInto = [&](char* memory) {
        OFString decodedModel;
        Uint32 fragment = _nextFragment;
        const OFCondition status =
            _htj2kFragments ? DJPEG2KDecoderRegistration::decodeFrame(_htj2kFragments, &_dataset, index, fragment,
                                                                      memory, _bufferSize, decodedModel)
                            : _pixels->getUncompressedFrame(&_dataset, index, fragment, memory, _bufferSize,
                                                            decodedModel, _cache.get());
        const bool good = decodes(status) &&
                          decodedModel == _colorModel.toLatin1().constData();
        // The next frame's first fragment, when this one was decoded.
        _nextFragment = good ? fragment : 0;
        return good;
    };
    if (arena && !_rgb && layout.bitsAllocated == 16 && _bufferSize == n * 2)
        if (const auto slot = arena->claim(instance, _bufferSize)) {
            if (!decodeInto(slot->data))
                return nullptr;
            auto* words = reinterpret_cast<std::uint16_t*>(slot->data);
            convertMonochrome(words, reinterpret_cast<std::int16_t*>(words), n, sampleRule(layout), logEach);
            return slot->buffer;
        }

    try {
        QByteArray frame(static_cast<qsizetype>(_bufferSize), Qt::Uninitialized);
        if (!decodeInto(frame.data()))
            return nullptr;
        if (_rgb) {
            // Read after decoding: the decoder's layout counts, not what the file said.
            Uint16 planar = 0;
            _dataset.findAndGetUint16(DCM_PlanarConfiguration, planar);
            return rgb(frame, n, planar == 1);
        }
        return monochrome(std::move(frame), n, layout, logEach);
    } catch (const std::bad_alloc&) {
        Uint16 samplesPerPixel = 1;
        _dataset.findAndGetUint16(DCM_SamplesPerPixel, samplesPerPixel);
        _problem = QStringLiteral("its %1 need %2 bytes, more than could be allocated")
                       .arg(pixelsText(layout, samplesPerPixel))
                       .arg(_bufferSize);
        return nullptr;
    }
}
