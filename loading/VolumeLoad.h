#pragma once

#include "loading/dicom/WindowSetting.h"
#include "loading/nrrd/NRRDfmt.h"
#include "loading/QXData.h"
#include "loading/Refusal.h"
#include "loading/VolumeGeometry.h"
#include "loading/VolumeSource.h"
#include "loading/series/SeriesDictionary.h"
#include "loading/series/SeriesSummary.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What one load of a path gave: the volume record and what is told about it, or the alert
// that says why nothing was opened.
struct VolumeLoad {
    // Size, spacing, window and voxels; null when the load was refused.
    std::shared_ptr<QXData> volume;
    // A series: its records under "1" ... "N" in stacking order, with the stack.
    std::shared_ptr<SeriesDictionary> series;
    // Where it came from and where its voxels lie in the patient.
    VolumeSource source;
    VolumeGeometry geometry;

    // What the labels and `--info` show: a series' first slice's fields; for an import the
    // header's file name, "OT" and "NRRD" with the encoding.
    QString patientName, patientID, patientAge, patientSex, modality, transferSyntax;
    int photometric = 2;  // as `photometricCode` gives it
    // What names the volume in window titles: a series' patient name (as people read it)
    // and description, an import's header file name.
    QString volumeName;
    // The windows a series' first slice suggests, in its order; none for an import.
    std::vector<WindowSetting> windowSettings;

    // Files of the series left out, and why; told after the volume is shown.
    QString notice;
    // What is odd about the slices stacked (missing slices, uneven steps, a gantry tilt, ...),
    // one sentence each; shown with the volume, not as an alert.
    QStringList warnings;
    // A DICOM load: every stack its files hold, the opened one marked.
    std::vector<SeriesSummary> seriesFound;
    // Why nothing was opened.
    Refusal refusal;
    // Nothing was opened because the user chose to keep the current volume: nothing to tell.
    bool kept = false;

    bool refused() const { return !volume; }
    // The stored values' unit as the readouts name it: "HU" for CT, else none.
    QString valueUnit() const;
};

// The refusal of a load of `path`: the alert's message and informative texts.
VolumeLoad refusedLoad(const QString& message, const QString& informative, const QString& path);
// A load of `path` that the user gave up in favour of the volume shown.
VolumeLoad keptLoad(const QString& path);

// What the files read into the dictionary give, arranged and stacked, the dictionary then
// holding the slices under "1" ... "N" and their stack; refused when they cannot be arranged
// or stacked. `path` is what was opened; `notice` tells what was left out before reading.
// `series` chooses a series by UID or number, or a stack by its summary's `stack`; empty,
// the largest.
VolumeLoad seriesLoad(const std::shared_ptr<SeriesDictionary>& dictionary, const QString& path,
                      const QString& notice = {}, const QString& series = {});

// An NRRD record with its voxels, from the header at `headerPath`, as a load: its window is
// the import's (738 / 1384); refused when the voxels are fewer than its sizes.
VolumeLoad importLoad(const NRRDfmt& record, const QString& headerPath);
