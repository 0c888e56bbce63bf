#pragma once

#include <QPointer>

class QMenuBar;
class ViewController3D;

// The 3D window's Presets menu: the presets (bone, skin, soft tissue, muscle and bone,
// lung, vessels, MR), the user's own curve files beside them, then "Open Curves..." and
// "Save Curves As...". Choosing one replaces the editor's curves (one undo step) and sets
// the file's shading and blend mode; a file that cannot be read or is not a curve file
// is refused in an alert that names it and says why, and nothing changes.
void addPresetsMenu(QMenuBar& menuBar, QPointer<ViewController3D> viewController);
