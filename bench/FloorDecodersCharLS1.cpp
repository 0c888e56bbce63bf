// The JPEG-LS decoder the viewer used before its own on CharLS 2: DCMTK's dcmjpls on the
// CharLS 1 it bundles, kept for the benchmark's comparison only. A program with it must not
// link CharLS 2 (nor the loading library, which does): both export C functions of the same
// names, and the toolkit's calls would reach the wrong one.

#include "FloorDecoders.h"

#include <dcmtk/dcmjpls/djdecode.h>

namespace {

struct Dcmjpls {
    Dcmjpls() { DJLSDecoderRegistration::registerCodecs(); }
    ~Dcmjpls() { DJLSDecoderRegistration::cleanup(); }
    Dcmjpls(const Dcmjpls&) = delete;
    Dcmjpls& operator=(const Dcmjpls&) = delete;
};

}  // namespace

bool prepareDecoders(E_TransferSyntax xfer) {
    if (xfer == EXS_JPEGLSLossless || xfer == EXS_JPEGLSLossy) {
        static const Dcmjpls registered;
        return true;
    }
    return xfer != EXS_Unknown && !DcmXfer(xfer).isEncapsulated();
}
