// The picture of one slice: through the file's window or the slice's own range, MONOCHROME1
// inverted, shaped as the pixel spacing says.
#include "loading/dicom/QXDicomFile.h"
#include "viewer2d/SliceThumbnail.h"

#include "../loading/SeriesFixture.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

TEST(SliceThumbnailTest, GreyComesFromTheWindowOrTheRangeOfTheSlice) {
    // Instance 2 of 4 x 3 reads 200 ... 211, 0.5 mm square pixels unless changed.
    const struct Case {
        const char* what;
        QStringList changes;  // dcmodify's
        QSize size;
        int first, last;  // grey of the first and the last voxel
    } cases[] = {
        {"the file's window", {"-i", "(0028,1050)=200", "-i", "(0028,1051)=400"}, {64, 48}, 128, 135},
        {"the first of the file's windows", {"-i", "(0028,1050)=300\\0", "-i", "(0028,1051)=200\\10"}, {64, 48}, 0, 14},
        {"no window: the slice's range", {}, {64, 48}, 0, 255},
        {"MONOCHROME1 inverted", {"-m", "(0028,0004)=MONOCHROME1"}, {64, 48}, 255, 0},
        {"rows twice as far apart as columns", {"-m", "(0028,0030)=1\\0.5"}, {64, 96}, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("slice.dcm"));
        series::Slice s;
        s.instance = 2;
        ASSERT_TRUE(series::write(path, s));
        if (!c.changes.isEmpty()) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("dcmodify"), QStringList{"-nb"} + c.changes + QStringList{path}), 0);
        }
        const auto slice = QXDicomFile::initWithDCMFile3(path);
        ASSERT_TRUE(slice);
        const QImage fitted = sliceThumbnail(*slice, std::max(c.size.width(), c.size.height()));
        ASSERT_EQ(fitted.size(), c.size);
        EXPECT_NEAR(qGray(fitted.pixel(1, 1)), c.first, 3);
        EXPECT_NEAR(qGray(fitted.pixel(fitted.width() - 2, fitted.height() - 2)), c.last, 3);
    }
}
