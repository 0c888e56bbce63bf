#pragma once

#include <dcmtk/dcmdata/dcxfer.h>

// The decoders the floor reader uses, one implementation per program: the viewer's
// (FloorDecodersViewer.cpp) or DCMTK's own JPEG-LS decoder (FloorDecodersCharLS1.cpp).
// Safe to call from any number of threads at once; false when the syntax cannot be decoded.
bool prepareDecoders(E_TransferSyntax xfer);
