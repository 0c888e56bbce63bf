#pragma once

#include <dcmtk/dcmdata/dccodec.h>

// The codec list wants a parameter object with every codec; the JPEG 2000 decoder needs
// no settings, so this one carries none.
class DJPEG2KCodecParameter : public DcmCodecParameter {
public:
    DcmCodecParameter* clone() const override;
    const char* className() const override;
};
