#pragma once

#include "viewer3d/Float4x4.h"

// The matrices that place the volume cube, the camera and the projection. Angles in
// radians. Degenerate input (a zero axis, the eye on the target, up along the viewing
// direction, far equal to near, aspect 0) has no meaningful result; callers avoid it.

// Rotation by `angle` about `axis` through the origin, counter-clockwise seen from the
// axis's tip.
Float4x4 matrixRotation(float angle, Float3 axis);
Float4x4 matrixTranslation(Float3 t);
Float4x4 matrixScale(Float3 s);
// The linear map that takes the x, y and z axes to these three vectors.
Float4x4 matrixFromColumns(Float3 x, Float3 y, Float3 z);
// View matrix of a camera at `eye` looking at `target`: view-space +z points from the eye
// to the target, +x along forward x up. Its determinant is -1: it takes the right-handed
// world into the left-handed view space that matrixPerspective expects.
Float4x4 matrixLookAt(Float3 eye, Float3 target, Float3 up);
// Left-handed perspective: view z = near reaches depth 0, z = far depth 1.
Float4x4 matrixPerspective(float fovy, float aspect, float nearZ, float farZ);
