#pragma once

#include <QString>

// Whether a file is read as a slice of a series, and why not.
struct SliceFileChoice {
    enum class Verdict {
        Read,
        NotDicom,   // neither named ".dcm" nor beginning as DICOM
        Directory,  // a DICOMDIR: an index of the images, never one
        Unopened,   // its first bytes could not be read: `unopened` says why
    };
    Verdict verdict = Verdict::NotDicom;
    QString unopened;
};

// A file named ".dcm" is read without looking at it, so a folder of them costs no more than
// before; any other is read when its first kDicomFileStartBytes bytes begin as DICOM
// (canStartDicomFile), as hospital discs name their files "IM000001". A file named DICOMDIR,
// in any case, never is.
SliceFileChoice chooseSliceFile(const QString& path);
