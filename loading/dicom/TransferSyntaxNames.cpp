/*
 * Maps a transfer syntax UID to the three names the viewer shows. It scans a fixed table for the
 * UID and separately asks DCMTK's DcmXfer for its own descriptive name. The table supplies the
 * short label and the keyword. The toolkit's name is used unless the row carries a name of its
 * own. A UID missing from the table still gets names: "OTHER" as label, and the UID itself as
 * keyword and, when the toolkit does not know it either, as name.
 */
#include "loading/dicom/TransferSyntaxNames.h"

#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

// One table row. xfer2 is the short label, kOther where the syntax has none. An empty name means
// the toolkit's descriptive name is used instead.
struct SyntaxRow {
    std::string_view uid;
    std::string_view xfer2;
    std::string_view keyword;
    std::string_view name = {};  // only for the syntaxes DCMTK 3.6.7 does not know
};

// DCMTK 3.6.7 knows no keywords, so they are kept here, for the syntaxes it can read and for
// the newer ones a file may name, which a refusal must call by their name.
constexpr std::string_view kOther = "OTHER";
// Lookup is a linear scan, so row order only matters if a UID appeared twice: the first matching
// row would win.
constexpr std::array kTransferSyntaxes{
    SyntaxRow{"1.2.840.10008.1.2.4.90", "JPEG2000Lossless", "JPEG2000Lossless"},
    SyntaxRow{"1.2.840.10008.1.2.4.91", "JPEG2000Lossy", "JPEG2000"},
    SyntaxRow{"1.2.840.10008.1.2.4.80", "JPEG-LS(Lossless)", "JPEGLSLossless"},
    SyntaxRow{"1.2.840.10008.1.2.4.81", "JPEG-LS(Lossy)", "JPEGLSNearLossless"},
    SyntaxRow{"1.2.840.10008.1.2", "LittleEndian(Implicit)", "ImplicitVRLittleEndian"},
    SyntaxRow{"1.2.840.10008.1.2.1", "LittleEndian(Explicit)", "ExplicitVRLittleEndian"},
    SyntaxRow{"1.2.840.10008.1.2.2", "BigEndian", "ExplicitVRBigEndian"},
    SyntaxRow{"1.2.840.10008.1.2.4.50", "JPEGBaseline", "JPEGBaseline8Bit"},
    SyntaxRow{"1.2.840.10008.1.2.1.99", kOther, "DeflatedExplicitVRLittleEndian"},
    SyntaxRow{"1.2.840.10008.1.2.4.51", "JPEGExtended", "JPEGExtended12Bit"},
    SyntaxRow{"1.2.840.10008.1.2.4.52", kOther, "JPEGExtended35"},
    SyntaxRow{"1.2.840.10008.1.2.4.53", kOther, "JPEGSpectralSelectionNonHierarchical68"},
    SyntaxRow{"1.2.840.10008.1.2.4.54", kOther, "JPEGSpectralSelectionNonHierarchical79"},
    SyntaxRow{"1.2.840.10008.1.2.4.55", kOther, "JPEGFullProgressionNonHierarchical1012"},
    SyntaxRow{"1.2.840.10008.1.2.4.56", kOther, "JPEGFullProgressionNonHierarchical1113"},
    SyntaxRow{"1.2.840.10008.1.2.4.57", "JPEGLossless", "JPEGLossless"},
    SyntaxRow{"1.2.840.10008.1.2.4.58", kOther, "JPEGLosslessNonHierarchical15"},
    SyntaxRow{"1.2.840.10008.1.2.4.59", kOther, "JPEGExtendedHierarchical1618"},
    SyntaxRow{"1.2.840.10008.1.2.4.60", kOther, "JPEGExtendedHierarchical1719"},
    SyntaxRow{"1.2.840.10008.1.2.4.61", kOther, "JPEGSpectralSelectionHierarchical2022"},
    SyntaxRow{"1.2.840.10008.1.2.4.62", kOther, "JPEGSpectralSelectionHierarchical2123"},
    SyntaxRow{"1.2.840.10008.1.2.4.63", kOther, "JPEGFullProgressionHierarchical2426"},
    SyntaxRow{"1.2.840.10008.1.2.4.64", kOther, "JPEGFullProgressionHierarchical2527"},
    SyntaxRow{"1.2.840.10008.1.2.4.65", kOther, "JPEGLosslessHierarchical28"},
    SyntaxRow{"1.2.840.10008.1.2.4.66", kOther, "JPEGLosslessHierarchical29"},
    SyntaxRow{"1.2.840.10008.1.2.4.70", "JPEGLosslessSV1", "JPEGLosslessSV1"},
    SyntaxRow{"1.2.840.10008.1.2.4.92", kOther, "JPEG2000MCLossless"},
    SyntaxRow{"1.2.840.10008.1.2.4.93", kOther, "JPEG2000MC"},
    SyntaxRow{"1.2.840.10008.1.2.4.94", kOther, "JPIPReferenced"},
    SyntaxRow{"1.2.840.10008.1.2.4.95", kOther, "JPIPReferencedDeflate"},
    SyntaxRow{"1.2.840.10008.1.2.4.100", kOther, "MPEG2MPML"},
    SyntaxRow{"1.2.840.10008.1.2.4.101", kOther, "MPEG2MPHL"},
    SyntaxRow{"1.2.840.10008.1.2.4.102", kOther, "MPEG4HP41"},
    SyntaxRow{"1.2.840.10008.1.2.4.103", kOther, "MPEG4HP41BD"},
    SyntaxRow{"1.2.840.10008.1.2.4.104", kOther, "MPEG4HP422D"},
    SyntaxRow{"1.2.840.10008.1.2.4.105", kOther, "MPEG4HP423D"},
    SyntaxRow{"1.2.840.10008.1.2.4.106", kOther, "MPEG4HP42STEREO"},
    SyntaxRow{"1.2.840.10008.1.2.4.107", kOther, "HEVCMP51"},
    SyntaxRow{"1.2.840.10008.1.2.4.108", kOther, "HEVCM10P51"},
    SyntaxRow{"1.2.840.10008.1.2.5", "RLELossless", "RLELossless"},
    SyntaxRow{"1.2.840.10008.1.2.1.98", kOther, "EncapsulatedUncompressedExplicitVRLittleEndian",
        "Encapsulated Uncompressed Explicit VR Little Endian"},
    SyntaxRow{"1.2.840.10008.1.2.4.110", kOther, "JPEGXLLossless", "JPEG XL Lossless"},
    SyntaxRow{"1.2.840.10008.1.2.4.111", kOther, "JPEGXLJPEGRecompression", "JPEG XL JPEG Recompression"},
    SyntaxRow{"1.2.840.10008.1.2.4.112", kOther, "JPEGXL", "JPEG XL"},
    SyntaxRow{"1.2.840.10008.1.2.4.201", kOther, "HTJ2KLossless", "High-Throughput JPEG 2000 (Lossless Only)"},
    SyntaxRow{"1.2.840.10008.1.2.4.202", kOther, "HTJ2KLosslessRPCL",
        "High-Throughput JPEG 2000 with RPCL Options (Lossless Only)"},
    SyntaxRow{"1.2.840.10008.1.2.4.203", kOther, "HTJ2K", "High-Throughput JPEG 2000"},
};

}  // namespace

// Example: "1.2.840.10008.1.2.4.201" gives {"OTHER", "HTJ2KLossless", "High-Throughput JPEG 2000
// (Lossless Only)"}. "1.2.840.10008.1.2.4.57" gives {"JPEGLossless", "JPEGLossless", the toolkit's
// name}. A UID outside the table that DCMTK does not know gives {"OTHER", uid, uid}, so the result
// then views the caller's string, which must outlive it.
TransferSyntaxNames transferSyntaxNames(std::string_view uid) {
    const auto row = std::find_if(kTransferSyntaxes.begin(), kTransferSyntaxes.end(),
                                  [uid](const SyntaxRow& r) { return r.uid == uid; });
    // DcmXfer takes a NUL-terminated string, so the view is copied into a temporary std::string
    // that lasts until the constructor returns.
    const DcmXfer known(std::string(uid).c_str());
    // When DCMTK reports EXS_Unknown, the UID itself stands in as the name.
    const std::string_view name = known.getXfer() != EXS_Unknown ? std::string_view(known.getXferName()) : uid;
    if (row == kTransferSyntaxes.end())
        return {kOther, uid, name};
    // A table row's own name overrides the toolkit's only when it is non-empty.
    return {row->xfer2, row->keyword, row->name.empty() ? name : row->name};
}
