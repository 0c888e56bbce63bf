// Curve files, the presets' and the user's: written and read back exactly, refused with the
// file's name and the reason when they are not sound, and placed on a volume's range when
// their values are thousandths of it.
#include "clut/CurveFile.h"

#include "ChannelColours.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills every field of the file: three single-colour channels, a fourth curve that drives opacity,
// shading and a blend. Fractional and negative x's such as 50.25 and -1000.125, and a colour with
// fractional components, make the round trip check more than whole numbers.
CurveFile threeCurvesAndOpacity() {
    CurveFile file;
    file.name = QStringLiteral("Mine");
    file.curves.curves = {{{50, 0.5}, {300, 0.9}},
                          {{50.25, 0.41}, {214, 0.748}, {390, 0.58}},
                          {{-1000.125, 0}, {85, 0.999}},
                          {{100, 0}, {200, 0.3}, {900, 0.3}, {1000, 0}}};
    file.curves.pointColors = {CurveColors(2, kRed), CurveColors(3, kGreen), CurveColors(2, kBlue),
                               CurveColors(4, QColor::fromRgbF(0.25f, 0.5f, 0.75f, 1))};
    file.curves.drivesOpacity = {false, false, false, true};
    file.shading = true;
    file.blend = QStringLiteral("mip");
    return file;
}

}  // namespace

TEST(CurveFileTest, AWrittenFileReadsBackExactly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mine.json");
    const CurveFile written = threeCurvesAndOpacity();
    // write's result tests false when the file was written.
    ASSERT_FALSE(written.write(path));
    const std::variant<CurveFile, QString> read = CurveFile::read(path);
    // read gives either the file or a message; on failure the message is printed.
    ASSERT_TRUE(std::holds_alternative<CurveFile>(read)) << std::get<QString>(read).toStdString();
    const CurveFile& file = std::get<CurveFile>(read);
    EXPECT_EQ(file.name, "Mine");
    EXPECT_EQ(file.curves.curves, written.curves.curves);
    EXPECT_EQ(file.curves.pointColors, written.curves.pointColors);
    EXPECT_EQ(file.curves.drivesOpacity, written.curves.drivesOpacity);
    EXPECT_EQ(file.shading, true);
    EXPECT_EQ(file.blend, "mip");
    // The unit was not set, so the file reads back in stored values.
    EXPECT_EQ(file.valueUnit, CurveFile::ValueUnit::Stored);
    // With stored values, curvesForRange hands the curves back unchanged whatever the range.
    EXPECT_EQ(file.curvesForRange(-1000, 3000).curves, written.curves.curves) << "stored values stay";

    // Without shading and blend the file leaves the view's own.
    CurveFile bare = written;
    // Clearing both optional fields makes the reread file report unset shading and an empty blend.
    bare.shading.reset();
    bare.blend.clear();
    ASSERT_FALSE(bare.write(path));
    const CurveFile reread = std::get<CurveFile>(CurveFile::read(path));
    EXPECT_FALSE(reread.shading);
    EXPECT_TRUE(reread.blend.isEmpty());
}

TEST(CurveFileTest, ThousandthsOfTheRangeArePlacedOnTheVolumesValues) {
    CurveFile file = threeCurvesAndOpacity();
    file.valueUnit = CurveFile::ValueUnit::PermilleOfRange;
    file.curves.curves = {{{0, 0.1}, {500, 0.5}, {1000, 0.9}}};
    file.curves.pointColors = {CurveColors(3, kRed)};
    file.curves.drivesOpacity = {true};
    // In thousandths, x maps to min + x / 1000 * (max - min). With 0 to 4000, 500 becomes 2000 and
    // 1000 becomes 4000. For 100 to 110 the same formula would put the points 5 apart, so they are
    // spread 10 apart instead: 100, 110, 120.
    const CurveSet wide = file.curvesForRange(0, 4000);
    EXPECT_EQ(wide.curves.first(), (CurvePoints{{0, 0.1}, {2000, 0.5}, {4000, 0.9}}));
    EXPECT_EQ(wide.drivesOpacity, QList<bool>{true});
    // A range too narrow for the points' spacing spreads them 10 values apart.
    EXPECT_EQ(file.curvesForRange(100, 110).curves.first(), (CurvePoints{{100, 0.1}, {110, 0.5}, {120, 0.9}}));
}

// Each case spoils one part of a file that is otherwise sound. The message must name the path with
// " is not a curve file: " and include the case's reason.
TEST(CurveFileTest, UnsoundFilesAreRefusedWithTheFileAndTheReason) {
    const QByteArray curves = R"([{"points": [[0, 0.1], [20, 0.5]], "colors": [[1, 0, 0, 1], [1, 0, 0, 1]]},
        {"points": [[0, 0.1], [20, 0.5]], "colors": [[0, 1, 0, 1], [0, 1, 0, 1]]},
        {"points": [[0, 0.1], [20, 0.5]], "colors": [[0, 0, 1, 1], [0, 0, 1, 1]], "opacity": true}])";
    // Wraps the given top-level fields and the same three curves into one JSON object.
    const auto file = [&curves](const QByteArray& fields) {
        return "{" + fields + ", \"curves\": " + curves + "}";
    };
    const QByteArray sound = file(R"("format": "qxviewer-curves", "version": 1)");
    struct Case {
        const char* what;
        QByteArray text;
        const char* reason;  // a part of the message
    };
    // The version must be a whole number of at least 1, and a value above the supported one is
    // reported as needing a newer viewer. Curves and points are counted from zero in messages. The
    // third curve's numeric opacity is reported as "curve 2", and the swapped points of the second
    // curve as "curve 1: point 0".
    const Case cases[] = {
        {"not JSON", "{\"format\": ", "not JSON"},
        {"a list", "[]", "not a QX viewer curve file"},
        {"another format", file(R"("format": "other", "version": 1)"), "not a QX viewer curve file"},
        {"no version", file(R"("format": "qxviewer-curves")"), "\"version\""},
        {"version 0", file(R"("format": "qxviewer-curves", "version": 0)"), "\"version\""},
        {"version 1.5", file(R"("format": "qxviewer-curves", "version": 1.5)"), "\"version\""},
        {"a newer version", file(R"("format": "qxviewer-curves", "version": 2)"), "newer viewer (version 2"},
        {"shading as text", file(R"("format": "qxviewer-curves", "version": 1, "shading": "on")"), "\"shading\""},
        {"an unknown blend", file(R"("format": "qxviewer-curves", "version": 1, "blend": "max")"), "\"blend\""},
        {"an unknown unit", file(R"("format": "qxviewer-curves", "version": 1, "valueUnit": "HU")"),
         "\"valueUnit\""},
        {"two curves", R"({"format": "qxviewer-curves", "version": 1, "curves": [{"points": [[0, 0.1], [20, 0.5]],
          "colors": [[1, 0, 0, 1], [1, 0, 0, 1]]}, {"points": [[0, 0.1], [20, 0.5]],
          "colors": [[1, 0, 0, 1], [1, 0, 0, 1]]}]})",
         "at least 3 curves"},
        {"opacity as a number", QByteArray(sound).replace("\"opacity\": true", "\"opacity\": 1"), "curve 2"},
        {"points out of order", QByteArray(sound).replace("[[0, 0.1], [20, 0.5]], \"colors\": [[0, 1",
                                                          "[[20, 0.1], [0, 0.5]], \"colors\": [[0, 1"),
         "curve 1: point 0"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("curves.json");
    // Every case overwrites the same path, so each read sees only that case's text.
    const auto writeAndRead = [&path](const QByteArray& text) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        return CurveFile::read(path);
    };
    // Proving the base file sound first means each refusal below comes from that case's own
    // change.
    ASSERT_TRUE(std::holds_alternative<CurveFile>(writeAndRead(sound))) << "the sound file that the cases spoil";
    for (const Case& c : cases) {
        const std::variant<CurveFile, QString> read = writeAndRead(c.text);
        ASSERT_TRUE(std::holds_alternative<QString>(read)) << c.what;
        const QString message = std::get<QString>(read);
        EXPECT_TRUE(message.startsWith(path + " is not a curve file: ")) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << c.what << ": " << message.toStdString();
    }

    // A file far larger than any curve file is refused before it is read.
    const std::variant<CurveFile, QString> huge = writeAndRead(sound + QByteArray(CurveFile::kLargestFile, ' '));
    ASSERT_TRUE(std::holds_alternative<QString>(huge));
    EXPECT_TRUE(std::get<QString>(huge).contains("more than")) << std::get<QString>(huge).toStdString();
    // A missing file gets a "cannot be read" message after its path, not the "is not a curve file"
    // one.
    const std::variant<CurveFile, QString> missing = CurveFile::read(dir.filePath("missing.json"));
    ASSERT_TRUE(std::holds_alternative<QString>(missing));
    EXPECT_TRUE(std::get<QString>(missing).startsWith(dir.filePath("missing.json") + " cannot be read"));
}
