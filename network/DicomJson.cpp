/*
 * Parses QIDO-RS answers: datasets checks that a body is an array of objects, and text and count
 * read one attribute of such an object through its "Value" array.
 */
#include "network/DicomJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

namespace dicomjson {

std::optional<QJsonArray> datasets(const QByteArray& body, QString* problem) {
    // A body of only whitespace counts as empty and gives no datasets rather than a parse error.
    if (body.trimmed().isEmpty())
        return QJsonArray();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("malformed JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    if (!document.isArray()) {
        *problem = QStringLiteral("JSON that is not an array of datasets");
        return std::nullopt;
    }
    const QJsonArray array = document.array();
    // A single item that is not an object refuses the whole answer.
    for (const QJsonValue& dataset : array)
        if (!dataset.isObject()) {
            *problem = QStringLiteral("a JSON array whose items are not all datasets");
            return std::nullopt;
        }
    return array;
}

QString text(const QJsonObject& dataset, const char* tag) {
    QStringList values;
    for (const QJsonValue& value : dataset.value(QLatin1String(tag)).toObject().value(QLatin1String("Value")).toArray()) {
        if (value.isString())
            values << value.toString();
        else if (value.isDouble())
            values << QString::number(value.toDouble(), 'g', 17);
        else if (value.isObject())
            values << value.toObject().value(QLatin1String("Alphabetic")).toString();
        else
            values << QString();
    }
    // An item of any other kind, such as null, leaves an empty value, so ["CT", null] reads "CT\".
    // An absent tag has no Value and gives an empty text.
    return values.join(QLatin1Char('\\')).trimmed();
}

int count(const QJsonObject& dataset, const char* tag) {
    bool ok = false;
    const int n = text(dataset, tag).toInt(&ok);
    // Only one non-negative integer passes: "12" gives 12, while "", "-3" and "3\4" give -1.
    return ok && n >= 0 ? n : -1;
}

}  // namespace dicomjson
