#pragma once

#include "document/SlicePlane.h"
#include "network/ArchiveQuery.h"
#include "viewer2d/PlaneSlab.h"
#include "viewer3d/VolumeViewingState.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What the command line asks of the program.
struct CommandLine {
    enum class Action { Run, Help, Version, Snapshot2D, Snapshot3D, SnapshotWindow, Info, Query, Error };
    Action action = Action::Run;
    QString snapshotPath;
    QSize snapshotSize{800, 600};
    double azimuth = 0;  // --snapshot3d: degrees about the vertical axis
    int clutmode = 0;    // --snapshot3d: 0 the curves, 1 greyscale through the window
    // --snapshot3d: the preset's command-line name, and the blend mode and shading when given
    // (they win over the preset's).
    QString preset;
    std::optional<VolumeViewingState::BlendMode> blend;
    std::optional<bool> shade;
    StandardView cameraView = StandardView::Anterior;                                 // --snapshot3d --view
    bool view3D = false; // --snapshot-window: a 3D window rather than the 2D one
    bool editor = false; // --snapshot-window with a 3D window: its editor shown
    // --snapshot2d: the plane, its slice (the middle one when not given), the slab and the
    // window (level, width); none given draws the 2D view's first frame.
    std::optional<PlaneKind> plane;
    std::optional<int> slice;
    PlaneSlab slab;
    std::optional<std::array<qint64, 2>> window;
    QStringList paths;
    // --series: the series of a DICOM PATH to open (UID or number); empty, the largest.
    QString series;
    // --query: the archive's dicom:// address and what the studies must match.
    QString queryURL;
    StudyQuery query;
    QString message;  // help text, version, or what was wrong

    static CommandLine parse(const QStringList& arguments);
};

// Writes "qxviewer: MESSAGE" as one line on standard error.
void reportFailure(const QString& message);
