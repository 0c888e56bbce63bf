#pragma once

#include "viewer3d/VolumeViewingState.h"

#include <QSize>
#include <QString>

// What `--snapshot3d` draws: the first full-quality frame of the 3D view, of the sample or
// of a volume loaded from a path, with the hand-over defaults and the editor's three preset
// curves or a preset of the Presets menu, from a standard view of the patient (anterior
// unless asked), framed, then turned about the vertical axis.
struct Snapshot3DRequest {
    QString path;        // the PNG to write
    QSize size{800, 600};
    double azimuth = 0;  // degrees about the vertical axis (the renderer's yrot)
    int clutmode = 0;
    QString preset;      // a preset's command-line name, or empty
    // When given, they win over the preset's; else compositing, unlit.
    std::optional<VolumeViewingState::BlendMode> blend;
    std::optional<bool> shade;
    StandardView view = StandardView::Anterior;  // the side the camera looks from, framed
    QString volumePath;  // empty: the sample volume
    QString series;      // of a DICOM volumePath: UID or number; empty, the largest
};

// Draws it without showing a window. Returns false with a message when it could not.
bool writeSnapshot3D(const Snapshot3DRequest& request, QString* error);
