/*
 * Reads, checks and writes the viewer's JSON curve files. parse checks the document step by step
 * and returns either the filled CurveFile or the first refusal as a sentence. The checks run in
 * order: the format tag, a whole-number version no higher than kVersion, the optional shading,
 * blend and valueUnit, and then the curves through CurveListJson with at least three. read adds
 * the path to that sentence and caps the size before parsing. toJson writes the same keys back,
 * leaving out unset optional ones, and write saves through QSaveFile; curvesForRange turns
 * permille positions into stored values.
 */
#include "clut/CurveFile.h"

#include "clut/CurveListJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// The renderer takes curves from three on.
constexpr qsizetype kFewestCurves = 3;
const QString kStored = QStringLiteral("stored");
const QString kPermilleOfRange = QStringLiteral("permilleOfRange");

}  // namespace

std::variant<CurveFile, QString> CurveFile::parse(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("it is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
    const QJsonObject object = document.object();
    if (!document.isObject() || object.value(QStringLiteral("format")).toString() != kFormat)
        return QStringLiteral("it is not a QX viewer curve file (no \"format\": \"%1\")").arg(kFormat);
    const QJsonValue version = object.value(QStringLiteral("version"));
    // The version must be a JSON number that is whole and at least 1. 1.5 fails because its int
    // conversion differs from it, and a string fails isDouble.
    if (!version.isDouble() || version.toDouble() != double(version.toInt()) || version.toInt() < 1)
        return QStringLiteral("its \"version\" is not a whole number from 1");
    if (version.toInt() > kVersion)
        return QStringLiteral("it was written by a newer viewer (version %1; this one reads version %2)")
            .arg(version.toInt())
            .arg(kVersion);
    CurveFile file;
    file.name = object.value(QStringLiteral("name")).toString();
    const QJsonValue shading = object.value(QStringLiteral("shading"));
    // A missing shading leaves the field unset; any value other than true or false is refused.
    if (shading.isBool())
        file.shading = shading.toBool();
    else if (!shading.isUndefined())
        return QStringLiteral("its \"shading\" is not true or false");
    const QJsonValue blend = object.value(QStringLiteral("blend"));
    if (!blend.isUndefined() && !kBlendModes.contains(blend.toString()))
        return QStringLiteral("its \"blend\" is not one of %1").arg(kBlendModes.join(QStringLiteral(", ")));
    // An absent blend stores an empty string, which toJson then leaves out.
    file.blend = blend.toString();
    const QJsonValue unit = object.value(QStringLiteral("valueUnit"));
    // An absent valueUnit keeps the field's default; when present, only the two named units are
    // accepted.
    if (unit.toString() == kPermilleOfRange)
        file.valueUnit = ValueUnit::PermilleOfRange;
    else if (!unit.isUndefined() && unit.toString() != kStored)
        return QStringLiteral("its \"valueUnit\" is not \"%1\" or \"%2\"").arg(kStored, kPermilleOfRange);
    // The minimum of kFewestCurves goes to CurveListJson::toCurves, and any refusal it gives is
    // prefixed with the key name.
    std::variant<CurveSet, QString> curves = CurveListJson::toCurves(object.value(QStringLiteral("curves")),
                                                                     kFewestCurves);
    if (const QString* refusal = std::get_if<QString>(&curves))
        return QStringLiteral("its \"curves\": %1").arg(*refusal);
    file.curves = std::get<CurveSet>(std::move(curves));
    return file;
}

CurveSet CurveFile::curvesForRange(double low, double high) const {
    if (valueUnit == ValueUnit::Stored)
        return curves;
    // Permille positions map linearly onto low ... high: with low -1000 and high 3000, 500 becomes
    // 1000. Each curve then goes through spreadApart, as moveAndWidenCurves does after rescaling.
    CurveSet placed = curves;
    for (CurvePoints& curve : placed.curves) {
        for (QPointF& p : curve)
            p.setX(low + (high - low) * p.x() / 1000.0);
        curve = CLUTCurves::spreadApart(curve);
    }
    return placed;
}

std::variant<CurveFile, QString> CurveFile::read(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(path, in.errorString());
    // The size is checked before anything is read: a curve file is a few kilobytes.
    if (in.size() > kLargestFile)
        return QStringLiteral("%1 is not a curve file: it holds %2 bytes, more than %3")
            .arg(path)
            .arg(in.size())
            .arg(kLargestFile);
    // Reading at most kLargestFile bytes keeps the cap even if the file grows after the size
    // check.
    std::variant<CurveFile, QString> file = parse(in.read(kLargestFile));
    if (const QString* refusal = std::get_if<QString>(&file))
        return QStringLiteral("%1 is not a curve file: %2").arg(path, *refusal);
    return file;
}

QByteArray CurveFile::toJson() const {
    QJsonObject object{{QStringLiteral("format"), kFormat},
                       {QStringLiteral("version"), kVersion},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("curves"), CurveListJson::fromCurves(curves)}};
    if (shading)
        object.insert(QStringLiteral("shading"), *shading);
    if (!blend.isEmpty())
        object.insert(QStringLiteral("blend"), blend);
    if (valueUnit == ValueUnit::PermilleOfRange)
        object.insert(QStringLiteral("valueUnit"), kPermilleOfRange);
    // The indented output keeps the file readable by hand.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<QString> CurveFile::write(const QString& path) const {
    QSaveFile out(path);
    // QSaveFile replaces the target only on a successful commit, so a failed open, write or commit
    // leaves any existing file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(toJson()) < 0 || !out.commit())
        return QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString());
    return std::nullopt;
}
