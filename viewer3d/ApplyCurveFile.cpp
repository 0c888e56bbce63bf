#include "viewer3d/ApplyCurveFile.h"

#include "clut/CLUTOpacityModel.h"
#include "clut/CurveFile.h"
#include "viewer3d/VolumeViewingState.h"

namespace {

// What a curve file sets in the view besides the curves.
struct Look {
    std::int64_t clutmode;
    bool shading;
    VolumeViewingState::BlendMode blend;
};

Look lookOf(const VolumeViewingState& state) { return {state.clutmode(), state.shading(), state.blendMode()}; }

// Sets the look, with its inverse in the editor's undo manager, so that undoing a preset
// brings back the view it replaced, not only the curves.
void setLook(VolumeViewingState& state, UndoManager& undoManager, const Look& look) {
    undoManager.registerUndo(
        [&state, &undoManager, old = lookOf(state)] { setLook(state, undoManager, old); });
    state.setClutmode(look.clutmode);
    state.setShading(look.shading);
    state.setBlendMode(look.blend);
}

}  // namespace

void applyCurveFile(const CurveFile& file, CLUTOpacityModel& editor, VolumeViewingState& state) {
    UndoManager& undoManager = editor.curves().undoManager();
    UndoManager::Grouping group(undoManager);
    Look look = lookOf(state);
    look.clutmode = 0;
    look.shading = file.shading.value_or(look.shading);
    look.blend = VolumeViewingState::blendModeNamed(file.blend).value_or(look.blend);
    setLook(state, undoManager, look);
    const CLUTHistogram& histogram = editor.histogram();
    editor.replaceCurves(file.curvesForRange(histogram.HUmin(), histogram.HUmax()));
}

CurveFile curveFileOf(const QString& name, const CLUTOpacityModel& editor, const VolumeViewingState& state) {
    CurveFile file;
    file.name = name;
    file.curves = CurveSet::of(editor.curves());
    file.shading = state.shading();
    file.blend = VolumeViewingState::nameOfBlendMode(state.blendMode());
    return file;
}
