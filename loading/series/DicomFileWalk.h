#pragma once

#include <QString>
#include <QStringList>

// What a folder's walk did not list, for the load to say so.
struct PassedOver {
    // Entries named ".dcm" that are no regular file (named pipes, sockets, devices), which
    // reading could block on for ever: their absolute paths.
    QStringList notRegular;
    // Files whose names do not end in ".dcm".
    qsizetype otherNames = 0;
};

// Every file below `folder`, at any depth, whose extension is exactly "dcm" (case counts),
// as absolute paths in the order the walk meets them. Links to folders are not followed,
// so a link loop cannot make the walk endless. Each kept file is logged with its path
// relative to the folder. Only regular files (or links to them) are listed; what else the
// folder held goes to *passedOver when given.
QStringList getSrcFileArray(const QString& folder, PassedOver* passedOver = nullptr);
