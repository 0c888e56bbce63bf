#pragma once

#include "loading/jpeg2000/J2KFrame.h"

#include <dcmtk/dcmdata/dccodec.h>

// Settings of the JPEG 2000 decoder, given to the codec list with it.
class DJPEG2KCodecParameter : public DcmCodecParameter {
public:
    // `numberOfThreads`: threads OpenJPEG may use for one frame; 0 means one per processor.
    explicit DJPEG2KCodecParameter(J2KLibrary library = J2KLibrary::OpenJpeg, int numberOfThreads = 0);

    J2KLibrary library() const { return _library; }
    int numberOfThreads() const { return _numberOfThreads; }

    DcmCodecParameter* clone() const override;
    const char* className() const override;

private:
    J2KLibrary _library;
    int _numberOfThreads;
};
