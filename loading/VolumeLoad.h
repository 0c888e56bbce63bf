#pragma once

#include "loading/dicom/WindowSetting.h"
#include "loading/nrrd/NRRDfmt.h"
#include "loading/QXData.h"
#include "loading/Refusal.h"
#include "loading/VolumeGeometry.h"
#include "loading/VolumeSource.h"
#include "loading/series/SeriesDictionary.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What one load of a path gave: the volume record and what is told about it, or the alert
// that says why nothing was opened.
struct VolumeLoad {
    // Size, spacing, window and voxels; null when the load was refused.
    std::shared_ptr<QXData> volume;
    // A series: its stacked records under "1" ... "N", which the slice renderer takes over.
    std::shared_ptr<SeriesDictionary> series;
    // An NRRD import: the record as read, with its voxels.
    std::optional<NRRDfmt> import;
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
    // Why nothing was opened.
    Refusal refusal;

    bool refused() const { return !volume; }
};
