/*
 * Narrows the shared JPEG 2000 decoder to DCMTK's two JPEG 2000 syntaxes.
 */
#include "loading/jpeg2000/DJPEG2KDecoder.h"

bool DJPEG2KDecoder::supportsTransferSyntax(E_TransferSyntax xfer) const {
    return xfer == EXS_JPEG2000LosslessOnly || xfer == EXS_JPEG2000;
}
