#include "loading/jpeg2000/DJPEG2KDecoderRegistration.h"

#include "loading/jpeg2000/DJPEG2KCodecParameter.h"
#include "loading/jpeg2000/DJPEG2KDecoder.h"

#include <dcmtk/dcmdata/dcerror.h>

#include <memory>

namespace {

// What the codec list points to while the decoder is registered.
struct Registered {
    DJPEG2KCodecParameter parameter;
    DJPEG2KDecoder decoder;
};

std::unique_ptr<Registered>& registered() {
    static std::unique_ptr<Registered> instance;
    return instance;
}

}  // namespace

void DJPEG2KDecoderRegistration::registerCodecs(J2KLibrary library) {
    auto& r = registered();
    if (r)
        return;
    r = std::make_unique<Registered>(Registered{DJPEG2KCodecParameter(library), {}});
    if (DcmCodecList::registerCodec(&r->decoder, nullptr, &r->parameter).bad())
        r.reset();
}

void DJPEG2KDecoderRegistration::cleanup() {
    auto& r = registered();
    if (!r)
        return;
    DcmCodecList::deregisterCodec(&r->decoder);
    r.reset();
}

OFCondition DJPEG2KDecoderRegistration::decodeFrame(DcmPixelSequence* fragments, DcmItem* dataset, Uint32 frameNo,
                                                    Uint32& startFragment, void* buffer, Uint32 bufferSize,
                                                    OFString& colorModel) {
    const auto& r = registered();
    if (!r)
        return EC_IllegalCall;
    return r->decoder.decodeFrame(nullptr, fragments, &r->parameter, dataset, frameNo, startFragment, buffer,
                                  bufferSize, colorModel);
}

OFCondition DJPEG2KDecoderRegistration::decompressedColorModel(DcmItem* dataset, OFString& colorModel) {
    const auto& r = registered();
    if (!r)
        return EC_IllegalCall;
    return r->decoder.determineDecompressedColorModel(nullptr, nullptr, &r->parameter, dataset, colorModel);
}
