#pragma once

#include <QtGlobal>

// The window through which stored voxel values are shown: level (its centre) and width.
struct DisplayWindow {
    qint64 level = 0;
    qint64 width = 0;
    bool operator==(const DisplayWindow&) const = default;
};
