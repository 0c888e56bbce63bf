#pragma once

#include <dcmtk/dcmdata/dcxfer.h>

#include <string_view>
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

// The High-Throughput JPEG 2000 syntaxes (lossless, lossless RPCL, lossless or lossy), which
// DCMTK 3.6.7 does not know: it reads their data sets as explicit little endian, and their
// frames go to the JPEG 2000 decoder directly (DJPEG2KDecoderRegistration::decodeFrame).
// Whether `uid` is one of them; registers that decoder when it is, as above.
[[nodiscard]] bool ensureHtj2kDecoderRegistered(std::string_view uid);

// Their UIDs, best kept first, as decodedEncapsulatedSyntaxes.
std::vector<std::string_view> decodedHtj2kSyntaxes();
