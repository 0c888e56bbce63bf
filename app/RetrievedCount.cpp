/*
 * Formats the count as text: bytes over 1 << 20, one decimal, C locale.
 */
#include "app/RetrievedCount.h"

#include <QLocale>

QString RetrievedCount::text() const { return QStringLiteral("%1 images, %2 MB").arg(images).arg(megabytes()); }

QString RetrievedCount::megabytes() const {
    return QLocale::c().toString(static_cast<double>(bytes) / (1 << 20), 'f', 1);
}
