/*
 * Clones copy this settings-free parameter; className gives its type name.
 */
#include "loading/DJPEG2KCodecParameter.h"

DcmCodecParameter* DJPEG2KCodecParameter::clone() const {
    return new DJPEG2KCodecParameter(*this);
}

const char* DJPEG2KCodecParameter::className() const {
    return "DJPEG2KCodecParameter";
}
