/*
 * Decides whether a load can go to the 3D viewer by checking, in order, for a volume, at least
 * three slices and grey pixels, and turns a refusal into one line of command-line text.
 */
#include "app/Viewer3DRefusal.h"

std::optional<Refusal> viewer3DRefusal(const VolumeLoad& load) {
    const QString& path = load.source.path;
    if (!load.volume)
        return Refusal{QStringLiteral("There is no volume to show in 3D"),
                       QStringLiteral("Open a DICOM series or an NRRD volume first."), path};
    const std::uint64_t depth = load.volume->depth();
    // The explanation picks singular or plural: 0 slices gives "This volume has 0 slices." and 1
    // gives "This volume has 1 slice."
    if (depth < 3)
        return Refusal{QStringLiteral("The 3D viewer needs at least three slices"),
                       QStringLiteral("This volume has %1 %2.")
                           .arg(depth)
                           .arg(depth == 1 ? QStringLiteral("slice") : QStringLiteral("slices")),
                       path};
    // Colour series hold four bytes a pixel: there are no 16-bit values to render.
    if (load.photometric == 0)
        return Refusal{QStringLiteral("The 3D viewer cannot show colour images"),
                       QStringLiteral("This series holds red, green and blue pixels; the 3D viewer renders grey "
                                      "values only."),
                       path};
    return std::nullopt;
}

QString refusalLine(const Refusal& refusal) {
    // For example, headline "No volume", explanation "Open one." and path "/a" give "/a: No
    // volume. Open one."; with an empty path the prefix and colon are left out.
    const QString what = refusal.messageText + QStringLiteral(". ") + refusal.informativeText;
    return refusal.path.isEmpty() ? what : refusal.path + QStringLiteral(": ") + what;
}
