#pragma once

#include <QString>

#include <cstdint>

// One stack of a load as a listing shows it: its series and what one volume of it would be.
struct SeriesSummary {
    QString uid, number, description, modality;
    qsizetype slices = 0;
    std::uint64_t width = 0, height = 0;
    float spacingX = 1, spacingY = 1;
    bool opened = false;
};
