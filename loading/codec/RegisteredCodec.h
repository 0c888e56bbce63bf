#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>

#include <memory>
#include <utility>

// One of our decoders in DCMTK's codec list, with the parameter the list points to beside
// it: both live here while registered. Like the toolkit's own registrations it tests and sets
// a plain flag: callers on several threads serialise their calls (see DecoderRegistry), and
// remove() must not run while a decode may still start.
template <typename Decoder, typename Parameter>
class RegisteredCodec {
public:
    struct Entry {
        Parameter parameter;
        Decoder decoder;
    };

    // Registers a decoder with the parameter made of `arguments`; does nothing when one is
    // registered already.
    template <typename... Arguments>
    static void add(Arguments&&... arguments) {
        std::unique_ptr<Entry>& entry = instance();
        if (entry)
            return;
        entry = std::make_unique<Entry>(Entry{Parameter(std::forward<Arguments>(arguments)...), {}});
        if (DcmCodecList::registerCodec(&entry->decoder, nullptr, &entry->parameter).bad())
            entry.reset();
    }
    // Removes the decoder again; does nothing when none is registered.
    static void remove() {
        std::unique_ptr<Entry>& entry = instance();
        if (!entry)
            return;
        DcmCodecList::deregisterCodec(&entry->decoder);
        entry.reset();
    }
    // The registered decoder and its parameter; null when none is registered.
    static const Entry* registered() { return instance().get(); }

private:
    static std::unique_ptr<Entry>& instance() {
        static std::unique_ptr<Entry> entry;
        return entry;
    }
};
