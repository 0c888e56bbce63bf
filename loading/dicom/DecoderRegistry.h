#pragma once

#include <dcmtk/dcmdata/dcxfer.h>

#include <vector>

// Makes sure the decoders of the syntax's family (JPEG-LS, JPEG 2000, the JPEG processes
// 1, 2+4, 14 and 14 SV1, RLE) are in the toolkit's codec list; does nothing for other
// syntaxes. Safe to call from any number of threads at once. A family, once registered,
// stays until the process exits, so no worker can lose its decoder while it decodes.
// Returns whether the reader can decode the syntax at all: true for those families and for
// the native and deflated syntaxes, false for every other encapsulated syntax and for
// EXS_Unknown.
[[nodiscard]] bool ensureDecodersRegistered(E_TransferSyntax xfer);

// The encapsulated syntaxes the reader decodes, best kept first (lossless JPEG 2000 and
// JPEG-LS before the lossy and older JPEG processes): what a peer is offered before it is
// asked to transcode to the native syntaxes.
std::vector<E_TransferSyntax> decodedEncapsulatedSyntaxes();
