/*
 * Seven items give the first five joined by commas, then " and 2 more".
 */
#include "loading/ShortList.h"

QString shortList(const QStringList& items) {
    constexpr qsizetype kShown = 5;
    QString text = items.mid(0, kShown).join(QStringLiteral(", "));
    if (items.size() > kShown)
        text += QStringLiteral(" and %1 more").arg(items.size() - kShown);
    return text;
}
