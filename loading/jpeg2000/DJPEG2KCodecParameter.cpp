/*
 * Holds the decoder's library choice and thread count, and copies itself when DCMTK's codec list
 * asks.
 */
#include "loading/jpeg2000/DJPEG2KCodecParameter.h"

DJPEG2KCodecParameter::DJPEG2KCodecParameter(J2KLibrary library, int numberOfThreads)
    : _library(library), _numberOfThreads(numberOfThreads) {}

DcmCodecParameter* DJPEG2KCodecParameter::clone() const {
    return new DJPEG2KCodecParameter(*this);
}

const char* DJPEG2KCodecParameter::className() const {
    return "DJPEG2KCodecParameter";
}
