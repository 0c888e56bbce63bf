#include "loading/dicom/DicomFileStart.h"

#include <cstdint>

namespace {

constexpr qsizetype kPreambleBytes = 128;

std::uint8_t byteAt(QByteArrayView bytes, qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); }

}  // namespace

bool canStartDicomFile(QByteArrayView head) {
    if (head.size() >= kPreambleBytes + 4 && head.sliced(kPreambleBytes, 4) == "DICM") {
        const qsizetype meta = kPreambleBytes + 4;
        // The meta information is always little endian.
        return head.size() >= meta + 2 && byteAt(head, meta) == 0x02 && byteAt(head, meta + 1) == 0x00;
    }
    if (head.size() < 4)
        return false;
    const int littleEndian = byteAt(head, 0) | byteAt(head, 1) << 8;
    const int bigEndian = byteAt(head, 0) << 8 | byteAt(head, 1);
    return littleEndian == 0x0002 || littleEndian == 0x0008 || bigEndian == 0x0008;
}
