/*
 * Shared codec behaviour for decoders: both encode overloads fail with EC_IllegalCall, and coding
 * may change only from a syntax the subclass supports to an unencapsulated one.
 */
#include "loading/codec/DecodeOnlyCodec.h"

#include <dcmtk/dcmdata/dcerror.h>

OFCondition DecodeOnlyCodec::encode(const Uint16*, const Uint32, const DcmRepresentationParameter*, DcmPixelSequence*&,
                                    const DcmCodecParameter*, DcmStack&, OFBool&) const {
    return EC_IllegalCall;
}

OFCondition DecodeOnlyCodec::encode(const E_TransferSyntax, const DcmRepresentationParameter*, DcmPixelSequence*,
                                    const DcmRepresentationParameter*, DcmPixelSequence*&, const DcmCodecParameter*,
                                    DcmStack&, OFBool&) const {
    return EC_IllegalCall;
}

OFBool DecodeOnlyCodec::canChangeCoding(const E_TransferSyntax oldRepType, const E_TransferSyntax newRepType) const {
    // Requiring an unencapsulated target limits conversions to decompression.
    return supportsTransferSyntax(oldRepType) && DcmXfer(newRepType).isNotEncapsulated();
}
