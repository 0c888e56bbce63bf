#pragma once

#include "loading/QXData.h"
#include "loading/series/SeriesDictionary.h"

#include <QString>

// The slices "1" ... "N" of the dictionary copied one after another into one buffer, each
// width x height voxels of the first slice. Null when a slice is missing or holds fewer
// bytes than that. The dictionary's stack, when it keeps one.
VoxelBuffer stackSeries(const SeriesDictionary& dictionary);

// The volume record of a stacked series: the first slice's size, spacing and window, the
// dictionary's slice spacing and the stacked voxels. Null when the series cannot be stacked.
std::shared_ptr<QXData> seriesVolume(const SeriesDictionary& dictionary);
