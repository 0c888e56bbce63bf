#pragma once

#include <dcmtk/dcmdata/dccodec.h>

// The toolkit registers a codec only with a parameter object; the JPEG-LS decoder has no
// settings.
class CharLSCodecParameter : public DcmCodecParameter {
public:
    DcmCodecParameter* clone() const override;
    const char* className() const override;
};
