#pragma once

#include "loading/QXData.h"
#include "loading/series/SeriesDictionary.h"

#include <QString>

// Photometric code of a record as the slice shader reads it: "RGB" 0, "MONOCHROME1" 1,
// anything else 2 (compared exactly).
int photometricCode(const QString& photinterpret);

// Bytes per voxel of a photometric code: colour records carry blue, green, red, 255.
std::uint64_t bytesPerVoxel(int photometricCode);

// The slices "1" ... "N" of the dictionary copied one after another into one buffer, each
// width x height voxels of the first slice. Null when a slice is missing or holds fewer
// bytes than that. The dictionary's stack, when it keeps one.
VoxelBuffer stackSeries(const SeriesDictionary& dictionary);

// The volume record of a stacked series: the first slice's size, spacing and window, the
// dictionary's slice spacing and the stacked voxels. Null when the series cannot be stacked.
std::shared_ptr<QXData> seriesVolume(const SeriesDictionary& dictionary);
