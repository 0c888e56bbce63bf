/*
 * Adapts the CharLS frame decoder to DCMTK's codec interface. Both decode paths read the geometry
 * and planar configuration into a JpegLsImage. They then hand a per-frame callback to
 * decodeEveryFrame or decodeOneFrame. The callback turns a refusal reason from decodeJpegLsFrame
 * into an error condition carrying that text. The colour model reported is always the data set's
 * PhotometricInterpretation unchanged.
 */
#include "loading/jpegls/CharLSDecoder.h"

#include "loading/codec/FrameDecoding.h"
#include "loading/jpegls/CharLSFrame.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcvrpobw.h>

namespace {

// The condition that carries CharLS's reason (or the header's mismatch) to the reader.
constexpr unsigned short kRefusedJpegLsFrame = 1;

struct JpegLsImage : EncapsulatedImage {
    bool planar = false;
};

OFCondition readJpegLsImage(DcmItem& dataset, JpegLsImage& out) {
    Uint16 planar = 0;
    // A missing PlanarConfiguration leaves planar at 0. Any value other than 1 lays frames out by
    // pixel.
    dataset.findAndGetUint16(DCM_PlanarConfiguration, planar);
    out.planar = planar == 1;
    return readEncapsulatedImage(dataset, out);
}

// Decodes a frame's stream with CharLS into the image's layout.
FrameStreamDecoder jpegLsDecoder(const JpegLsImage& image) {
    // The callback holds image by reference, so image must outlive every call. Both callers keep
    // their local JpegLsImage alive until the decode returns.
    return [&image](const FrameStream& stream, void* out) {
        const auto refused = decodeJpegLsFrame(stream.data, stream.size, image.geometry, image.planar, out);
        return refused ? OFCondition(OFM_dcmjpls, kRefusedJpegLsFrame, OF_error, refused->c_str()) : EC_Normal;
    };
}

// CharLS undoes the stream's own colour transform, if any; the pixels are what the data
// set says.
OFString jpegLsColorModel(DcmItem& dataset) {
    OFString photometric;
    dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    return photometric;
}

}  // namespace

bool CharLSDecoder::supportsTransferSyntax(E_TransferSyntax xfer) const {
    return xfer == EXS_JPEGLSLossless || xfer == EXS_JPEGLSLossy;
}

OFCondition CharLSDecoder::decode(const DcmRepresentationParameter*, DcmPixelSequence* pixSeq,
                                  DcmPolymorphOBOW& uncompressedPixelData, const DcmCodecParameter*,
                                  const DcmStack& objStack, OFBool&) const {
    // Without the data set above the pixel data, or without a pixel sequence, there is no geometry
    // or stream to decode.
    DcmItem* dataset = pixelDataParent(objStack);
    if (!pixSeq || !dataset)
        return EC_InvalidTag;
    JpegLsImage image;
    if (const OFCondition status = readJpegLsImage(*dataset, image); status.bad())
        return status;
    return decodeEveryFrame(uncompressedPixelData, *pixSeq, image, jpegLsDecoder(image));
}

OFCondition CharLSDecoder::decodeFrame(const DcmRepresentationParameter*, DcmPixelSequence* fromPixSeq,
                                       const DcmCodecParameter*, DcmItem* dataset, Uint32 frameNo,
                                       Uint32& startFragment, void* buffer, Uint32 bufSize,
                                       OFString& decompressedColorModel) const {
    if (!fromPixSeq || !dataset || !buffer)
        return EC_IllegalCall;
    JpegLsImage image;
    if (const OFCondition status = readJpegLsImage(*dataset, image); status.bad())
        return status;
    if (const OFCondition status =
            decodeOneFrame(*fromPixSeq, image, frameNo, startFragment, buffer, bufSize, jpegLsDecoder(image));
        status.bad())
        return status;
    // Set only once the frame decoded, so a refused frame leaves decompressedColorModel as the
    // caller passed it.
    decompressedColorModel = jpegLsColorModel(*dataset);
    return EC_Normal;
}

OFCondition CharLSDecoder::determineDecompressedColorModel(const DcmRepresentationParameter*, DcmPixelSequence*,
                                                           const DcmCodecParameter*, DcmItem* dataset,
                                                           OFString& decompressedColorModel) const {
    if (!dataset)
        return EC_IllegalCall;
    // Answered from the data set alone, without decoding a frame, since the pixels keep the data
    // set's colour model.
    decompressedColorModel = jpegLsColorModel(*dataset);
    return EC_Normal;
}
