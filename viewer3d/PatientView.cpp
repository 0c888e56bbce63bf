#include "viewer3d/PatientView.h"

#include "viewer3d/MatrixUtilities.h"

namespace {

struct ViewSides {
    StandardView view;
    const char* name;
    Float3 eyeSide;  // from the patient's centre towards the eye
    Float3 up;
};

// LPS: +x the patient's left, +y posterior, +z superior.
constexpr std::array<ViewSides, 6> kViews{{
    {StandardView::Anterior, "anterior", {0, -1, 0}, {0, 0, 1}},
    {StandardView::Posterior, "posterior", {0, 1, 0}, {0, 0, 1}},
    {StandardView::Left, "left", {1, 0, 0}, {0, 0, 1}},
    {StandardView::Right, "right", {-1, 0, 0}, {0, 0, 1}},
    {StandardView::Superior, "superior", {0, 0, 1}, {0, -1, 0}},
    {StandardView::Inferior, "inferior", {0, 0, -1}, {0, -1, 0}},
}};

}  // namespace

Float4x4 standardViewBasis(StandardView view) {
    ViewSides sides = kViews[0];
    for (const ViewSides& v : kViews)
        if (v.view == view)
            sides = v;
    // Columns: where the camera's x, y and z go. Its -z goes to the eye's side, its y up, and
    // its x completes a rotation (the look-at's right is the camera's -x).
    const Float3 z{-sides.eyeSide.x, -sides.eyeSide.y, -sides.eyeSide.z};
    return matrixFromColumns(cross(sides.eyeSide, sides.up), sides.up, z);
}

std::optional<StandardView> standardViewNamed(const QString& name) {
    for (const ViewSides& v : kViews)
        if (name == QLatin1String(v.name))
            return v.view;
    return std::nullopt;
}

std::array<Float3, 3> patientAxes(const VolumeGeometry& geometry) {
    std::array<Float3, 3> axes;
    for (std::size_t i = 0; i < 3; ++i)
        axes[i] = {static_cast<float>(geometry.directions[i][0]), static_cast<float>(geometry.directions[i][1]),
                   static_cast<float>(geometry.directions[i][2])};
    return axes;
}
