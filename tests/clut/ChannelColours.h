#pragma once

// The colours that name the curves' channels in the tests.

#include <QColor>

inline const QColor kRed = QColor::fromRgbF(1, 0, 0);
inline const QColor kGreen = QColor::fromRgbF(0, 1, 0);
inline const QColor kBlue = QColor::fromRgbF(0, 0, 1);
inline const QColor kWhite = QColor::fromRgbF(1, 1, 1);
inline const QColor kBlack = QColor::fromRgbF(0, 0, 0);
