/*
 * Names the JPEG 2000 libraries, picks one from the environment, and routes each frame to Grok or
 * OpenJPEG.
 */
#include "loading/jpeg2000/J2KFrame.h"

#include "loading/jpeg2000/CodestreamSize.h"
#include "loading/jpeg2000/GrokFrame.h"
#include "loading/jpeg2000/OpenJpegFrame.h"

#include <cstdlib>

// Matching is exact and case-sensitive: "Grok" yields no library.
std::optional<J2KLibrary> j2kLibraryNamed(std::string_view name) {
    if (name == "grok")
        return J2KLibrary::Grok;
    if (name == "openjpeg")
        return J2KLibrary::OpenJpeg;
    return std::nullopt;
}

std::string_view j2kLibraryName(J2KLibrary library) {
    return library == J2KLibrary::Grok ? "grok" : "openjpeg";
}

J2KLibrary j2kLibraryFromEnvironment() {
    const char* name = std::getenv("QXVIEWER_J2K_DECODER");
    // An unset or unrecognised variable falls back to OpenJPEG.
    return j2kLibraryNamed(name ? name : "").value_or(J2KLibrary::OpenJpeg);
}

bool decodeJ2KFrame(J2KLibrary library, const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry,
                    int threads, void* out) {
    // Streams that miscount their tile-parts (GDCM wrote such, and the viewer has always
    // opened them) go to OpenJPEG, which reads them; Grok refuses them.
    const std::optional<TileParts> parts = library == J2KLibrary::Grok ? tileParts(stream, size) : std::nullopt;
    // The thread count reaches OpenJPEG only.
    const bool grok = library == J2KLibrary::Grok && (!parts || parts->countedAsDeclared);
    return grok ? decodeGrokFrame(stream, size, geometry, out)
                : decodeOpenJpegFrame(stream, size, geometry, threads, out);
}
