#pragma once

#include "loading/jpeg2000/DJPEG2KDecoderBase.h"

// The decoder for JPEG 2000 Image Compression, lossless only (1.2.840.10008.1.2.4.90) and
// lossless or lossy (1.2.840.10008.1.2.4.91).
class DJPEG2KDecoder : public DJPEG2KDecoderBase {
protected:
    bool supportsTransferSyntax(E_TransferSyntax xfer) const override;
};
