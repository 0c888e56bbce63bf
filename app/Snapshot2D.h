#pragma once

#include "document/SlicePlane.h"
#include "viewer2d/PlaneSlab.h"

#include <QSize>
#include <QString>

#include <array>
#include <optional>

// What `--snapshot2d` draws.
struct Snapshot2DRequest {
    QString path;  // the PNG to write
    QSize size{800, 600};
    QString volumePath;  // empty: the sample volume
    QString series;      // of a DICOM volumePath: UID or number; empty, the largest
    // None of these: the 2D view's first frame. Any of them: the plane's slice (axial and
    // the middle slice when not given), through the slab, at its physical aspect.
    std::optional<PlaneKind> plane;
    std::optional<int> slice;
    PlaneSlab slab;
    // Level and width; the file's own when not given.
    std::optional<std::array<qint64, 2>> window;
};

// Draws it without showing a window. Returns false with a message when it could not.
bool writeSnapshot2D(const Snapshot2DRequest& request, QString* error);
