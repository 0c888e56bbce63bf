#include "loading/jpeg2000/DJPEG2KDecoderRegistration.h"

#include "loading/jpeg2000/DJPEG2KCodecParameter.h"
#include "loading/jpeg2000/DJPEG2KDecoder.h"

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

void DJPEG2KDecoderRegistration::registerCodecs() {
    auto& r = registered();
    if (r)
        return;
    r = std::make_unique<Registered>();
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
