#pragma once

#include <QString>

class CLUTOpacityModel;
class VolumeViewingState;
struct CurveFile;

// Puts a curve file (a preset, or the user's own) into effect in a 3D view: the editor's
// curves replaced by the file's, placed on the volume's range of values when the file says
// so, the colour transfer function chosen, and the file's shading and blend mode where it
// gives them: one undo step in the editor's history, which brings back curves and view.
void applyCurveFile(const CurveFile& file, CLUTOpacityModel& editor, VolumeViewingState& state);

// The inverse: the editor's curves with the view's shading and blend mode, as a file named
// `name` that gives the same curves and picture when applied again.
CurveFile curveFileOf(const QString& name, const CLUTOpacityModel& editor, const VolumeViewingState& state);
