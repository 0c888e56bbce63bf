/*
 * Copies the caller's bytes, or fills length zero bytes when bytes is null.
 */
#include "kit/gpu/Device.h"

namespace gpu {

Buffer::Buffer(const void* bytes, std::size_t length)
    : bytes_(bytes ? QByteArray(static_cast<const char*>(bytes), static_cast<qsizetype>(length))
                   : QByteArray(static_cast<qsizetype>(length), '\0')) {}

}  // namespace gpu
