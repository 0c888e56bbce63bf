// libFuzzer harness: gzip data as an NRRD import inflates them, up to a limit that the first
// two bytes give (0 to 64 KB), as the header's sizes would.
#include "loading/nrrd/Inflate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const qint64 limit = data[0] | data[1] << 8;
    const Inflated inflated =
        inflateAtMost(QByteArrayView(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2)), limit);
    if (inflated.bytes.size() > limit + 1)
        __builtin_trap();
    return 0;
}
