#pragma once

#include "loading/VolumeGeometry.h"
#include "viewer3d/Float4x4.h"

#include <QString>

#include <array>
#include <optional>

// The six standard views of the patient, each named for the side the eye is on.
enum class StandardView { Anterior, Posterior, Left, Right, Superior, Inferior };

// Turns the camera's own space (the eye on its -z side looking along +z, up +y) into the
// patient's (LPS): the eye on the view's side, the head up; from above and below, the
// face up. Seen from the front, the patient's right is on the left of the picture.
Float4x4 standardViewBasis(StandardView view);

// The lower-case name ("anterior", "posterior", "left", "right", "superior", "inferior"), as
// the command line takes it; none for another name.
std::optional<StandardView> standardViewNamed(const QString& name);

// The patient's directions of the volume's columns, rows and slices.
std::array<Float3, 3> patientAxes(const VolumeGeometry& geometry);
