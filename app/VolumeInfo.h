#pragma once

#include <QString>
#include <QTextStream>

// `qxviewer --info PATH`: loads PATH through the viewer's own loader, without a window or
// a GPU, and prints the volume record it gives. Refusals go to `errors` with the alert's
// text; returns the exit status (0 when a volume was loaded). Needs a running
// QCoreApplication (or subclass) for the loader's main-queue completion.
int printVolumeInfo(const QString& path, QTextStream& out, QTextStream& errors);
