/*
 * Converts between a CurveSet and its JSON list of curve objects. fromCurves writes points,
 * colours and an "opacity" flag only when it is true; toCurves checks the list length, then hands
 * each entry to readCurve, which validates it fully before appending its points, colours and flag
 * together, so the three lists stay index for index. The first refusal stops reading and comes
 * back as text naming the 0-based curve and point.
 */
#include "clut/CurveListJson.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr qsizetype kFewestPoints = 2;

QJsonArray numbers(std::initializer_list<double> values) {
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

// Exactly `count` finite numbers.
std::optional<std::vector<double>> numbersOf(const QJsonValue& value, qsizetype count) {
    // toArray gives an empty array for a non-array, so isArray is checked as well.
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != count)
        return std::nullopt;
    std::vector<double> result;
    for (const QJsonValue& entry : array) {
        // Qt reports every JSON number, integral or not, through isDouble.
        if (!entry.isDouble() || !std::isfinite(entry.toDouble()))
            return std::nullopt;
        result.push_back(entry.toDouble());
    }
    return result;
}

// Appends the curve to the set, or says why it is refused.
std::optional<QString> readCurve(const QJsonValue& value, qsizetype index, CurveSet& set) {
    const QString which = QStringLiteral("curve %1").arg(index);
    // A non-object entry reads as an empty object and so fails the point count below.
    const QJsonObject object = value.toObject();
    const QJsonArray points = object.value(QStringLiteral("points")).toArray();
    const QJsonArray colors = object.value(QStringLiteral("colors")).toArray();
    const QJsonValue opacity = object.value(QStringLiteral("opacity"));
    if (points.size() < kFewestPoints)
        return which + QStringLiteral(" has fewer than %1 points").arg(kFewestPoints);
    if (colors.size() != points.size())
        return which + QStringLiteral(" has %1 colours for %2 points").arg(colors.size()).arg(points.size());
    // An absent "opacity" means the curve drives colour; any other non-bool value is refused.
    if (!opacity.isUndefined() && !opacity.isBool())
        return which + QStringLiteral(": \"opacity\" is not true or false");
    CurvePoints curve;
    CurveColors curveColors;
    for (qsizetype j = 0; j < points.size(); ++j) {
        const auto xy = numbersOf(points[j], 2);
        const auto rgba = numbersOf(colors[j], 4);
        if (!xy)
            return which + QStringLiteral(": point %1 is not two numbers").arg(j);
        if (!rgba || std::any_of(rgba->begin(), rgba->end(), [](double c) { return c < 0 || c > 1; }))
            return which + QStringLiteral(": colour %1 is not four numbers from 0 to 1").arg(j);
        curve.append(QPointF((*xy)[0], (*xy)[1]));
        const std::vector<double>& c = *rgba;
        curveColors.append(QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3])));
    }
    // Each point is run through the editor's own legalisation; if that would move it, the curve is
    // refused rather than altered.
    for (qsizetype j = 0; j < curve.size(); ++j)
        if (CLUTCurves::legalizePoint(curve[j], curve, qint32(j)) != curve[j])
            return which + QStringLiteral(": point %1 is out of order, too close to a neighbour or not an "
                                          "opacity from 0 to 0.999")
                               .arg(j);
    // Appended only after every check has passed, so the three lists keep equal lengths.
    set.curves.append(curve);
    set.pointColors.append(curveColors);
    set.drivesOpacity.append(opacity.toBool(false));
    return std::nullopt;
}

}  // namespace

QJsonArray CurveListJson::fromCurves(const CurveSet& curves) {
    QJsonArray list;
    // Stops at the shorter of the point and colour lists; a shorter drivesOpacity list is fine,
    // since drivesOpacityAt reads missing entries as false.
    for (qsizetype i = 0; i < curves.curves.size() && i < curves.pointColors.size(); ++i) {
        QJsonArray points;
        for (const QPointF& p : curves.curves[i])
            points.append(numbers({p.x(), p.y()}));
        QJsonArray colors;
        for (const QColor& c : curves.pointColors[i])
            colors.append(numbers({c.redF(), c.greenF(), c.blueF(), c.alphaF()}));
        QJsonObject curve{{QStringLiteral("points"), points}, {QStringLiteral("colors"), colors}};
        if (curves.drivesOpacityAt(i))
            curve.insert(QStringLiteral("opacity"), true);
        list.append(curve);
    }
    return list;
}

std::variant<CurveSet, QString> CurveListJson::toCurves(const QJsonValue& list, qsizetype fewestCurves) {
    // With fewestCurves 1, an empty array or a non-array is refused before any curve is read.
    if (!list.isArray() || list.toArray().size() < fewestCurves)
        return QStringLiteral("not a list of at least %1 curves").arg(fewestCurves);
    CurveSet set;
    const QJsonArray array = list.toArray();
    for (qsizetype i = 0; i < array.size(); ++i)
        if (std::optional<QString> refusal = readCurve(array[i], i, set))
            return *refusal;
    return set;
}
