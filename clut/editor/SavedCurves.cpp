#include "clut/editor/SavedCurves.h"

#include "kit/core/Log.h"
#include "kit/core/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qsizetype kFewestCurves = 3;
constexpr qsizetype kFewestPoints = 2;

// Why a saved set is refused.
struct Refusal {
    QString reason;
};

QJsonArray numbers(std::initializer_list<double> values) {
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

// Exactly `count` finite numbers.
std::optional<std::vector<double>> numbersOf(const QJsonValue& value, qsizetype count) {
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != count)
        return std::nullopt;
    std::vector<double> result;
    for (const QJsonValue& entry : array) {
        if (!entry.isDouble() || !std::isfinite(entry.toDouble()))
            return std::nullopt;
        result.push_back(entry.toDouble());
    }
    return result;
}

std::optional<Refusal> readCurve(const QJsonValue& value, qsizetype index, CurveSet& set) {
    const QString which = QStringLiteral("curve %1").arg(index);
    const QJsonArray points = value.toObject().value(QStringLiteral("points")).toArray();
    const QJsonArray colors = value.toObject().value(QStringLiteral("colors")).toArray();
    if (points.size() < kFewestPoints)
        return Refusal{which + QStringLiteral(" has fewer than %1 points").arg(kFewestPoints)};
    if (colors.size() != points.size())
        return Refusal{which + QStringLiteral(" has %1 colours for %2 points").arg(colors.size()).arg(points.size())};
    CurvePoints curve;
    CurveColors curveColors;
    for (qsizetype j = 0; j < points.size(); ++j) {
        const auto xy = numbersOf(points[j], 2);
        const auto rgba = numbersOf(colors[j], 4);
        if (!xy)
            return Refusal{which + QStringLiteral(": point %1 is not two numbers").arg(j)};
        if (!rgba || std::any_of(rgba->begin(), rgba->end(), [](double c) { return c < 0 || c > 1; }))
            return Refusal{which + QStringLiteral(": colour %1 is not four numbers from 0 to 1").arg(j)};
        curve.append(QPointF((*xy)[0], (*xy)[1]));
        const std::vector<double>& c = *rgba;
        curveColors.append(QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3])));
    }
    for (qsizetype j = 0; j < curve.size(); ++j)
        if (CLUTCurves::legalizePoint(curve[j], curve, qint32(j)) != curve[j])
            return Refusal{which + QStringLiteral(": point %1 is out of order, too close to a neighbour or not an "
                                                  "opacity from 0 to 0.999").arg(j)};
    set.curves.append(curve);
    set.pointColors.append(curveColors);
    return std::nullopt;
}

}  // namespace

void SavedCurves::save(const CLUTCurves& curves, kit::UserDefaults& defaults) {
    QJsonArray list;
    for (qsizetype i = 0; i < curves.count(); ++i) {
        QJsonArray points;
        for (const QPointF& p : curves.curves()[i])
            points.append(numbers({p.x(), p.y()}));
        QJsonArray colors;
        for (const QColor& c : curves.pointColors()[i])
            colors.append(numbers({c.redF(), c.greenF(), c.blueF(), c.alphaF()}));
        list.append(QJsonObject{{QStringLiteral("points"), points}, {QStringLiteral("colors"), colors}});
    }
    defaults.setObject(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)), kKey);
    defaults.synchronize();
}

std::optional<CurveSet> SavedCurves::load(const kit::UserDefaults& defaults) {
    const QVariant saved = defaults.objectForKey(kKey);
    if (!saved.isValid())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(saved.toString().toUtf8(), &error);
    std::optional<Refusal> refusal;
    CurveSet set;
    if (error.error != QJsonParseError::NoError)
        refusal = Refusal{QStringLiteral("not JSON (%1)").arg(error.errorString())};
    else if (!document.isArray() || document.array().size() < kFewestCurves)
        refusal = Refusal{QStringLiteral("not a list of at least %1 curves").arg(kFewestCurves)};
    for (qsizetype i = 0; !refusal && i < document.array().size(); ++i)
        refusal = readCurve(document.array()[i], i, set);
    if (refusal) {
        qCWarning(qxClut, "user defaults \"%s\": %s; the editor starts from the preset curves", kKey,
                  qPrintable(refusal->reason));
        return std::nullopt;
    }
    return set;
}
