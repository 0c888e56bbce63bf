#include "loading/dicom/DicomFileLoad.h"

#include "loading/NativePath.h"
#include "loading/RegularFile.h"
#include "loading/dicom/DicomFileStart.h"

#include <exception>

bool loadDicomFile(const QString& path, DcmFileFormat& file, Uint32 maxReadLength, QString* unopened) {
    const RegularFile regular(path);
    if (!regular.isOpen()) {
        if (unopened)
            *unopened = regular.failure();
        return false;
    }
    if (!canStartDicomFile(regular.head(kDicomFileStartBytes)))
        return false;
    const QByteArray name = nativePath(path);
    // The toolkit throws on some damaged directory records (an out-of-range string position
    // in DcmDirectoryRecord::lookForRecordType, found by fuzzing): a damaged file, not a crash.
    try {
        return file.loadFile(OFFilename(name.constData()), EXS_Unknown, EGL_noChange, maxReadLength, ERM_autoDetect)
            .good();
    } catch (const std::exception&) {
        return false;
    }
}
