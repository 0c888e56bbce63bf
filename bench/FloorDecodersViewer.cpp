/*
 * Gives the floor reader the viewer's own decoders, through their registration.
 */
#include "FloorDecoders.h"

#include "loading/dicom/DecoderRegistry.h"

bool prepareDecoders(E_TransferSyntax xfer) {
    return ensureDecodersRegistered(xfer);
}
