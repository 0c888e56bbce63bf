#pragma once

// Registers the JPEG 2000 decoder with DCMTK's codec list, as the toolkit's own
// registrations do. Like them it tests and sets a plain flag: callers on several threads
// serialise their calls (see DecoderRegistry), and cleanup() must not run while a decode
// may still start.
class DJPEG2KDecoderRegistration {
public:
    // Does nothing when already registered.
    static void registerCodecs();
    // Removes the decoder again; does nothing when not registered.
    static void cleanup();
};
