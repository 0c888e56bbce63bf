#include "loading/jpegls/CharLSDecoder.h"

#include "loading/codec/FrameFragments.h"
#include "loading/codec/FrameGeometry.h"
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
    dataset.findAndGetUint16(DCM_PlanarConfiguration, planar);
    out.planar = planar == 1;
    return readEncapsulatedImage(dataset, out);
}

// Decodes one frame whose stream starts at fragment `startFragment` (0 when unknown) and
// sets `startFragment` to the first fragment after it.
OFCondition decodeJpegLsFrameAt(DcmPixelSequence& sequence, const JpegLsImage& image, Uint32 frameNo,
                          Uint32& startFragment, void* out) {
    FrameStream stream;
    if (const OFCondition status = findFrameStream(sequence, image.numberOfFrames, frameNo, startFragment, stream);
        status.bad())
        return status;
    const auto refused = decodeJpegLsFrame(stream.data, stream.size, image.geometry, image.planar, out);
    return refused ? OFCondition(OFM_dcmjpls, kRefusedJpegLsFrame, OF_error, refused->c_str()) : EC_Normal;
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
    DcmItem* dataset = pixelDataParent(objStack);
    if (!pixSeq || !dataset)
        return EC_InvalidTag;
    JpegLsImage image;
    if (const OFCondition status = readJpegLsImage(*dataset, image); status.bad())
        return status;
    Uint8* out = nullptr;
    if (const OFCondition status = createUncompressedFrames(uncompressedPixelData, image, out); status.bad())
        return status;
    const std::uint64_t frame = frameBytes(image.geometry);
    Uint32 startFragment = 0;
    for (Uint32 f = 0; f < image.numberOfFrames; ++f)
        if (const OFCondition status = decodeJpegLsFrameAt(*pixSeq, image, f, startFragment, out + f * frame); status.bad())
            return status;
    return EC_Normal;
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
    if (frameNo >= image.numberOfFrames || frameBytes(image.geometry) > bufSize)
        return EC_IllegalCall;
    if (const OFCondition status = decodeJpegLsFrameAt(*fromPixSeq, image, frameNo, startFragment, buffer); status.bad())
        return status;
    decompressedColorModel = jpegLsColorModel(*dataset);
    return EC_Normal;
}

OFCondition CharLSDecoder::determineDecompressedColorModel(const DcmRepresentationParameter*, DcmPixelSequence*,
                                                           const DcmCodecParameter*, DcmItem* dataset,
                                                           OFString& decompressedColorModel) const {
    if (!dataset)
        return EC_IllegalCall;
    decompressedColorModel = jpegLsColorModel(*dataset);
    return EC_Normal;
}
