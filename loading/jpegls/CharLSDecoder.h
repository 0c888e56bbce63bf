#pragma once

#include "loading/codec/DecodeOnlyCodec.h"

// A DCMTK decoder for JPEG-LS encapsulated pixel data, lossless (1.2.840.10008.1.2.4.80) and
// near-lossless (1.2.840.10008.1.2.4.81), on CharLS 2: 2 to 16 bits a sample in 8 or 16
// allocated bits, one or three components in any interleave mode, the frames laid out as the
// data set's PlanarConfiguration says (the file's layout is kept, as DCMTK's own JPEG-LS
// codec keeps it). It decodes only; encoding is refused.
class CharLSDecoder : public DecodeOnlyCodec {
public:
    OFCondition decode(const DcmRepresentationParameter* fromRepParam, DcmPixelSequence* pixSeq,
                       DcmPolymorphOBOW& uncompressedPixelData, const DcmCodecParameter* cp,
                       const DcmStack& objStack, OFBool& removeOldRep) const override;

    OFCondition decodeFrame(const DcmRepresentationParameter* fromParam, DcmPixelSequence* fromPixSeq,
                            const DcmCodecParameter* cp, DcmItem* dataset, Uint32 frameNo,
                            Uint32& startFragment, void* buffer, Uint32 bufSize,
                            OFString& decompressedColorModel) const override;

    OFCondition determineDecompressedColorModel(const DcmRepresentationParameter* fromParam,
                                                DcmPixelSequence* fromPixSeq, const DcmCodecParameter* cp,
                                                DcmItem* dataset, OFString& decompressedColorModel) const override;

protected:
    bool supportsTransferSyntax(E_TransferSyntax xfer) const override;
};
