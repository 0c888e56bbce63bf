#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QXDicomFile;

// One stack of a load as a listing or the series picker shows it: its series and what one
// volume of it would be.
struct SeriesSummary {
    QString uid, number, description, modality, patient;
    qsizetype slices = 0;
    std::uint64_t width = 0, height = 0;
    float spacingX = 1, spacingY = 1;
    bool opened = false;
    // What names this stack among the others of the load: given as the wanted series, it opens
    // this stack (a SeriesInstanceUID or SeriesNumber names the largest stack of its series).
    QString stack;
    // The slice in the middle of the stack as it would be stacked, for a picture of it.
    std::shared_ptr<const QXDicomFile> middle;
};
