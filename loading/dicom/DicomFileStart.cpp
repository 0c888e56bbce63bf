#include "loading/dicom/DicomFileStart.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcvr.h>

#include <cstdint>
#include <string>

namespace {

constexpr qsizetype kPreambleBytes = 128;
// The longest first value an implicit data set is taken to begin with: the first elements of
// groups 0002 and 0008 are codes, dates and UIDs.
constexpr std::uint32_t kLongestFirstValue = 1024;
constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFF;

std::uint8_t byteAt(QByteArrayView bytes, qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); }

bool isStandardVR(QByteArrayView name) {
    const std::string text(name.data(), static_cast<std::size_t>(name.size()));
    return DcmVR(text.c_str()).isStandard();
}

std::uint32_t littleEndian32(QByteArrayView bytes, qsizetype at) {
    return std::uint32_t{byteAt(bytes, at)} | std::uint32_t{byteAt(bytes, at + 1)} << 8 |
           std::uint32_t{byteAt(bytes, at + 2)} << 16 | std::uint32_t{byteAt(bytes, at + 3)} << 24;
}

}  // namespace

bool canStartDicomFile(QByteArrayView head) {
    if (head.size() >= kPreambleBytes + 4 && head.sliced(kPreambleBytes, 4) == "DICM") {
        const qsizetype meta = kPreambleBytes + 4;
        // The meta information is always little endian.
        return head.size() >= meta + 2 && byteAt(head, meta) == 0x02 && byteAt(head, meta + 1) == 0x00;
    }
    // A tag, then a value representation or a 32-bit length.
    if (head.size() < 8)
        return false;
    const int littleEndianGroup = byteAt(head, 0) | byteAt(head, 1) << 8;
    const int bigEndianGroup = byteAt(head, 0) << 8 | byteAt(head, 1);
    const bool littleEndian = littleEndianGroup == 0x0002 || littleEndianGroup == 0x0008;
    if (!littleEndian && bigEndianGroup != 0x0008)
        return false;
    if (isStandardVR(head.sliced(4, 2)))
        return true;
    const std::uint32_t length = littleEndian32(head, 4);
    return littleEndian && (length == kUndefinedLength || (length % 2 == 0 && length <= kLongestFirstValue));
}
