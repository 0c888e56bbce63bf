/*
 * Registers the JPEG 2000 decoder and its parameter through RegisteredCodec. It also lets callers
 * invoke the registered decoder directly for data sets DCMTK would not route to it.
 */
#include "loading/jpeg2000/DJPEG2KDecoderRegistration.h"

#include "loading/codec/RegisteredCodec.h"
#include "loading/jpeg2000/DJPEG2KCodecParameter.h"
#include "loading/jpeg2000/DJPEG2KDecoder.h"

#include <dcmtk/dcmdata/dcerror.h>

namespace {

using Registered = RegisteredCodec<DJPEG2KDecoder, DJPEG2KCodecParameter>;

}  // namespace

void DJPEG2KDecoderRegistration::registerCodecs(J2KLibrary library) { Registered::add(library); }

void DJPEG2KDecoderRegistration::cleanup() { Registered::remove(); }

OFCondition DJPEG2KDecoderRegistration::decodeFrame(DcmPixelSequence* fragments, DcmItem* dataset, Uint32 frameNo,
                                                    Uint32& startFragment, void* buffer, Uint32 bufferSize,
                                                    OFString& colorModel) {
    // The entry is looked up on every call, so both functions return EC_IllegalCall before
    // registerCodecs() or after cleanup().
    const Registered::Entry* r = Registered::registered();
    if (!r)
        return EC_IllegalCall;
    // There is no representation parameter. The registered parameter supplies the library and
    // thread count.
    return r->decoder.decodeFrame(nullptr, fragments, &r->parameter, dataset, frameNo, startFragment, buffer,
                                  bufferSize, colorModel);
}

OFCondition DJPEG2KDecoderRegistration::decompressedColorModel(DcmItem* dataset, OFString& colorModel) {
    const Registered::Entry* r = Registered::registered();
    if (!r)
        return EC_IllegalCall;
    // Null is passed for the pixel sequence, which determineDecompressedColorModel ignores.
    return r->decoder.determineDecompressedColorModel(nullptr, nullptr, &r->parameter, dataset, colorModel);
}
