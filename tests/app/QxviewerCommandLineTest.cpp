// The real program, run as a user runs it from a shell.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xxhash.h>

namespace {

struct Outcome {
    int status;
    QString out, err;
};

Outcome qxviewer(const QStringList& arguments, bool display = true) {
    QProcess p;
    if (!display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(environment);
    }
    p.start(QStringLiteral(QXVIEWER), arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace

TEST(QxviewerCommandLineTest, HelpVersionAndMistakes) {
    const Outcome help = qxviewer({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("--snapshot2d")) << help.out.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: qxviewer [options] [PATH]\n")) << help.out.toStdString();
    EXPECT_FALSE(help.out.contains("<executable_name>")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("snapshots only")) << help.out.toStdString();
    const Outcome version = qxviewer({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("qxviewer ")) << version.out.toStdString();
    for (const QStringList& wrong : {QStringList{"--no-such-option"}, QStringList{"--snapshot2d", "x.png", "--size", "0x5"},
                                     QStringList{"--snapshot2d", "x.png", "--size", "wide"},
                                     QStringList{"--size", "640x480"}}) {
        const Outcome r = qxviewer(wrong);
        EXPECT_EQ(r.status, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("qxviewer: ")) << r.err.toStdString();
    }
}

TEST(QxviewerCommandLineTest, SnapshotShowsSliceZeroOfThePhantom) {
    QTemporaryDir dir;
    const QString png = dir.filePath("first.png");
    const Outcome r = qxviewer({"--snapshot2d", png, "--size", "640x480"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(640, 480));
    // Letterboxed square slice: black margins, air black in the slice's corner, the skull
    // white at window 50/350 and brain grey in the middle.
    EXPECT_EQ(qGray(image.pixel(10, 240)), 0);
    EXPECT_EQ(qGray(image.pixel(90, 10)), 0);
    int white = 0, grey = 0;
    for (int x = 80; x < 560; ++x) {
        const int g = qGray(image.pixel(x, 240));
        white += g == 255;
        grey += g > 80 && g < 180;
    }
    EXPECT_GT(white, 8);
    EXPECT_GT(grey, 100);

    const Outcome unwritable = qxviewer({"--snapshot2d", dir.filePath("missing/dir/x.png")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.contains("cannot write")) << unwritable.err.toStdString();
}

namespace {

QString hashText(const QByteArray& bytes) {
    return QString::number(XXH64(bytes.constData(), static_cast<std::size_t>(bytes.size()), 0), 16)
        .rightJustified(16, QLatin1Char('0'));
}

// Slices first ... first + count - 1 of the sample phantom, as the build wrote it.
QByteArray sampleSlices(int first, int count) {
    QFile file(QStringLiteral(QX_SAMPLE_VOLUME));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 slice = 512 * 512 * 2;
    file.seek(first * slice);
    return file.read(count * slice);
}

}  // namespace

// The DICOM series that make_ct_series writes from the phantom (stored as HU + 1024 with a
// rescale back) must load, through the parallel path, to the phantom's very voxels.
TEST(QxviewerCommandLineTest, InfoLoadsASeriesToTheVoxelWithoutADisplay) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("series/nested"));
    QProcess writer;
    writer.start(QStringLiteral(MAKE_CT_SERIES), {dir.filePath("series/nested"), "20", "100"});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    const Outcome r = qxviewer({"--info", dir.filePath("series")}, false);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const char* line : {"width: 512\n", "height: 512\n", "depth: 20\n", "spacing: 0.5898 0.5898 0.5\n",
                             "window width: 350\n", "window level: 50\n", "photometric: 2\n",
                             "patient name: Phantom^Head\n"})
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(line))) << line << " not in:\n" << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("xxh64: " + hashText(sampleSlices(100, 20)))) << r.out.toStdString();
}

TEST(QxviewerCommandLineTest, InfoOfAnAttachedNRRDAndOfWhatCannotBeOpened) {
    QTemporaryDir dir;
    QByteArray voxels;
    for (std::int16_t v = -6; v < 6; ++v)
        voxels.append(reinterpret_cast<const char*>(&v), 2);
    QFile nrrd(dir.filePath("vol.nrrd"));
    ASSERT_TRUE(nrrd.open(QIODevice::WriteOnly));
    nrrd.write("NRRD0004\ntype: int16\ndimension: 3\nsizes: 2 3 2\n"
               "space directions: (0,0.5,0) (0.5,0,0) (0,0,-3)\nencoding: raw\nendian: little\n\n" + voxels);
    nrrd.close();
    const Outcome r = qxviewer({"--info", nrrd.fileName()}, false);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("depth: 2\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("spacing: 0.5 0.5 3\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("window level: 738\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("xxh64: " + hashText(voxels))) << r.out.toStdString();

    QDir().mkpath(dir.filePath("empty"));
    QFile zip(dir.filePath("vol.zip"));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.close();
    const struct {
        QString path;
        const char* said;
    } refusals[] = {
        {dir.filePath("empty"), "No .dcm file in this folder"},
        {dir.filePath("vol.zip"), "It is a .zip file"},
        {dir.filePath("missing.dcm"), "No such file or folder"},
        {QStringLiteral("/nonexistent"), "No such file or folder"},
    };
    for (const auto& c : refusals) {
        const Outcome refused = qxviewer({"--info", c.path}, false);
        EXPECT_EQ(refused.status, 1) << c.said;
        EXPECT_TRUE(refused.err.contains(c.said)) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    }
}

// `qxviewer PATH` opens PATH in the window at start: a volume of bright voxels fills the
// slice with white where the phantom's first slice is mostly dark.
TEST(QxviewerCommandLineTest, APathOnTheCommandLineIsOpenedAtStart) {
    QTemporaryDir dir;
    QByteArray voxels;
    const std::int16_t bright = 3000;
    for (int i = 0; i < 8 * 8 * 2; ++i)
        voxels.append(reinterpret_cast<const char*>(&bright), 2);
    QFile nrrd(dir.filePath("bright.nrrd"));
    ASSERT_TRUE(nrrd.open(QIODevice::WriteOnly));
    nrrd.write("NRRD0004\ntype: short\ndimension: 3\nsizes: 8 8 2\nencoding: raw\n\n" + voxels);
    nrrd.close();
    const QString png = dir.filePath("window.png");
    const Outcome r = qxviewer({"--snapshot-window", png, "--size", "640x480", nrrd.fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    int white = 0;
    for (int x = 0; x < image.width(); ++x)
        white += qGray(image.pixel(x, image.height() / 2)) == 255;
    EXPECT_GT(white, image.width() / 3) << "the imported volume is not what the window shows";
}
