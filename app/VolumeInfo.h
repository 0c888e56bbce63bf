#pragma once

#include <QString>
#include <QTextStream>

// `qxviewer --info PATH`: loads PATH through the viewer's own loader, without a window or
// a GPU; lists every series its files hold, one line each ("series: UID, number N,
// "description", MODALITY, S slices of W x H", the opened one marked "(opened)"), then prints
// the volume record of the one opened (`series`, by UID or number, else the largest).
// Refusals go to `errors` with the alert's text; returns the exit status (0 when a volume
// was loaded). Needs a running QCoreApplication (or subclass) for the loader's main-queue
// completion.
int printVolumeInfo(const QString& path, const QString& series, QTextStream& out, QTextStream& errors);
