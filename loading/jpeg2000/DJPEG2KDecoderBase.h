#pragma once

#include "loading/codec/DecodeOnlyCodec.h"

// A DCMTK decoder for JPEG 2000 encapsulated pixel data, on Grok or OpenJPEG (the codec
// parameter's library; OpenJPEG when the parameter is not a DJPEG2KCodecParameter): 8- and 16-bit
// samples, signed or unsigned, one or three components. Subclasses name the transfer
// syntaxes they take. It decodes only; encoding is refused.
class DJPEG2KDecoderBase : public DecodeOnlyCodec {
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
};
