// libFuzzer harness: one JPEG 2000 fragment as the DICOM codec hands it to the library that
// QXVIEWER_J2K_DECODER names (OpenJPEG by default), after the geometry of FuzzedFrame.h.
#include "FuzzedFrame.h"
#include "loading/jpeg2000/J2KFrame.h"

#include <QLoggingCategory>

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QLoggingCategory::setFilterRules(QStringLiteral("qx.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < FuzzedFrame::kHeaderBytes)
        return 0;
    const FuzzedFrame input(data, size);
    std::vector<std::uint8_t> frame(frameBytes(input.geometry));
    decodeJ2KFrame(j2kLibraryFromEnvironment(), input.stream, input.size, input.geometry, 1, frame.data());
    return 0;
}
