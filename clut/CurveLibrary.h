#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The curve files that the 3D window offers: the presets in the program's resources, in the
// order of the menu, and the user's own, saved in a folder of their data.
namespace CurveLibrary {

// The presets' command-line names, in menu order: "bone", "skin", "soft-tissue",
// "muscle-bone", "lung", "vessels", "mr".
const QStringList& presetKeys();
// The resource path of a preset's file.
QString presetPath(const QString& key);

// Where "Save Curves As..." puts files by default: "curves" in the user's data folder for
// the viewer (under $XDG_DATA_HOME).
QString userFolder();
struct UserFile {
    QString title;  // the file's name without ".json"
    QString path;
};
// The ".json" files of the user folder, by title.
QList<UserFile> userFiles();

}  // namespace CurveLibrary
