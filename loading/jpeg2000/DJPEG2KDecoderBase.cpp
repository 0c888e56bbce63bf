#include "loading/jpeg2000/DJPEG2KDecoderBase.h"

#include "loading/jpeg2000/DJPEG2KCodecParameter.h"
#include "loading/jpeg2000/J2KFrame.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrpobw.h>

#include <limits>
#include <vector>

namespace {

struct Encapsulated {
    FrameGeometry geometry;
    Uint32 numberOfFrames = 1;
    J2KLibrary library = J2KLibrary::OpenJpeg;
    int threads = 0;
};

OFCondition readEncapsulated(DcmItem& dataset, const DcmCodecParameter* parameter, Encapsulated& out) {
    if (const auto* p = dynamic_cast<const DJPEG2KCodecParameter*>(parameter)) {
        out.library = p->library();
        out.threads = p->numberOfThreads();
    }
    Uint16 rows = 0, columns = 0;
    if (dataset.findAndGetUint16(DCM_Rows, rows).bad() || dataset.findAndGetUint16(DCM_Columns, columns).bad() ||
        dataset.findAndGetUint16(DCM_SamplesPerPixel, out.geometry.samplesPerPixel).bad() ||
        dataset.findAndGetUint16(DCM_BitsAllocated, out.geometry.bitsAllocated).bad())
        return EC_MissingAttribute;
    out.geometry.rows = rows;
    out.geometry.columns = columns;
    Sint32 frames = 1;
    if (dataset.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    out.numberOfFrames = static_cast<Uint32>(frames);
    return frameBytes(out.geometry) == 0 ? EC_CannotChangeRepresentation : EC_Normal;
}

// The end-of-codestream marker closes the last fragment of a frame, before the even-length
// pad byte, if any.
bool endsCodestream(const Uint8* data, Uint32 length) {
    const bool eoc = length >= 2 && data[length - 2] == 0xFF && data[length - 1] == 0xD9;
    const bool padded = length >= 3 && data[length - 3] == 0xFF && data[length - 2] == 0xD9 && data[length - 1] == 0;
    return eoc || padded;
}

// Decodes one frame whose codestream starts at fragment `startFragment` (0 when unknown)
// and sets `startFragment` to the first fragment after it.
OFCondition decodeFrameAt(DcmPixelSequence& sequence, const Encapsulated& image, Uint32 frameNo,
                          Uint32& startFragment, void* out) {
    Uint32 fragment = startFragment;
    if (fragment == 0) {
        const Sint32 frames = static_cast<Sint32>(image.numberOfFrames);
        if (image.numberOfFrames > 1 &&
            DcmCodec::determineStartFragment(frameNo, frames, &sequence, fragment).bad())
            return EC_CannotChangeRepresentation;
        if (image.numberOfFrames <= 1)
            fragment = 1;
    }
    // A single frame owns every fragment; with one fragment per frame each is a frame;
    // otherwise a frame's last fragment ends with its codestream.
    const unsigned long count = sequence.card();
    const bool fragmentPerFrame = count == image.numberOfFrames + 1ul;
    std::vector<Uint8> joined;
    const Uint8* stream = nullptr;
    Uint32 streamLength = 0;
    for (; fragment < count; ++fragment) {
        DcmPixelItem* item = nullptr;
        Uint8* data = nullptr;
        if (sequence.getItem(item, fragment).bad() || !item || item->getUint8Array(data).bad())
            return EC_CannotChangeRepresentation;
        const Uint32 length = data ? item->getLength() : 0;
        if (!stream && length > 0) {
            stream = data;
            streamLength = length;
        } else if (length > 0) {
            if (joined.empty())
                joined.assign(stream, stream + streamLength);
            joined.insert(joined.end(), data, data + length);
            stream = joined.data();
            streamLength = static_cast<Uint32>(joined.size());
        }
        if (image.numberOfFrames > 1 && (fragmentPerFrame || (length > 0 && endsCodestream(data, length)))) {
            ++fragment;
            break;
        }
    }
    startFragment = fragment;
    return decodeJ2KFrame(image.library, stream, streamLength, image.geometry, image.threads, out)
               ? EC_Normal
               : EC_CannotChangeRepresentation;
}

// The decoders undo the colour transform of a YBR_RCT or YBR_ICT stream.
OFString decodedColorModel(DcmItem& dataset) {
    OFString photometric;
    dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    return photometric == "YBR_RCT" || photometric == "YBR_ICT" ? OFString("RGB") : photometric;
}

}  // namespace

OFCondition DJPEG2KDecoderBase::decode(const DcmRepresentationParameter*, DcmPixelSequence* pixSeq,
                                       DcmPolymorphOBOW& uncompressedPixelData, const DcmCodecParameter* cp,
                                       const DcmStack& objStack, OFBool&) const {
    DcmStack stack(objStack);
    stack.pop();  // the pixel data element
    DcmObject* parent = stack.top();
    if (!pixSeq || !parent || (parent->ident() != EVR_dataset && parent->ident() != EVR_item))
        return EC_InvalidTag;
    DcmItem& dataset = *static_cast<DcmItem*>(parent);
    Encapsulated image;
    if (const OFCondition status = readEncapsulated(dataset, cp, image); status.bad())
        return status;
    const std::uint64_t frame = frameBytes(image.geometry);
    const std::uint64_t total = frame * image.numberOfFrames;
    if (total > std::numeric_limits<Uint32>::max() - 1)
        return EC_CannotChangeRepresentation;

    Uint8* out = nullptr;
    if (image.geometry.bitsAllocated == 16) {
        Uint16* words = nullptr;
        if (const OFCondition status = uncompressedPixelData.createUint16Array(static_cast<Uint32>(total / 2), words);
            status.bad())
            return status;
        out = reinterpret_cast<Uint8*>(words);
    } else if (const OFCondition status = uncompressedPixelData.createUint8Array(static_cast<Uint32>(total), out);
               status.bad()) {
        return status;
    }
    Uint32 startFragment = 0;
    for (Uint32 f = 0; f < image.numberOfFrames; ++f)
        if (const OFCondition status = decodeFrameAt(*pixSeq, image, f, startFragment, out + f * frame); status.bad())
            return status;

    // The decoded data set describes its new pixels: colour by pixel, in RGB.
    if (image.geometry.samplesPerPixel == 3) {
        dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0);
        dataset.putAndInsertOFStringArray(DCM_PhotometricInterpretation, decodedColorModel(dataset));
    }
    return EC_Normal;
}

OFCondition DJPEG2KDecoderBase::decodeFrame(const DcmRepresentationParameter*, DcmPixelSequence* fromPixSeq,
                                            const DcmCodecParameter* cp, DcmItem* dataset, Uint32 frameNo,
                                            Uint32& startFragment, void* buffer, Uint32 bufSize,
                                            OFString& decompressedColorModel) const {
    if (!fromPixSeq || !dataset || !buffer)
        return EC_IllegalCall;
    Encapsulated image;
    if (const OFCondition status = readEncapsulated(*dataset, cp, image); status.bad())
        return status;
    if (frameNo >= image.numberOfFrames || frameBytes(image.geometry) > bufSize)
        return EC_IllegalCall;
    if (const OFCondition status = decodeFrameAt(*fromPixSeq, image, frameNo, startFragment, buffer); status.bad())
        return status;
    decompressedColorModel = decodedColorModel(*dataset);
    // The frame is colour by pixel whatever the file said; whoever reads it learns its
    // layout from the data set, as after decode().
    if (image.geometry.samplesPerPixel == 3)
        dataset->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    return EC_Normal;
}

OFCondition DJPEG2KDecoderBase::encode(const Uint16*, const Uint32, const DcmRepresentationParameter*,
                                       DcmPixelSequence*&, const DcmCodecParameter*, DcmStack&, OFBool&) const {
    return EC_IllegalCall;
}

OFCondition DJPEG2KDecoderBase::encode(const E_TransferSyntax, const DcmRepresentationParameter*, DcmPixelSequence*,
                                       const DcmRepresentationParameter*, DcmPixelSequence*&,
                                       const DcmCodecParameter*, DcmStack&, OFBool&) const {
    return EC_IllegalCall;
}

OFBool DJPEG2KDecoderBase::canChangeCoding(const E_TransferSyntax oldRepType,
                                           const E_TransferSyntax newRepType) const {
    return supportsTransferSyntax(oldRepType) && DcmXfer(newRepType).isNotEncapsulated();
}

OFCondition DJPEG2KDecoderBase::determineDecompressedColorModel(const DcmRepresentationParameter*,
                                                                DcmPixelSequence*, const DcmCodecParameter*,
                                                                DcmItem* dataset,
                                                                OFString& decompressedColorModel) const {
    if (!dataset)
        return EC_IllegalCall;
    decompressedColorModel = decodedColorModel(*dataset);
    return EC_Normal;
}
