/*
 * Lets DCMTK copy and name the parameter the decoder is registered with.
 */
#include "loading/jpegls/CharLSCodecParameter.h"

DcmCodecParameter* CharLSCodecParameter::clone() const {
    return new CharLSCodecParameter(*this);
}

const char* CharLSCodecParameter::className() const {
    return "CharLSCodecParameter";
}
