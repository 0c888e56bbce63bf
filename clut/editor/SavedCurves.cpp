/*
 * Stores the editor's curves as compact JSON text in the user defaults and reads them back,
 * turning a parse failure or a refusal from CurveListJson into a logged warning and no result.
 */
#include "clut/editor/SavedCurves.h"

#include "clut/CurveListJson.h"
#include "kit/core/Log.h"
#include "kit/core/UserDefaults.h"

#include <QJsonDocument>

namespace {

constexpr qsizetype kFewestCurves = 3;

}  // namespace

void SavedCurves::save(const CLUTCurves& curves, kit::UserDefaults& defaults) {
    const QJsonDocument document(CurveListJson::fromCurves(CurveSet::of(curves)));
    defaults.setObject(QString::fromUtf8(document.toJson(QJsonDocument::Compact)), kKey);
    defaults.synchronize();
}

std::optional<CurveSet> SavedCurves::load(const kit::UserDefaults& defaults) {
    const QVariant saved = defaults.objectForKey(kKey);
    if (!saved.isValid())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(saved.toString().toUtf8(), &error);
    // Holds the parse error's text until parsing succeeds; then toCurves replaces it with the
    // curves or with its own refusal.
    std::variant<CurveSet, QString> curves = QStringLiteral("not JSON (%1)").arg(error.errorString());
    if (error.error == QJsonParseError::NoError)
        curves = CurveListJson::toCurves(document.array(), kFewestCurves);
    if (const QString* refusal = std::get_if<QString>(&curves)) {
        qCWarning(qxClut, "user defaults \"%s\": %s; the editor starts from the preset curves", kKey,
                  qPrintable(*refusal));
        return std::nullopt;
    }
    return std::get<CurveSet>(std::move(curves));
}
