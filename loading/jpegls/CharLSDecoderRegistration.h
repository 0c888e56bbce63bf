#pragma once

// Registers the JPEG-LS decoder on CharLS 2 with DCMTK's codec list, in place of the
// toolkit's own (dcmjpls, on its bundled CharLS 1). Like the toolkit's registrations it tests
// and sets a plain flag: callers on several threads serialise their calls (see
// DecoderRegistry), and cleanup() must not run while a decode may still start.
class CharLSDecoderRegistration {
public:
    // Does nothing when already registered.
    static void registerCodecs();
    // Removes the decoder again; does nothing when not registered.
    static void cleanup();
};
