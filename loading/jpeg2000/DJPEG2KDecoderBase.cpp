/*
 * Decodes JPEG 2000 encapsulated pixel data for DCMTK, either every frame at once or a single
 * frame. Both paths first read the image geometry, plus the parameter's library and thread count,
 * into an Encapsulated. They then hand a callback to the shared frame-decoding helpers, which call
 * it with each frame's codestream. After a successful decode, three-sample images are marked
 * colour-by-pixel in the data set. decode() also rewrites a YBR_RCT or YBR_ICT photometric
 * interpretation to RGB, while decodeFrame() only reports that model.
 */
#include "loading/jpeg2000/DJPEG2KDecoderBase.h"

#include "loading/codec/FrameDecoding.h"
#include "loading/jpeg2000/DJPEG2KCodecParameter.h"
#include "loading/jpeg2000/J2KFrame.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcvrpobw.h>

namespace {

// The image read from the data set, plus the decoder settings. The defaults (OpenJPEG, 0 threads)
// stand whenever the parameter supplies none.
struct Encapsulated : EncapsulatedImage {
    J2KLibrary library = J2KLibrary::OpenJpeg;
    int threads = 0;
};

OFCondition readEncapsulated(DcmItem& dataset, const DcmCodecParameter* parameter, Encapsulated& out) {
    // dynamic_cast yields null both for a null parameter and for a parameter of another class, so
    // both keep the defaults.
    if (const auto* p = dynamic_cast<const DJPEG2KCodecParameter*>(parameter)) {
        out.library = p->library();
        out.threads = p->numberOfThreads();
    }
    return readEncapsulatedImage(dataset, out);
}

// Decodes a frame's codestream with the image's library.
FrameStreamDecoder j2kDecoder(const Encapsulated& image) {
    // The lambda captures the image by reference, so it must not outlive the Encapsulated it was
    // built from. Both callers use it only within the call they pass it to. Any library failure
    // becomes EC_CannotChangeRepresentation.
    return [&image](const FrameStream& stream, void* out) {
        return decodeJ2KFrame(image.library, stream.data, stream.size, image.geometry, image.threads, out)
                   ? EC_Normal
                   : EC_CannotChangeRepresentation;
    };
}

// The decoders undo the colour transform of a YBR_RCT or YBR_ICT stream.
OFString decodedColorModel(DcmItem& dataset) {
    // Only YBR_RCT and YBR_ICT become RGB; any other value is returned as read, so MONOCHROME2
    // stays MONOCHROME2.
    OFString photometric;
    dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    return photometric == "YBR_RCT" || photometric == "YBR_ICT" ? OFString("RGB") : photometric;
}

}  // namespace

OFCondition DJPEG2KDecoderBase::decode(const DcmRepresentationParameter*, DcmPixelSequence* pixSeq,
                                       DcmPolymorphOBOW& uncompressedPixelData, const DcmCodecParameter* cp,
                                       const DcmStack& objStack, OFBool&) const {
    // The item holding the pixel data is the data set whose attributes are read and, after
    // decoding, updated.
    DcmItem* parent = pixelDataParent(objStack);
    if (!pixSeq || !parent)
        return EC_InvalidTag;
    DcmItem& dataset = *parent;
    Encapsulated image;
    if (const OFCondition status = readEncapsulated(dataset, cp, image); status.bad())
        return status;
    // A failure on any frame returns here, before the data set's attributes are changed.
    if (const OFCondition status = decodeEveryFrame(uncompressedPixelData, *pixSeq, image, j2kDecoder(image));
        status.bad())
        return status;

    // The decoded data set describes its new pixels: colour by pixel, in RGB.
    if (image.geometry.samplesPerPixel == 3) {
        // The photometric value is read by decodedColorModel before it is overwritten. Running
        // this again is harmless, since RGB maps to RGB.
        dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0);
        dataset.putAndInsertOFStringArray(DCM_PhotometricInterpretation, decodedColorModel(dataset));
    }
    return EC_Normal;
}

OFCondition DJPEG2KDecoderBase::decodeFrame(const DcmRepresentationParameter*, DcmPixelSequence* fromPixSeq,
                                            const DcmCodecParameter* cp, DcmItem* dataset, Uint32 frameNo,
                                            Uint32& startFragment, void* buffer, Uint32 bufSize,
                                            OFString& decompressedColorModel) const {
    // startFragment is passed through to decodeOneFrame, which reads it and may update it for the
    // caller.
    if (!fromPixSeq || !dataset || !buffer)
        return EC_IllegalCall;
    Encapsulated image;
    if (const OFCondition status = readEncapsulated(*dataset, cp, image); status.bad())
        return status;
    if (const OFCondition status =
            decodeOneFrame(*fromPixSeq, image, frameNo, startFragment, buffer, bufSize, j2kDecoder(image));
        status.bad())
        return status;
    // The data set's photometric interpretation is left as the file has it; the decoded model is
    // only reported to the caller.
    decompressedColorModel = decodedColorModel(*dataset);
    // The frame is colour by pixel whatever the file said; whoever reads it learns its
    // layout from the data set, as after decode().
    if (image.geometry.samplesPerPixel == 3)
        dataset->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    return EC_Normal;
}

// Answers from the data set alone, without decoding anything; the pixel sequence and codec
// parameter are ignored.
OFCondition DJPEG2KDecoderBase::determineDecompressedColorModel(const DcmRepresentationParameter*,
                                                                DcmPixelSequence*, const DcmCodecParameter*,
                                                                DcmItem* dataset,
                                                                OFString& decompressedColorModel) const {
    if (!dataset)
        return EC_IllegalCall;
    decompressedColorModel = decodedColorModel(*dataset);
    return EC_Normal;
}
