#pragma once

#include <QFont>

namespace kit {

// The application font at `points` (the platform's points: device-independent pixels).
QFont systemFontOfSize(qreal points);

}  // namespace kit
