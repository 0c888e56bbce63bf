#pragma once

#include "loading/VolumeLoad.h"

#include <QString>

class AppDelegate;

// The whole load of what the command line names: a folder, a file or an NRRD header as
// `loadVolume` loads them, or a series in an archive (dicom://AET@HOST:PORT/STUDY/SERIES or
// dicomweb+http(s)://HOST[:PORT]/BASE/studies/STUDY/series/SERIES),
// retrieved and loaded by the same series reader. Waits in a local event loop.
VolumeLoad loadVolumeAt(const QString& path, const QString& series = {});

// Opens PATH in the application's document as the 2D window's own open does: a series in
// an archive is retrieved first, with a dialog that shows its progress and can cancel it, and
// opened, or its refusal shown in an alert; any other path
// goes to the 2D window's loader, which asks which series to open when the files hold
// several, unless `asksForSeries` is off.
void openVolumeAt(AppDelegate& delegate, const QString& path, const QString& series, bool asksForSeries);
