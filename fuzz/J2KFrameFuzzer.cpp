// libFuzzer harness: one JPEG 2000 fragment as the DICOM codec hands it to the library that
// QXVIEWER_J2K_DECODER names (OpenJPEG by default). The first
// four bytes give the frame the data set would describe (rows and columns 1 to 256, one or
// three samples, 8 or 16 bits), the rest is the codestream.
#include "loading/jpeg2000/J2KFrame.h"

#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QLoggingCategory::setFilterRules(QStringLiteral("qx.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const FrameGeometry geometry{std::uint32_t{data[0]} + 1, std::uint32_t{data[1]} + 1,
                                 static_cast<std::uint16_t>(data[2] & 1 ? 3 : 1),
                                 static_cast<std::uint16_t>(data[3] & 1 ? 16 : 8)};
    std::vector<std::uint8_t> frame(frameBytes(geometry));
    decodeJ2KFrame(j2kLibraryFromEnvironment(), data + 4, size - 4, geometry, 1, frame.data());
    return 0;
}
