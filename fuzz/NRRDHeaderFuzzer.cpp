// libFuzzer harness: the text of an NRRD header, with whatever follows it.
#include "loading/nrrd/NRRDHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString error;
    parseNRRDHeader(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                    QStringLiteral("fuzz.nhdr"), &error);
    return 0;
}
