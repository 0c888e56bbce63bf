#pragma once

#include <QSize>
#include <QString>

// Draws the first frame of the 2D view, through the slice renderer, into a PNG file
// without showing a window. Returns false with a message when it could not.
bool writeSnapshot2D(const QString& path, QSize size, QString* error);
