#pragma once

#include <QColor>

// Colours and sizes of the editor's drawing; the point diameter is also the mouse's hit
// tolerance, in view points.
struct CLUTAppearance {
    QColor backgroundColor = QColor::fromRgbF(0, 0, 0);
    QColor histogramColor = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
    QColor pointsColor = QColor::fromRgbF(0, 0, 0);
    QColor curveColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    QColor selectedPointColor = QColor::fromRgbF(1, 1, 1);
    QColor textLabelColor = QColor::fromRgbF(1, 1, 1);
    float histogramOpacity = 0.25f;
    // Counts compressed logarithmically (CT's air would flatten every other bin), or as counted.
    bool logarithmicHistogram = true;
    qint32 pointDiameter = 8;
    qint32 lineWidth = 3;
    qint32 pointBorder = 2;
};
