#pragma once

#include "loading/series/SeriesDictionary.h"

#include <QString>

#include <vector>

// How the files of one load become one volume: which records are stacked and in what
// order, with what slice spacing, and what the user must be told about the rest.
struct SeriesArrangement {
    std::vector<SeriesDictionary::Record> slices;  // stacking order; empty when refused
    float cellSpaceZ = 1;
    // Set when nothing can be shown: why, naming the files concerned.
    QString refusal;
    // Set when the series opened but files were left out: what and why.
    QString notice;

    bool refused() const { return slices.empty(); }
};

// Arranges what the files of a load gave. Unreadable files and records without pixels are
// skipped; of several series the one with the most files is kept; of files sharing an
// instance number the first in the list is kept; the rest are stacked in ascending numeric
// order of instance number. Records of unequal size, or colour mixed with grey, are
// refused. A load of a single file stacks that file whatever its instance number.
SeriesArrangement arrangeSeries(const std::vector<SeriesDictionary::FileRead>& reads);

// The distance between two slices along the slice normal, from their ImagePositionPatient
// and the first one's ImageOrientationPatient; 0 when either is missing or degenerate.
double sliceDistance(const QXDicomFile& first, const QXDicomFile& second);
