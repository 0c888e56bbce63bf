#include "loading/jpegls/CharLSDecoderRegistration.h"

#include "loading/jpegls/CharLSCodecParameter.h"
#include "loading/jpegls/CharLSDecoder.h"

#include <memory>

namespace {

// What the codec list points to while the decoder is registered.
struct RegisteredCharLS {
    CharLSCodecParameter parameter;
    CharLSDecoder decoder;
};

std::unique_ptr<RegisteredCharLS>& registeredCharLS() {
    static std::unique_ptr<RegisteredCharLS> instance;
    return instance;
}

}  // namespace

void CharLSDecoderRegistration::registerCodecs() {
    auto& r = registeredCharLS();
    if (r)
        return;
    r = std::make_unique<RegisteredCharLS>();
    if (DcmCodecList::registerCodec(&r->decoder, nullptr, &r->parameter).bad())
        r.reset();
}

void CharLSDecoderRegistration::cleanup() {
    auto& r = registeredCharLS();
    if (!r)
        return;
    DcmCodecList::deregisterCodec(&r->decoder);
    r.reset();
}
