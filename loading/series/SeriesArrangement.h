#pragma once

#include "loading/series/SeriesDictionary.h"
#include "loading/series/SeriesSummary.h"

#include <QString>
#include <QStringList>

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
    // What is odd about the slices stacked, each a sentence with its size: slices missing,
    // uneven steps, a gantry tilt, slices sharing a position or an instance number, a spacing
    // that reading had to guess.
    QStringList warnings;
    // Every stack the files hold, in the order their first files were read.
    std::vector<SeriesSummary> found;

    bool refused() const { return slices.empty(); }
};

// Arranges what the files of a load gave. Unreadable files and records without pixels are
// skipped. The rest fall into stacks, one per series, size, orientation and pixel spacing;
// the largest is kept and the others are named. Its slices are stacked by their position
// along the normal of their orientation, ascending, at the median step, with a warning for
// missing slices, uneven steps and a gantry tilt; of slices at one position the first (by
// instance number, then place in the list) is kept. Without positions (or all at one) they
// are stacked by instance number as the files number them, at SpacingBetweenSlices, else
// SliceThickness, else 1 mm; of files sharing an instance number the first is kept. Colour
// mixed with grey is refused. A load of a single file stacks that file.
// `wanted` chooses the series by its SeriesInstanceUID or its SeriesNumber (its largest
// stack), or one stack by the `stack` of its summary (the others are then not named again);
// a choice that no file has is refused, naming the series there are.
SeriesArrangement arrangeSeries(const std::vector<SeriesDictionary::FileRead>& reads, const QString& wanted = {});

// Every stack the files hold, as arrangeSeries groups them, in the order their first files
// were read; the one that would open without a choice (the largest) marked opened.
std::vector<SeriesSummary> seriesStacks(const std::vector<SeriesDictionary::FileRead>& reads);
