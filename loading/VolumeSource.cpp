/*
 * Turns a DICOM person name into readable text, part by part within each "=" group.
 */
#include "loading/VolumeSource.h"

#include <QStringList>

QString readablePersonName(const QString& dicomName) {
    QStringList groups;
    for (const QString& group : dicomName.split(QLatin1Char('='))) {
        QStringList parts = group.split(QLatin1Char('^'));
        for (QString& part : parts)
            part = part.trimmed();
        parts.removeAll(QString());
        groups << parts.join(QLatin1Char(' '));
    }
    // Groups are kept even when empty, so "A^B=" stays "A B=".
    return groups.join(QLatin1Char('=')).trimmed();
}
