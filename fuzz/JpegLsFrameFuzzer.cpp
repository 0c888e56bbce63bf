// libFuzzer harness: one JPEG-LS frame as the DICOM codec hands it to CharLS, after the
// geometry of FuzzedFrame.h.
#include "FuzzedFrame.h"
#include "loading/jpegls/CharLSFrame.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < FuzzedFrame::kHeaderBytes)
        return 0;
    const FuzzedFrame input(data, size);
    std::vector<std::uint8_t> frame(frameBytes(input.geometry));
    decodeJpegLsFrame(input.stream, input.size, input.geometry, input.planar, frame.data());
    return 0;
}
