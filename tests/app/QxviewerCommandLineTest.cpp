// The real program, run as a user runs it from a shell.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "../loading/DicomFixture.h"
#include "../loading/SeriesFixture.h"
#include "../support/Deflated.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <algorithm>
#include <cmath>

#include <sys/resource.h>

namespace {

// The pixels of an image for which `test` holds.
template <class Test>
int countPixels(const QImage& image, Test test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool tinted(QRgb p) { return qRed(p) != qGreen(p) || qGreen(p) != qBlue(p); }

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
                                     QStringList{"--size", "640x480"},
                                     QStringList{"--snapshot2d", "x.png", "--plane", "oblique"},
                                     QStringList{"--snapshot2d", "x.png", "--slice", "-1"},
                                     QStringList{"--snapshot2d", "x.png", "--slab", "thick"},
                                     QStringList{"--snapshot2d", "x.png", "--slab", "-2"},
                                     QStringList{"--snapshot2d", "x.png", "--slab-mode", "max"},
                                     QStringList{"--snapshot2d", "x.png", "--slab", "5", "--slab-mode", "median"},
                                     QStringList{"--snapshot2d", "x.png", "--window", "40"},
                                     QStringList{"--snapshot2d", "x.png", "--window", "40/0"},
                                     QStringList{"--snapshot3d", "x.png", "--plane", "axial"}}) {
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

// The system gives arguments as bytes: a folder whose name is not UTF-8 must lead back to itself.
TEST(QxviewerCommandLineTest, InfoOpensAFolderWhoseNameIsNotUtf8) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("series"));
    QProcess writer;
    writer.start(QStringLiteral(MAKE_CT_SERIES), {dir.filePath("series"), "3", "100"});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("series")).constData(),
                       (QFile::encodeName(dir.path()) + "/sch\xe4" "del").constData()), 0);

    // The shell passes the name's bytes as they are, which QProcess cannot.
    QProcess p;
    p.start(QStringLiteral("sh"), {"-c", "exec \"$0\" --info \"$1/$(printf 'sch\\344del')\"", QStringLiteral(QXVIEWER),
                                   dir.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().contains("depth: 3\n"));
}

// A folder of two series: --info lists both, opens the larger, or the one --series names by
// number or UID; a series the files do not hold is refused by name.
TEST(QxviewerCommandLineTest, InfoListsEverySeriesAndOpensTheOneAskedFor) {
    QTemporaryDir dir;
    series::Slice small;
    small.seriesUID = "1.2.826.0.1.3680043.10.1143.9.7";
    small.seriesNumber = "7";
    small.width = 6;
    series::Slice large;
    large.seriesNumber = "3";
    ASSERT_TRUE(series::writeSeries(dir.filePath("two/a"), 2, small));
    ASSERT_TRUE(series::writeSeries(dir.filePath("two/b"), 4, large));

    const struct {
        std::vector<QString> arguments;
        const char* opened;  // the line marked opened
        const char* depth;
    } cases[] = {
        {{}, "number 3, \"Fixture 1\", CT, 4 slices of 4 x 3, 0.5 x 0.5 mm (opened)", "depth: 4\n"},
        {{"--series", "7"}, "number 7, \"Fixture 7\", CT, 2 slices of 6 x 3, 0.5 x 0.5 mm (opened)", "depth: 2\n"},
        {{"--series", "1.2.826.0.1.3680043.10.1143.9.7"}, "2 slices of 6 x 3, 0.5 x 0.5 mm (opened)", "depth: 2\n"},
    };
    for (const auto& c : cases) {
        QStringList arguments{"--info", dir.filePath("two")};
        for (const QString& a : c.arguments)
            arguments << a;
        const Outcome r = qxviewer(arguments, false);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.count("series: "), 2) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.opened))) << c.opened << " not in:\n" << r.out.toStdString();
        EXPECT_EQ(r.out.count("(opened)"), 1);
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.depth))) << r.out.toStdString();
    }

    const Outcome unknown = qxviewer({"--info", dir.filePath("two"), "--series", "12"}, false);
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains("No series 12 in these files")) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.err.contains("1.2.826.0.1.3680043.10.1143.9.7 (number 7)")) << unknown.err.toStdString();
    const Outcome withoutPath = qxviewer({"--info", "--series", "3"}, false);
    EXPECT_EQ(withoutPath.status, 2);

    // A window drawn into a file has nobody to answer the series picker: it opens the largest.
    const QString png = dir.filePath("window.png");
    const Outcome window = qxviewer({"--snapshot-window", png, "--size", "320x240", dir.filePath("two")});
    EXPECT_EQ(window.status, 0) << window.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
}

// What is odd about the slices is printed as warnings, apart from the files left out: here a
// slice missing from five 2 mm apart.
TEST(QxviewerCommandLineTest, InfoPrintsTheWarningsOfTheSlices) {
    QTemporaryDir dir;
    ASSERT_TRUE(series::writeSeries(dir.filePath("gap"), 5));
    ASSERT_TRUE(QFile::remove(dir.filePath("gap/slice3.dcm")));
    const Outcome r = qxviewer({"--info", dir.filePath("gap")}, false);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Warning: Slices are missing: the positions jump by 4 mm")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Some files were not opened")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("depth: 4\n")) << r.out.toStdString();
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
        {dir.filePath("empty"), "No DICOM file in this folder"},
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

// Files that are no DICOM are refused before they are parsed: a file of zeros, 2 GB but sparse,
// was parsed as endless empty elements.
TEST(QxviewerCommandLineTest, InfoRefusesAFileOfZerosAtOnce) {
    QTemporaryDir dir;
    QFile zeros(dir.filePath("zeros.dcm"));
    ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
    ASSERT_TRUE(zeros.resize(qint64(2) << 30));
    zeros.close();
    const Outcome r = qxviewer({"--info", zeros.fileName()}, false);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("zeros.dcm (not a readable DICOM image)")) << r.err.toStdString();
}

// What memory cannot hold is refused like any other volume that cannot be shown, with the
// reason: tried with the address space limited to 1 GB, which a sanitizer's shadow memory
// would not fit in.
TEST(QxviewerCommandLineTest, InfoRefusesWhatMemoryCannotHold) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#endif
    QTemporaryDir dir;
    // One 16-bit slice of 46340 x 23170 pixels, 2.1 GB of pixel data in a sparse file.
    DcmFileFormat dicom;
    DcmDataset& dataset = *dicom.getDataset();
    for (const auto& [tag, value] : fixture::image(46340, 23170))
        ASSERT_TRUE(dataset.putAndInsertString(tag, value->c_str()).good());
    ASSERT_TRUE(dataset.putAndInsertUint16Array(DCM_PixelData, std::vector<Uint16>(2).data(), 2).good());
    const QString big = dir.filePath("big.dcm");
    ASSERT_TRUE(dicom.saveFile(big.toUtf8().constData(), EXS_LittleEndianExplicit).good());
    {
        // The pixel data's length field, the last four bytes before the two words, says 2.1 GB.
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const quint32 bytes = 46340u * 23170u * 2u;
        ASSERT_TRUE(file.seek(file.size() - 8));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(&bytes), 4), 4);
        ASSERT_TRUE(file.resize(file.size() - 4 + bytes));
    }
    // A gzip NRRD that inflates to 2 GB: one member of 64 MB of zeros, joined 32 times.
    const QByteArray member = deflated(QByteArray(64 << 20, '\0'), 9);
    ASSERT_FALSE(member.isEmpty());
    QFile data(dir.filePath("vol.raw.gz"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    for (int k = 0; k < 32; ++k)
        data.write(member);
    data.close();
    QFile header(dir.filePath("vol.nhdr"));
    ASSERT_TRUE(header.open(QIODevice::WriteOnly));
    header.write("NRRD0004\ntype: short\nsizes: 32768 32768 1\nencoding: gzip\ndata file: vol.raw.gz\n");
    header.close();

    const struct {
        QString path;
        const char* said;
    } cases[] = {
        {big, "big.dcm (its 46340 x 23170 pixels of 16 bits need 2147395600 bytes, more than could be allocated)"},
        {header.fileName(), "vol.raw.gz: the 2147483648 bytes of its voxels could not be allocated"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.setChildProcessModifier([] {
            const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
            setrlimit(RLIMIT_AS, &limit);
        });
        p.start(QStringLiteral(QXVIEWER), {"--info", c.path});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.said;
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.said))) << err.toStdString();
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

// `--snapshot2d` of a PATH: the volume given, not the sample; a plane's slice with its slab
// and window, at its physical aspect, turned by the file's orientation; a slice outside the
// plane refused by name.
TEST(QxviewerCommandLineTest, Snapshot2DOfAPathAndOfAPlane) {
    QTemporaryDir dir;
    // 8 x 6 x 4 voxels, 1 x 1 x 2 mm, all 0 but 2000 at (5, 1, 0) and 1000 at (2, 3, 1) and
    // (2, 4, 1); the file says its axes are the patient's (LPS).
    std::vector<std::int16_t> voxels(8 * 6 * 4, 0);
    voxels[(0 * 6 + 1) * 8 + 5] = 2000;
    voxels[(1 * 6 + 3) * 8 + 2] = 1000;
    voxels[(1 * 6 + 4) * 8 + 2] = 1000;
    QFile nrrd(dir.filePath("marks.nrrd"));
    ASSERT_TRUE(nrrd.open(QIODevice::WriteOnly));
    nrrd.write("NRRD0004\ntype: short\ndimension: 3\nsizes: 8 6 4\nspace: left-posterior-superior\n"
               "space directions: (1,0,0) (0,1,0) (0,0,2)\nencoding: raw\n\n");
    nrrd.write(reinterpret_cast<const char*>(voxels.data()), static_cast<qint64>(voxels.size() * 2));
    nrrd.close();

    // The 2D view's first frame of the file: slice 0, 8 x 6 mm fitted into 320 x 240 at 30
    // points a millimetre from (40, 30), through the import's window.
    const QString first = dir.filePath("first.png");
    Outcome r = qxviewer({"--snapshot2d", first, "--size", "320x240", nrrd.fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QImage image(first);
    ASSERT_EQ(image.size(), QSize(320, 240));
    EXPECT_EQ(qGray(image.pixel(40 + 165, 30 + 45)), 255) << "the bright voxel of the file";
    EXPECT_EQ(qGray(image.pixel(40 + 15, 30 + 15)), 0);
    EXPECT_EQ(qGray(image.pixel(20, 120)), 0) << "the margin";

    // Coronal slice 3 (from the front) through the window 500 / 1000: 8 mm wide, 8 mm high
    // (4 slices of 2 mm), fitted into 240 x 240 from x = 40, the head at the top: voxel
    // (2, 3, 1) lies in column 2 (75 points in), row 2 (150 points down).
    const QString coronal = dir.filePath("coronal.png");
    r = qxviewer({"--snapshot2d", coronal, "--size", "320x240", "--plane", "coronal", "--slice", "3", "--window",
                  "500/1000", nrrd.fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    image = QImage(coronal);
    // Sampled linearly at rest: a pixel's centre half a point from the voxel's blends in a
    // little of its neighbours.
    EXPECT_GE(qGray(image.pixel(40 + 75, 150)), 245);
    EXPECT_LE(qGray(image.pixel(40 + 75, 90)), 10);
    EXPECT_LE(qGray(image.pixel(40 + 75, 210)), 10);
    // A 2 mm mean slab takes slices 2 to 4 of the coronal plane: two of three voxels hold
    // 1000 at that place; a minimum slab none.
    for (const auto& [mode, grey] : {std::pair{"mean", 170}, std::pair{"min", 0}, std::pair{"max", 255}}) {
        r = qxviewer({"--snapshot2d", coronal, "--size", "320x240", "--plane", "coronal", "--slice", "3", "--slab", "2",
                      "--slab-mode", mode, "--window", "500/1000", nrrd.fileName()});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_NEAR(qGray(QImage(coronal).pixel(40 + 75, 150)), grey, 8) << mode;
    }

    const Outcome outside = qxviewer({"--snapshot2d", coronal, "--plane", "sagittal", "--slice", "8", nrrd.fileName()});
    EXPECT_EQ(outside.status, 1);
    EXPECT_TRUE(outside.err.contains("slices 0 to 7")) << outside.err.toStdString();
    EXPECT_TRUE(outside.err.contains("marks.nrrd")) << outside.err.toStdString();
    const Outcome missing = qxviewer({"--snapshot2d", coronal, dir.filePath("missing.nrrd")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("missing.nrrd")) << missing.err.toStdString();
}

// `--snapshot3d`: the sample in the curves' colours and through the window in grey, a
// volume from a path, and the mistakes the options refuse.
TEST(QxviewerCommandLineTest, Snapshot3DOfTheSampleAndOfAPath) {
    QTemporaryDir dir;
    const QString colour = dir.filePath("colour.png");
    Outcome r = qxviewer({"--snapshot3d", colour, "--size", "320x240"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QImage image(colour);
    ASSERT_EQ(image.size(), QSize(320, 240));
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0u) << "air around the head";
    const QRgb centre = image.pixel(160, 120);
    EXPECT_GT(qRed(centre), qBlue(centre)) << "the preset curves colour the head warm";

    const QString grey = dir.filePath("grey.png");
    r = qxviewer({"--snapshot3d", grey, "--size", "320x240", "--clutmode", "1", "--azimuth", "90"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    image.load(grey);
    EXPECT_GT(countPixels(image, [](QRgb p) { return qGray(p) > 40; }), 2000)
        << "the skull through the window 1300 / 1700";
    EXPECT_EQ(countPixels(image, tinted), 0);

    // The maximum intensity projection: grey, the head's densest values along each ray.
    const QString mip = dir.filePath("mip.png");
    r = qxviewer({"--snapshot3d", mip, "--size", "160x120", "--blend", "mip"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    image.load(mip);
    EXPECT_GT(countPixels(image, [](QRgb p) { return qGray(p) > 100; }), 1000) << "the head";
    EXPECT_EQ(countPixels(image, tinted), 0);

    // The bone preset: its own curves, lit: the skull ivory where the preset curves were
    // orange, and a picture of its own.
    const QString bone = dir.filePath("bone.png");
    r = qxviewer({"--snapshot3d", bone, "--size", "320x240", "--preset", "bone"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    image.load(bone);
    const QRgb ivory = image.pixel(160, 120);
    EXPECT_GT(qBlue(ivory), qBlue(centre) + 30) << "ivory, not orange";
    EXPECT_GT(qRed(ivory), qBlue(ivory)) << "warm white";
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0u);
    const QString boneUnlit = dir.filePath("bone-unlit.png");
    r = qxviewer({"--snapshot3d", boneUnlit, "--size", "320x240", "--preset", "bone", "--shade", "off"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_NE(QImage(boneUnlit), image) << "--shade wins over the preset's shading";

    // A cube of value 300 filling a 16-voxel NRRD volume.
    QByteArray voxels;
    const std::int16_t value = 300;
    for (int i = 0; i < 16 * 16 * 16; ++i)
        voxels.append(reinterpret_cast<const char*>(&value), 2);
    QFile nrrd(dir.filePath("cube.nrrd"));
    ASSERT_TRUE(nrrd.open(QIODevice::WriteOnly));
    nrrd.write("NRRD0004\ntype: short\ndimension: 3\nsizes: 16 16 16\nencoding: raw\n\n" + voxels);
    nrrd.close();
    const QString cube = dir.filePath("cube.png");
    r = qxviewer({"--snapshot3d", cube, "--size", "200x200", nrrd.fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    image.load(cube);
    EXPECT_GT(qRed(image.pixel(100, 100)), 100) << "the cube fills the middle";
    EXPECT_EQ(image.pixel(3, 100) & 0xFFFFFF, 0u);
    const QString litCube = dir.filePath("lit.png");
    r = qxviewer({"--snapshot3d", litCube, "--size", "200x200", "--shade", "on", nrrd.fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_NE(QImage(litCube).pixel(100, 100), image.pixel(100, 100)) << "lit, the cube's face changes";

    for (const QStringList& wrong : {QStringList{"--snapshot3d", cube, "--clutmode", "2"},
                                     QStringList{"--snapshot3d", cube, "--azimuth", "left"},
                                     QStringList{"--snapshot3d", cube, "--blend", "max"},
                                     QStringList{"--snapshot2d", cube, "--blend", "mip"},
                                     QStringList{"--snapshot3d", cube, "--shade", "yes"},
                                     QStringList{"--snapshot2d", cube, "--shade", "on"},
                                     QStringList{"--snapshot3d", cube, "--view", "front"},
                                     QStringList{"--snapshot3d", cube, "--editor"},
                                     QStringList{"--snapshot3d", cube, "--preset", "femur"},
                                     QStringList{"--snapshot2d", cube, "--preset", "bone"}}) {
        const Outcome refused = qxviewer(wrong);
        EXPECT_EQ(refused.status, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(refused.err.startsWith("qxviewer: ")) << refused.err.toStdString();
    }
    const Outcome missing = qxviewer({"--snapshot3d", cube, dir.filePath("missing.nrrd")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("missing.nrrd")) << missing.err.toStdString();
}

// `--snapshot3d` refuses what the 3D window refuses, in its words, naming the path, and
// writes no picture: a volume of one or two slices, a colour series.
TEST(QxviewerCommandLineTest, Snapshot3DRefusesWhatThe3DWindowRefuses) {
    QTemporaryDir dir;
    const auto nrrdOfSlices = [&dir](int slices) {
        const QString path = dir.filePath(QStringLiteral("slices%1.nrrd").arg(slices));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("NRRD0004\ntype: short\ndimension: 3\nsizes: 4 4 %1\nencoding: raw\n\n")
                       .arg(slices)
                       .toLatin1() +
                   QByteArray(4 * 4 * 2 * slices, '\0'));
        return path;
    };
    const QString colour = dir.filePath("colour");
    QDir().mkpath(colour);
    for (int i = 1; i <= 3; ++i) {
        series::Slice slice;
        slice.instance = i;
        slice.z = i;
        slice.photometric = "RGB";
        ASSERT_TRUE(series::write(QDir(colour).filePath(QStringLiteral("%1.dcm").arg(i)), slice));
    }
    struct Case {
        QString path;
        const char* said;
    };
    const Case cases[] = {
        {nrrdOfSlices(1), "The 3D viewer needs at least three slices. This volume has 1 slice."},
        {nrrdOfSlices(2), "The 3D viewer needs at least three slices. This volume has 2 slices."},
        {colour, "The 3D viewer cannot show colour images."},
    };
    for (const Case& c : cases) {
        const QString png = dir.filePath("refused.png");
        const Outcome r = qxviewer({"--snapshot3d", png, "--size", "64x64", c.path});
        EXPECT_EQ(r.status, 1) << c.said;
        EXPECT_TRUE(r.err.contains("qxviewer: " + c.path + ": ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(png)) << c.said;
    }
}

// A volume of two levels (air and a ball of one material) gets a usable axis: the 3D window
// shows the ball, and its editor the histogram's two spikes at the axis ends with the curves
// between them.
TEST(QxviewerCommandLineTest, SnapshotOfA3DWindowOfATwoLevelVolume) {
    QTemporaryDir dir;
    constexpr int n = 32;
    QByteArray voxels;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double r = std::hypot(x - 15.5, y - 15.5, z - 15.5);
                const std::int16_t value = r < 10 ? 700 : -1000;
                voxels.append(reinterpret_cast<const char*>(&value), 2);
            }
    QFile ball(dir.filePath("ball.nrrd"));
    ASSERT_TRUE(ball.open(QIODevice::WriteOnly));
    ball.write("NRRD0004\ntype: short\ndimension: 3\nsizes: 32 32 32\nencoding: raw\n\n" + voxels);
    ball.close();
    const QString png = dir.filePath("ball3d.png");
    const Outcome r = qxviewer({"--snapshot-window", png, "--size", "640x560", "--view", "3d", "--editor", ball.fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(640, 560));

    const auto lit = [&image](QRect area, auto test) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += test(image.pixel(x, y));
        return count;
    };
    const QRect volume(0, 100, 640, 240);
    EXPECT_GT(lit(volume, [](QRgb p) { return qGray(p) > 40; }), 3000) << "the ball, not a black picture";
    // The editor's pane: the lowest 200 rows less the divider.
    const QRect editor(40, 370, 590, 180);
    EXPECT_GT(lit(editor, [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 100; }), 5000)
        << "the curves and their fills";
    // The histogram's grey spikes stand at both ends of the axis: air at its start, the ball at its end.
    const auto greyColumn = [&](int x) {
        return lit(QRect(x, 370, 1, 180), [](QRgb p) {
            return std::abs(qRed(p) - qGreen(p)) < 8 && std::abs(qGreen(p) - qBlue(p)) < 8 && qGray(p) > 25 && qGray(p) < 160;
        });
    };
    int leftSpike = 0, rightSpike = 0;
    for (int x = 30; x < 60; ++x)
        leftSpike = std::max(leftSpike, greyColumn(x));
    for (int x = 600; x < 640; ++x)
        rightSpike = std::max(rightSpike, greyColumn(x));
    EXPECT_GT(leftSpike, 100) << "air at the axis start";
    EXPECT_GT(rightSpike, 80) << "the ball's material at the axis end";
}

// `--snapshot-window --view 3d`: a 3D window of the volume after its first full-quality
// frame, with the editor below when asked; refusals and mistaken options.
TEST(QxviewerCommandLineTest, SnapshotOfA3DWindow) {
    QTemporaryDir dir;
    QByteArray voxels;
    const std::int16_t value = 300;
    for (int i = 0; i < 16 * 16 * 16; ++i)
        voxels.append(reinterpret_cast<const char*>(&value), 2);
    QFile cube(dir.filePath("cube.nrrd"));
    ASSERT_TRUE(cube.open(QIODevice::WriteOnly));
    cube.write("NRRD0004\ntype: short\ndimension: 3\nsizes: 16 16 16\nencoding: raw\n\n" + voxels);
    cube.close();
    const QString png = dir.filePath("window3d.png");
    const Outcome r = qxviewer({"--snapshot-window", png, "--size", "640x560", "--view", "3d", "--editor", cube.fileName()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(640, 560));
    // The cube, coloured by the curves, somewhere in the upper part; the editor's pane below.
    int warm = 0;
    for (int y = 100; y < 300; ++y)
        for (int x = 200; x < 440; ++x)
            warm += qRed(image.pixel(x, y)) > qBlue(image.pixel(x, y)) + 20;
    EXPECT_GT(warm, 100) << "the cube drawn in the curves' colours";

    QFile thin(dir.filePath("thin.nrrd"));
    ASSERT_TRUE(thin.open(QIODevice::WriteOnly));
    thin.write("NRRD0004\ntype: short\ndimension: 3\nsizes: 4 4 2\nencoding: raw\n\n" + QByteArray(64, '\0'));
    thin.close();
    const Outcome refused = qxviewer({"--snapshot-window", png, "--view", "3d", thin.fileName()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("at least three slices")) << refused.err.toStdString();

    for (const QStringList& wrong : {QStringList{"--snapshot-window", png, "--view", "4d"},
                                     QStringList{"--snapshot-window", png, "--editor"},
                                     QStringList{"--snapshot2d", png, "--view", "3d"}}) {
        const Outcome mistake = qxviewer(wrong);
        EXPECT_EQ(mistake.status, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(mistake.err.startsWith("qxviewer: ")) << mistake.err.toStdString();
    }
}
