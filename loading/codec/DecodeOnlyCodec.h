#pragma once

#include <dcmtk/dcmdata/dccodec.h>

// What the DCMTK decoders of ours share as codecs: they decode only, so encoding is
// refused, and they change a syntax they take into the uncompressed ones alone. Subclasses
// name the transfer syntaxes they take and decode.
class DecodeOnlyCodec : public DcmCodec {
public:
    OFCondition encode(const Uint16* pixelData, const Uint32 length, const DcmRepresentationParameter* toRepParam,
                       DcmPixelSequence*& pixSeq, const DcmCodecParameter* cp, DcmStack& objStack,
                       OFBool& removeOldRep) const override;

    OFCondition encode(const E_TransferSyntax fromRepType, const DcmRepresentationParameter* fromRepParam,
                       DcmPixelSequence* fromPixSeq, const DcmRepresentationParameter* toRepParam,
                       DcmPixelSequence*& toPixSeq, const DcmCodecParameter* cp, DcmStack& objStack,
                       OFBool& removeOldRep) const override;

    OFBool canChangeCoding(const E_TransferSyntax oldRepType, const E_TransferSyntax newRepType) const override;

protected:
    virtual bool supportsTransferSyntax(E_TransferSyntax xfer) const = 0;
};
