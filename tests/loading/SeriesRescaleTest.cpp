// Slices of one series that each carry their own RescaleSlope and RescaleIntercept, as PET and
// some MR scanners write them: every slice must give its own true values, not the first's.
#include "loading/VolumeLoader.h"

#include "../support/PydicomFiles.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The stored samples of pydicom's CT_small.dcm (signed 16-bit), read by the toolkit itself.
std::vector<std::int16_t> storedSamples(const QString& file) {
    DcmFileFormat format;
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (format.loadFile(file.toUtf8().constData()).bad() ||
        format.getDataset()->findAndGetUint16Array(DCM_PixelData, words, &count).bad())
        return {};
    std::vector<std::int16_t> samples(count);
    std::memcpy(samples.data(), words, count * sizeof(Uint16));
    return samples;
}

}  // namespace

TEST(SeriesRescaleTest, EverySliceGivesTheTrueValuesOfItsOwnRescale) {
    const QString source = pydicomFile("CT_small.dcm");
    const std::vector<std::int16_t> stored = storedSamples(source);
    ASSERT_EQ(stored.size(), 128u * 128u);

    // Written in an order that is neither the positions' nor the rescales'.
    const struct {
        const char* name;
        int instance;
        double z;
        double slope, intercept;
    } slices[] = {
        {"b", 3, -73.7, 3, 100},
        {"c", 1, -75.7, 1, -1024},
        {"a", 2, -74.7, 2, -3000},
    };
    QTemporaryDir dir;
    for (const auto& s : slices) {
        const QString file = dir.filePath(QString::fromLatin1(s.name) + QStringLiteral(".dcm"));
        ASSERT_TRUE(QFile::copy(source, file));
        // DCMTK's own tool writes the changes, as an archive's export would carry them.
        ASSERT_EQ(QProcess::execute(QStringLiteral("dcmodify"),
                                    {QStringLiteral("-nb"), QStringLiteral("-m"),
                                     QStringLiteral("(0020,0013)=%1").arg(s.instance), QStringLiteral("-m"),
                                     QStringLiteral("(0020,0032)=-158.135803\\-179.035797\\%1").arg(s.z), QStringLiteral("-m"),
                                     QStringLiteral("(0028,1053)=%1").arg(s.slope), QStringLiteral("-m"),
                                     QStringLiteral("(0028,1052)=%1").arg(s.intercept), file}),
                  0);
    }

    const VolumeLoad loaded = loadVolume(dir.path());
    ASSERT_FALSE(loaded.refused()) << loaded.refusal.informativeText.toStdString();
    ASSERT_EQ(loaded.volume->depth(), 3u);
    ASSERT_TRUE(loaded.volume->hasVolume());
    const auto* voxels = reinterpret_cast<const std::int16_t*>(loaded.volume->data()->constData());
    // Stacked by position: instance 1 (z -75.7), 2, 3.
    const double rescales[3][2] = {{1, -1024}, {2, -3000}, {3, 100}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        int wrong = 0;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const double truth = stored[i] * rescales[k][0] + rescales[k][1];
            wrong += voxels[k * stored.size() + i] != static_cast<std::int16_t>(std::clamp(truth, -32768.0, 32767.0));
        }
        EXPECT_EQ(wrong, 0);
    }
}
