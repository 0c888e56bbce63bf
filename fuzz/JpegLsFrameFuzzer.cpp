// libFuzzer harness: one JPEG-LS frame as the DICOM codec hands it to CharLS. The first four
// bytes give the frame the data set would describe (rows and columns 1 to 256; one or three
// samples, by pixel or by plane; 8 or 16 bits allocated), the rest is the stream.
#include "loading/jpegls/CharLSFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const FrameGeometry geometry{std::uint32_t{data[0]} + 1, std::uint32_t{data[1]} + 1,
                                 static_cast<std::uint16_t>(data[2] & 1 ? 3 : 1),
                                 static_cast<std::uint16_t>(data[3] & 1 ? 16 : 8)};
    const bool planar = (data[2] & 2) != 0;
    std::vector<std::uint8_t> frame(frameBytes(geometry));
    decodeJpegLsFrame(data + 4, size - 4, geometry, planar, frame.data());
    return 0;
}
