#pragma once

#include <QString>
#include <QStringList>

// What a folder's walk did not list, for the load to say so.
struct PassedOver {
    // Entries that are no regular file (named pipes, sockets, devices), which reading could
    // block on for ever: their absolute paths.
    QStringList notRegular;
    // Files that are not DICOM: neither named ".dcm" nor beginning as DICOM.
    qsizetype notDicom = 0;
    // Files that could not be opened to tell: "name (the system's reason)".
    QStringList unopened;
};

// Every file below `folder`, at any depth, that chooseSliceFile reads, as absolute paths in
// the order the walk meets them. Names are taken as the bytes they are (pathFromNative), so a
// name that is not valid UTF-8 is listed like any other. Links to folders are not followed,
// so a link loop cannot make the walk endless. Each kept file is logged with its path
// relative to the folder. Only regular files (or links to them) are listed; what else the
// folder held goes to *passedOver when given.
QStringList getSrcFileArray(const QString& folder, PassedOver* passedOver = nullptr);
