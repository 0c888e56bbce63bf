#pragma once

#include <QString>
#include <QStringList>

// Every file below `folder`, at any depth, whose extension is exactly "dcm" (case counts),
// as absolute paths in the order the walk meets them. Links to folders are not followed,
// so a link loop cannot make the walk endless. Each kept file is logged with its path
// relative to the folder. `otherFiles`, when given, receives how many files were passed
// over for their names.
QStringList getSrcFileArray(const QString& folder, qsizetype* otherFiles = nullptr);
