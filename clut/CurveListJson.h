#pragma once

#include "clut/CurveSet.h"

#include <QJsonArray>
#include <QString>

#include <variant>

// The editor's curves as JSON: a list of curves, each an object with its points [x, y], its
// colours [r, g, b, a] (one per point, 0 ... 1) and, for the curve that drives the opacity,
// "opacity": true. The user defaults and the curve files share it.
namespace CurveListJson {

QJsonArray fromCurves(const CurveSet& curves);

// The curves, or why they are refused: fewer than `fewestCurves` curves, a curve of fewer
// than two points, points out of order, closer than 10 value units or outside the
// opacities 0 ... 0.999, colours that do not pair with the points or lie outside 0 ... 1.
std::variant<CurveSet, QString> toCurves(const QJsonValue& list, qsizetype fewestCurves);

}  // namespace CurveListJson
