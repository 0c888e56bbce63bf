/*
 * Adds and removes the CharLS decoder through RegisteredCodec, pairing CharLSDecoder with its
 * settingless CharLSCodecParameter.
 */
#include "loading/jpegls/CharLSDecoderRegistration.h"

#include "loading/codec/RegisteredCodec.h"
#include "loading/jpegls/CharLSCodecParameter.h"
#include "loading/jpegls/CharLSDecoder.h"

namespace {

using Registered = RegisteredCodec<CharLSDecoder, CharLSCodecParameter>;

}  // namespace

void CharLSDecoderRegistration::registerCodecs() { Registered::add(); }

void CharLSDecoderRegistration::cleanup() { Registered::remove(); }
