/*
 * Checks that a bundle turns a name and extension into a file path by searching its directories in
 * the order given. A name that is not found, that has the wrong extension, or that names a
 * directory gives an empty string. The main bundle finds the sample volume at the path the build
 * defines.
 */
#include "kit/core/Bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}  // namespace

TEST(BundleTest, LooksBesideTheExecutableFirstThenTheInstallPrefix) {
    QTemporaryDir beside, prefix;
    touch(prefix.filePath("volume.raw"));
    touch(prefix.filePath("only-installed.raw"));
    touch(beside.filePath("volume.raw"));
    // volume.raw exists in both directories, so the earlier one, beside, wins; only-installed.raw
    // exists only under prefix and is found there.
    const kit::Bundle bundle({beside.path(), prefix.path()});
    EXPECT_EQ(bundle.urlForResource("volume", "raw"), beside.filePath("volume.raw"));
    EXPECT_EQ(bundle.urlForResource("only-installed", "raw"), prefix.filePath("only-installed.raw"));
    EXPECT_TRUE(bundle.urlForResource("missing", "raw").isEmpty());
    EXPECT_TRUE(bundle.urlForResource("volume", "png").isEmpty());
    QDir(beside.path()).mkdir("folder.raw");
    EXPECT_TRUE(bundle.urlForResource("folder", "raw").isEmpty()) << "a directory is not a resource";
}

TEST(BundleTest, MainBundleFindsTheSampleVolumeBesideTheTests) {
    EXPECT_EQ(kit::Bundle::mainBundle().urlForResource("512x512x361-16S", "raw"), QString(QX_SAMPLE_VOLUME));
}
