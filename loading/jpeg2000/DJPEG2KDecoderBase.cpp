#include "loading/jpeg2000/DJPEG2KDecoderBase.h"

#include "loading/codec/FrameFragments.h"
#include "loading/jpeg2000/DJPEG2KCodecParameter.h"
#include "loading/jpeg2000/J2KFrame.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcvrpobw.h>

namespace {

struct Encapsulated : EncapsulatedImage {
    J2KLibrary library = J2KLibrary::OpenJpeg;
    int threads = 0;
};

OFCondition readEncapsulated(DcmItem& dataset, const DcmCodecParameter* parameter, Encapsulated& out) {
    if (const auto* p = dynamic_cast<const DJPEG2KCodecParameter*>(parameter)) {
        out.library = p->library();
        out.threads = p->numberOfThreads();
    }
    return readEncapsulatedImage(dataset, out);
}

// Decodes one frame whose codestream starts at fragment `startFragment` (0 when unknown)
// and sets `startFragment` to the first fragment after it.
OFCondition decodeFrameAt(DcmPixelSequence& sequence, const Encapsulated& image, Uint32 frameNo,
                          Uint32& startFragment, void* out) {
    FrameStream stream;
    if (const OFCondition status = findFrameStream(sequence, image.numberOfFrames, frameNo, startFragment, stream);
        status.bad())
        return status;
    return decodeJ2KFrame(image.library, stream.data, stream.size, image.geometry, image.threads, out)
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
    DcmItem* parent = pixelDataParent(objStack);
    if (!pixSeq || !parent)
        return EC_InvalidTag;
    DcmItem& dataset = *parent;
    Encapsulated image;
    if (const OFCondition status = readEncapsulated(dataset, cp, image); status.bad())
        return status;
    const std::uint64_t frame = frameBytes(image.geometry);
    Uint8* out = nullptr;
    if (const OFCondition status = createUncompressedFrames(uncompressedPixelData, image, out); status.bad())
        return status;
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

OFCondition DJPEG2KDecoderBase::determineDecompressedColorModel(const DcmRepresentationParameter*,
                                                                DcmPixelSequence*, const DcmCodecParameter*,
                                                                DcmItem* dataset,
                                                                OFString& decompressedColorModel) const {
    if (!dataset)
        return EC_IllegalCall;
    decompressedColorModel = decodedColorModel(*dataset);
    return EC_Normal;
}
