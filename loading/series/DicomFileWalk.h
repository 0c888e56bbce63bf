#pragma once

#include <QString>
#include <QStringList>

// Every file below `folder`, at any depth, whose extension is exactly "dcm" (case counts),
// as absolute paths in the order the walk meets them. Links to folders are not followed,
// so a link loop cannot make the walk endless. Each kept file is logged with its path
// relative to the folder. Only regular files (or links to them) are listed; the other entries
// with that extension (named pipes, sockets, devices), which reading could block on for ever,
// go to *others when given.
QStringList getSrcFileArray(const QString& folder, QStringList* others = nullptr);
