#pragma once

#include <dcmtk/dcmdata/dccodec.h>

// Settings of the JPEG 2000 decoder, given to the codec list with it.
class DJPEG2KCodecParameter : public DcmCodecParameter {
public:
    // Threads OpenJPEG may use for one frame; 0 means one per processor.
    explicit DJPEG2KCodecParameter(int numberOfThreads = 0);

    int numberOfThreads() const { return _numberOfThreads; }

    DcmCodecParameter* clone() const override;
    const char* className() const override;

private:
    int _numberOfThreads;
};
