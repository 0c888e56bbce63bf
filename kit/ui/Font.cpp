/*
 * Returns the application font with its pixel size set to the rounded point count.
 */
#include "kit/ui/Font.h"

#include <QGuiApplication>

namespace kit {

QFont systemFontOfSize(qreal points) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(points));
    return font;
}

}  // namespace kit
