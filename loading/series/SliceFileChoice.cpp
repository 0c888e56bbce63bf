/*
 * Decides whether a path is read as a slice. DICOMDIR and ".dcm" names are decided without opening
 * the file; any other file is judged by its first bytes.
 */
#include "loading/series/SliceFileChoice.h"

#include "loading/RegularFile.h"
#include "loading/dicom/DicomFileStart.h"

#include <QFileInfo>

SliceFileChoice chooseSliceFile(const QString& path) {
    using Verdict = SliceFileChoice::Verdict;
    const QFileInfo name(path);
    if (name.fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0)
        return {Verdict::Directory, {}};
    // The suffix is compared case-sensitively, so "IM1.DCM" goes on to the content check.
    if (name.suffix() == QLatin1String("dcm"))
        return {Verdict::Read, {}};
    const RegularFile file(path);
    if (!file.isOpen())
        return {Verdict::Unopened, file.failure()};
    return {canStartDicomFile(file.head(kDicomFileStartBytes)) ? Verdict::Read : Verdict::NotDicom, {}};
}
