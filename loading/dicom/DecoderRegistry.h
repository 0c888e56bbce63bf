#pragma once

#include <dcmtk/dcmdata/dcxfer.h>

// Makes sure the decoders of the syntax's family (JPEG-LS, JPEG 2000) are in the
// toolkit's codec list; does nothing for other syntaxes. Safe to call from any number of
// threads at once. A family, once registered, stays until the process exits, so no
// worker can lose its decoder while it decodes.
void ensureDecodersRegistered(E_TransferSyntax xfer);
