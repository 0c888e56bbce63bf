#pragma once

#include "loading/jpeg2000/J2KFrame.h"

#include <dcmtk/dcmdata/dctypes.h>
#include <dcmtk/ofstd/ofcond.h>
#include <dcmtk/ofstd/ofstring.h>

class DcmItem;
class DcmPixelSequence;

// Registers the JPEG 2000 decoder with DCMTK's codec list, as the toolkit's own
// registrations do. Like them it tests and sets a plain flag: callers on several threads
// serialise their calls (see DecoderRegistry), and cleanup() must not run while a decode
// may still start.
class DJPEG2KDecoderRegistration {
public:
    // Does nothing when already registered. The frames are decoded with `library`.
    static void registerCodecs(J2KLibrary library = j2kLibraryFromEnvironment());
    // Removes the decoder again; does nothing when not registered.
    static void cleanup();

    // Decodes frame `frameNo` of the data set's encapsulated JPEG 2000 pixel data with the
    // registered decoder, as DcmCodec::decodeFrame does, for data sets the toolkit cannot route
    // to it: High-Throughput JPEG 2000, whose syntaxes DCMTK 3.6.7 does not know, is read as
    // explicit little endian. EC_IllegalCall when the decoder is not registered.
    static OFCondition decodeFrame(DcmPixelSequence* fragments, DcmItem* dataset, Uint32 frameNo,
                                   Uint32& startFragment, void* buffer, Uint32 bufferSize, OFString& colorModel);
    // The colour model of such a data set's decoded frames, as DcmCodec's
    // determineDecompressedColorModel tells it.
    static OFCondition decompressedColorModel(DcmItem* dataset, OFString& colorModel);
};
