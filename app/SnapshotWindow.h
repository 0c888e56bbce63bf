#pragma once

#include <QSize>
#include <QString>

class AppDelegate;

// What `--snapshot-window` saves: the whole 2D viewer window, or a 3D viewer window on the
// document's volume (with its editor shown when asked) after its first full-quality frame.
struct SnapshotWindowRequest {
    QString path;  // the PNG to write
    QSize size{800, 600};
    bool view3D = false;
    bool editor = false;
    QString volumePath;  // opened at start; empty: the sample volume
};

// Once the document's load (if any) has ended and the window has drawn, saves its picture
// and quits the application; `*status` gets 1 when no picture could be saved or the volume
// path was refused (with the reason on standard error). Alerts go to standard error instead of waiting for a user. Needs no
// window manager.
void snapshotWindowLater(AppDelegate& delegate, const SnapshotWindowRequest& request, int* status);
