/*
 * Tests the DICOM JSON reader. datasets() turns a query body into an array of dataset objects or
 * refuses it with a problem text, and text() and count() read one attribute of a dataset by its
 * tag. The answer below mixes the forms servers use, so that one dataset exercises numbers,
 * strings, person names, several values and absent values.
 */
#include "network/DicomJson.h"

#include <gtest/gtest.h>

namespace {

// A QIDO-RS answer as servers write it: Orthanc gives counts as numbers, others as strings;
// a name is an object with its alphabetic form; an attribute may be absent or have no value.
const QByteArray kAnswer = R"([{
  "0020000D": {"vr": "UI", "Value": ["1.2.3"]},
  "00100010": {"vr": "PN", "Value": [{"Alphabetic": "Doe^Jane", "Ideographic": "X"}]},
  "00080061": {"vr": "CS", "Value": ["CT", "MR"]},
  "00201206": {"vr": "IS", "Value": [3]},
  "00201208": {"vr": "IS", "Value": ["361"]},
  "00201209": {"vr": "IS", "Value": [-2]},
  "00081030": {"vr": "LO"},
  "00080050": {"vr": "SH", "Value": []}
}])";

TEST(DicomJsonTest, ValuesAreReadAsServersWriteThem) {
    QString problem;
    const std::optional<QJsonArray> datasets = dicomjson::datasets(kAnswer, &problem);
    ASSERT_TRUE(datasets) << problem.toStdString();
    ASSERT_EQ(datasets->size(), 1);
    const QJsonObject dataset = datasets->first().toObject();
    const struct {
        const char* tag;
        const char* text;
        int count;
    } cases[] = {
        {"0020000D", "1.2.3", -1},     {"00100010", "Doe^Jane", -1}, {"00080061", "CT\\MR", -1},
        {"00201206", "3", 3},          {"00201208", "361", 361},     {"00201209", "-2", -1},
        {"00081030", "", -1},          {"00080050", "", -1},         {"00100020", "", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dicomjson::text(dataset, c.tag), QLatin1String(c.text)) << c.tag;
        EXPECT_EQ(dicomjson::count(dataset, c.tag), c.count) << c.tag;
    }
}

// An empty body, whitespace and an empty array are accepted as no datasets. A cut-off JSON text or
// an HTML page is malformed JSON, a lone object is not an array, and an array of numbers is not
// all datasets.
TEST(DicomJsonTest, AnswersThatAreNotDatasetsAreRefused) {
    const struct {
        const char* body;
        const char* problem;  // nullptr: accepted, with no dataset
    } cases[] = {
        {"", nullptr},
        {"  \n", nullptr},
        {"[]", nullptr},
        {"[{\"0020000D\": ", "malformed JSON"},
        {"<html>Bad gateway</html>", "malformed JSON"},
        {"{\"0020000D\": {}}", "not an array"},
        {"[1, 2]", "not all datasets"},
    };
    for (const auto& c : cases) {
        QString problem;
        const std::optional<QJsonArray> datasets = dicomjson::datasets(c.body, &problem);
        // An accepted body must give a present but empty array, not a missing one.
        if (!c.problem) {
            ASSERT_TRUE(datasets) << c.body;
            EXPECT_TRUE(datasets->isEmpty()) << c.body;
            continue;
        }
        EXPECT_FALSE(datasets) << c.body;
        EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << c.body << ": " << problem.toStdString();
    }
}

}  // namespace
