#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Reading the DICOM JSON model that QIDO-RS answers in: an array of datasets, each an object
// keyed by tag ("0020000D") whose "Value" is an array.
namespace dicomjson {

// The datasets of an answer; an empty body is no dataset. Nothing, with *problem set, when
// the body is not JSON or not an array of objects.
std::optional<QJsonArray> datasets(const QByteArray& body, QString* problem);
// An attribute's values as text, several joined by backslashes as DICOM writes them
// ("CT\MR"): a person name by its alphabetic form, a number as written. Empty when absent.
QString text(const QJsonObject& dataset, const char* tag);
// A count (IS, US), or -1 when absent or not a count.
int count(const QJsonObject& dataset, const char* tag);

}  // namespace dicomjson
