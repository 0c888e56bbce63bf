#include "loading/dicom/DecoderRegistry.h"

#include "loading/jpeg2000/DJPEG2KDecoderRegistration.h"
#include "loading/jpegls/CharLSDecoderRegistration.h"

#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>

#include <algorithm>
#include <array>

namespace {

// The codec list is process-wide state of the toolkit; each family below is the one guard
// of its registration. A function-local static is constructed exactly once however many
// threads arrive together, and destroyed at exit, after every loader has finished.
template <typename Registration>
struct Family {
    Family() { Registration::registerCodecs(); }
    ~Family() { Registration::cleanup(); }
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;
};

template <typename Registration>
void registerOnce() {
    static const Family<Registration> family;
}

struct Row {
    E_TransferSyntax xfer;
    void (*ensure)();
};

constexpr std::array kFamilies{
    Row{EXS_JPEG2000LosslessOnly, registerOnce<DJPEG2KDecoderRegistration>},
    Row{EXS_JPEG2000, registerOnce<DJPEG2KDecoderRegistration>},
    Row{EXS_JPEGLSLossless, registerOnce<CharLSDecoderRegistration>},
    Row{EXS_JPEGLSLossy, registerOnce<CharLSDecoderRegistration>},
    // The IJG decoders DCMTK ships, with its default of turning YBR_FULL colour into RGB.
    Row{EXS_JPEGProcess1, registerOnce<DJDecoderRegistration>},
    Row{EXS_JPEGProcess2_4, registerOnce<DJDecoderRegistration>},
    Row{EXS_JPEGProcess14, registerOnce<DJDecoderRegistration>},
    Row{EXS_JPEGProcess14SV1, registerOnce<DJDecoderRegistration>},
    Row{EXS_RLELossless, registerOnce<DcmRLEDecoderRegistration>},
};

}  // namespace

bool ensureDecodersRegistered(E_TransferSyntax xfer) {
    if (xfer == EXS_Unknown)
        return false;
    const auto row = std::find_if(kFamilies.begin(), kFamilies.end(), [xfer](const Row& r) { return r.xfer == xfer; });
    if (row == kFamilies.end())
        return !DcmXfer(xfer).isEncapsulated();
    row->ensure();
    return true;
}

std::vector<E_TransferSyntax> decodedEncapsulatedSyntaxes() {
    std::vector<E_TransferSyntax> syntaxes;
    for (const Row& row : kFamilies)
        syntaxes.push_back(row.xfer);
    return syntaxes;
}

namespace {

constexpr std::array<std::string_view, 3> kHtj2kSyntaxes{
    "1.2.840.10008.1.2.4.201", "1.2.840.10008.1.2.4.202", "1.2.840.10008.1.2.4.203"};

}  // namespace

bool ensureHtj2kDecoderRegistered(std::string_view uid) {
    if (std::find(kHtj2kSyntaxes.begin(), kHtj2kSyntaxes.end(), uid) == kHtj2kSyntaxes.end())
        return false;
    registerOnce<DJPEG2KDecoderRegistration>();
    return true;
}

std::vector<std::string_view> decodedHtj2kSyntaxes() {
    return {kHtj2kSyntaxes.begin(), kHtj2kSyntaxes.end()};
}
