// The volume document: what a load or a refusal leaves in it, the loads it runs (only the
// latest may open), and the window, point and curves it announces.
#include "document/VolumeDocument.h"
#include "loading/OpenRequest.h"
#include "loading/VolumeLoader.h"
#include "loading/series/SeriesReader.h"

#include "../loading/SeriesFixture.h"
#include "../support/WriteFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Loads complete on the main queue, which needs an application object.
void ensureApplication() {
    // One application serves the whole test binary. The check skips creation when one already
    // exists, and the static object lives until exit.
    if (QCoreApplication::instance())
        return;
    // Static because the application refers to argc and argv for as long as it exists.
    static int argc = 1;
    static char name[] = "VolumeDocumentTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Consecutive int16 values from first, two bytes each in host byte order; samples(12) gives 0..11,
// the 24 bytes a 3 by 2 by 2 short volume needs.
QByteArray samples(int count, std::int16_t first = 0) {
    QByteArray bytes;
    for (std::int16_t v = first; v < first + count; ++v)
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    return bytes;
}

// A path's load, waited for.
VolumeLoad loadPath(const QString& path) {
    // The application must exist before the load starts.
    ensureApplication();
    return loadVolume(path);
}

// A three-file series and three NRRD files, written into a temporary directory that is removed
// along with the object.
struct Folder {
    QTemporaryDir dir;
    Folder() {
        EXPECT_TRUE(series::writeSeries(dir.filePath("series"), 3));
        // 3 by 2 by 2 shorts placed in right-anterior-superior space, with the first stored axis
        // along y and the second along x; the geometry test checks how these turn into patient
        // axes.
        EXPECT_TRUE(writeFile(dir.filePath("vol.nrrd"),
                              "NRRD0004\ntype: short\nsizes: 3 2 2\nspace: right-anterior-superior\n"
                              "space directions: (0,0.5,0) (-0.75,0,0) (0,0,2)\nspace origin: (10,20,30)\n"
                              "encoding: raw\n\n" + samples(12)));
        // Differs from vol.nrrd in depth 4, so depth alone tells which file was opened.
        EXPECT_TRUE(writeFile(dir.filePath("four.nrrd"),
                              "NRRD0004\ntype: short\nsizes: 3 2 4\nencoding: raw\n\n" + samples(24)));
        // A header with no voxels, of a type the document refuses.
        EXPECT_TRUE(writeFile(dir.filePath("float.nrrd"), "NRRD0004\ntype: float\nsizes: 3 2 2\nencoding: raw\n\n"));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

TEST(VolumeDocumentTest, ALoadReplacesTheRecordAndARefusalKeepsIt) {
    ensureApplication();
    Folder folder;
    VolumeDocument document;
    QSignalSpy replaced(&document, &VolumeDocument::volumeReplaced);
    ASSERT_FALSE(document.hasVolume());
    ASSERT_EQ(document.openSample(), std::nullopt);
    EXPECT_TRUE(document.holdsSample());
    EXPECT_EQ(document.volumeName(), "Sample volume");
    EXPECT_EQ(document.window(), (DisplayWindow{50, 350}));

    struct Case {
        const char* what;
        QString path;
        bool opens;
        std::uint64_t depth;      // of the document's volume afterwards
        DisplayWindow window;     // the document's afterwards
        const char* volumeName;
    };
    // The cases run in order on one document. For a refused case, the expected depth, window and
    // name are those the preceding opened case left.
    const Case cases[] = {
        {"a series", folder.path("series"), true, 3, {1024, 1024}, "Series Fixture, Fixture 1"},
        {"a missing path", folder.path("missing"), false, 3, {1024, 1024}, "Series Fixture, Fixture 1"},
        {"an import", folder.path("vol.nrrd"), true, 2, {738, 1384}, "vol.nrrd"},
        {"a voxel type not shown", folder.path("float.nrrd"), false, 2, {738, 1384}, "vol.nrrd"},
    };
    for (const Case& c : cases) {
        // Taken before the load so a refusal can be shown to keep the very same record pointer.
        const std::shared_ptr<const QXData> before = document.volume();
        const int announced = replaced.count();
        const VolumeLoad loaded = loadPath(c.path);
        const std::optional<Refusal> refusal = document.open(loaded);
        // open returns nullopt when it opens and a Refusal when it does not.
        EXPECT_EQ(!refusal, c.opens) << c.what;
        EXPECT_EQ(document.volume()->depth(), c.depth) << c.what;
        EXPECT_EQ(document.window(), c.window) << c.what;
        EXPECT_EQ(document.volumeName(), QString::fromLatin1(c.volumeName)) << c.what;
        // False from the first case on, refusals included, because the series already replaced the
        // sample.
        EXPECT_FALSE(document.holdsSample()) << c.what;
        if (c.opens) {
            EXPECT_EQ(replaced.count(), announced + 1) << c.what;
            EXPECT_EQ(document.volume()->data(), loaded.volume->data()) << c.what << ": the voxels are shared";
            EXPECT_EQ(document.source().path, c.path) << c.what;
        } else {
            EXPECT_EQ(replaced.count(), announced) << c.what;
            EXPECT_EQ(document.volume(), before) << c.what << ": the same record, not a copy";
            EXPECT_EQ(refusal->path, c.path) << c.what;
            EXPECT_FALSE(refusal->messageText.isEmpty()) << c.what;
        }
    }
}

// What a series gives the document: its slices stacked in instance order (shared, not
// copied), the first file's window and photometric code, one file a slice 1 mm deep.
TEST(VolumeDocumentTest, ASeriesOpensStackedWithItsFirstFilesWindowAndPhotometricCode) {
    struct Case {
        const char* what;
        int files;
        const char* photometric;
        std::optional<std::string> spacingBetweenSlices;
        int code;
        float spacingZ;
    };
    // The stated spacing between slices decides the depth spacing, except that one file gives 1 mm
    // whatever it states: 3 becomes 1.0. The expected photometric codes are 2 for MONOCHROME2, 1
    // for MONOCHROME1 and 0 for RGB.
    const Case cases[] = {
        {"one file", 1, "MONOCHROME2", "3", 2, 1.0f},
        {"twenty files", 20, "MONOCHROME2", "2", 2, 2.0f},
        {"inverted grey", 3, "MONOCHROME1", "2", 1, 2.0f},
        {"colour", 2, "RGB", "2", 0, 2.0f},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        series::Slice base;
        base.photometric = c.photometric;
        base.spacingBetweenSlices = c.spacingBetweenSlices;
        ASSERT_TRUE(series::writeSeries(dir.path(), c.files, base)) << c.what;
        VolumeDocument document;
        const VolumeLoad loaded = loadPath(dir.path());
        ASSERT_EQ(document.open(loaded), std::nullopt) << c.what;
        const QXData& v = *document.volume();
        EXPECT_EQ(v.depth(), static_cast<std::uint64_t>(c.files)) << c.what;
        EXPECT_FLOAT_EQ(v.cellspaceZ(), c.spacingZ) << c.what;
        EXPECT_EQ(document.record().photometric, c.code) << c.what;
        // No WindowWidth or WindowCenter in the files: the reader's 1024 each.
        EXPECT_EQ(document.window(), (DisplayWindow{1024, 1024})) << c.what;
        EXPECT_EQ(v.data(), loaded.series->stack()) << c.what << ": the series' own stack";
        ASSERT_TRUE(v.hasVolume()) << c.what;
        // Each slice is 4 by 3 pixels, two bytes each for grey and four for colour. Twenty grey
        // files make 20 × 12 × 2 = 480 bytes.
        EXPECT_EQ(v.data()->size(), c.files * 4 * 3 * (c.code == 0 ? 4 : 2)) << c.what;
        // Grey only: the first value of slice z is (z + 1) × 100, which shows the slices are
        // stacked in instance order.
        if (c.code == 2) {
            for (int z = 0; z < c.files; ++z)
                EXPECT_EQ(reinterpret_cast<const std::int16_t*>(v.data()->constData())[z * 4 * 3], (z + 1) * 100)
                    << c.what << " slice " << z;
        }
    }
}

// A series dictionary handed over as its readers leave it: arranged and stacked as a load of
// the folder is, whatever the order the files were read in; what cannot be stacked is refused
// and the document keeps its volume.
TEST(VolumeDocumentTest, ATakenOverSeriesDictionaryOpensAsTheLoadOfItsFolderDoes) {
    ensureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(series::writeSeries(dir.filePath("three"), 3));
    ASSERT_TRUE(series::writeSeries(dir.filePath("one"), 1));
    series::Slice colour;
    colour.instance = 3;
    colour.photometric = "RGB";
    ASSERT_TRUE(series::writeSeries(dir.filePath("mixed"), 2));
    // Two grey slices plus a colour slice numbered 3 in one folder, so its three files cannot be
    // stacked together.
    ASSERT_TRUE(series::write(dir.filePath("mixed/slice3.dcm"), colour));
    QStringList reversed = series::seriesFiles(dir.filePath("three"), 3);
    std::reverse(reversed.begin(), reversed.end());

    struct Case {
        const char* what;
        QStringList files;   // in the order they are read
        QString folder;      // whose load the outcome must equal; empty when refused
    };
    const Case cases[] = {
        {"three files read last first", reversed, dir.filePath("three")},
        {"one file", series::seriesFiles(dir.filePath("one"), 1), dir.filePath("one")},
        {"colour and grey slices", series::seriesFiles(dir.filePath("mixed"), 3), {}},
        {"nothing read", {}, {}},
    };
    for (const Case& c : cases) {
        VolumeDocument document;
        ASSERT_EQ(document.openSample(), std::nullopt);
        const std::shared_ptr<const QXData> sample = document.volume();
        QSignalSpy replaced(&document, &VolumeDocument::volumeReplaced);
        // Sized for the files and filled by readSeriesFiles over the range from 0 to the file
        // count, in the order the list gives.
        const auto dictionary = std::make_shared<SeriesDictionary>(c.files.size());
        readSeriesFiles(c.files, {0, c.files.size()}, *dictionary);
        // For the mixed and empty cases the handover is refused, leaving the sample in place and
        // announcing nothing.
        const std::optional<Refusal> refusal = document.updateDataWithDicomDictionary2(dictionary, dir.path());
        if (c.folder.isEmpty()) {
            ASSERT_TRUE(refusal) << c.what;
            EXPECT_EQ(refusal->path, dir.path()) << c.what;
            EXPECT_EQ(document.volume(), sample) << c.what;
            EXPECT_TRUE(document.holdsSample()) << c.what;
            EXPECT_EQ(replaced.count(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(refusal, std::nullopt) << c.what;
        EXPECT_EQ(replaced.count(), 1) << c.what;
        // The folder's own load is the expectation: voxels, depth, spacing, origin and name must
        // all equal it, even when the files were read last first.
        const VolumeLoad loaded = loadPath(c.folder);
        const QXData& v = *document.volume();
        ASSERT_TRUE(v.hasVolume()) << c.what;
        EXPECT_EQ(*v.data(), *loaded.volume->data()) << c.what;
        EXPECT_EQ(v.data(), dictionary->stack()) << c.what << ": the dictionary's own stack, not a copy";
        EXPECT_EQ(v.depth(), loaded.volume->depth()) << c.what;
        EXPECT_FLOAT_EQ(v.cellspaceZ(), loaded.volume->cellspaceZ()) << c.what;
        EXPECT_EQ(document.window(), (DisplayWindow{1024, 1024})) << c.what;
        EXPECT_EQ(document.geometry().origin, loaded.geometry.origin) << c.what;
        EXPECT_EQ(document.volumeName(), loaded.volumeName) << c.what;
        EXPECT_EQ(document.source().path, dir.path()) << c.what;
        // The entry under key "1" holds instance number 1 whatever order the files were read in.
        EXPECT_EQ(dictionary->value("1")->instanceNumber(), "1") << c.what;
    }
}

// An imported NRRD record handed over from a worker thread is opened on the document's thread
// (nothing changes before its event loop runs); from that thread at once. A record whose
// voxels are fewer than its sizes is refused and the document keeps its volume.
TEST(VolumeDocumentTest, AnNRRDRecordHandedOverFromAnyThreadOpensOnTheDocumentsThread) {
    ensureApplication();
    NRRDfmt record;
    record.width = 3;
    record.height = 2;
    record.depth = 2;
    record.cellspaceX = 0.5f;
    record.cellspaceY = 0.75f;
    record.cellspaceZ = 2;
    record.spaceOrigin = Vector3{-10, -20, 30};
    record.encoding = QStringLiteral("raw");
    // Twelve values fill 3 × 2 × 2; the short record's eleven leave one voxel missing.
    record.data = std::make_shared<const QByteArray>(samples(12));
    NRRDfmt shortRecord = record;
    shortRecord.data = std::make_shared<const QByteArray>(samples(11));
    NRRDfmt empty = record;
    empty.data = nullptr;

    struct Case {
        const char* what;
        const NRRDfmt* record;
        bool fromWorker;
        bool opens;
    };
    const Case cases[] = {
        {"from a worker thread", &record, true, true},
        {"on the document's thread", &record, false, true},
        {"voxels fewer than the sizes", &shortRecord, true, false},
        {"no voxels", &empty, false, false},
    };
    for (const Case& c : cases) {
        const NRRDfmt& handed = *c.record;
        VolumeDocument document;
        ASSERT_EQ(document.openSample(), std::nullopt);
        const std::shared_ptr<const QXData> sample = document.volume();
        QSignalSpy replaced(&document, &VolumeDocument::volumeReplaced);
        // The same path serves every case, so the checks below expect the name vol.nrrd and this
        // source path.
        const auto handOver = [&] { document.updateVolumeDataWithNRRDfmt(handed, QStringLiteral("/data/vol.nrrd")); };
        if (c.fromWorker) {
            // The worker is started and joined, so the handover has returned; yet the volume must
            // stay the sample until processEvents runs the queued open.
            std::unique_ptr<QThread> worker(QThread::create(handOver));
            worker->start();
            worker->wait();
            EXPECT_EQ(document.volume(), sample) << c.what << ": not before the document's thread takes it";
            QCoreApplication::processEvents();
        } else {
            handOver();
        }
        if (!c.opens) {
            EXPECT_EQ(document.volume(), sample) << c.what;
            EXPECT_EQ(replaced.count(), 0) << c.what;
            continue;
        }
        EXPECT_EQ(replaced.count(), 1) << c.what;
        const QXData& v = *document.volume();
        // Compared with record's data, since record is the only one that opens.
        EXPECT_EQ(v.data(), record.data) << c.what << ": the voxels are shared";
        EXPECT_EQ((std::array{v.width(), v.height(), v.depth()}), (std::array<std::uint64_t, 3>{3, 2, 2})) << c.what;
        // The window comes from the kNRRD constants, not from anything in the record.
        EXPECT_EQ(document.window(), (DisplayWindow{kNRRDWindowLevel, kNRRDWindowWidth})) << c.what;
        EXPECT_EQ(document.geometry().origin, (Vector3{-10, -20, 30})) << c.what;
        EXPECT_EQ(document.volumeName(), "vol.nrrd") << c.what;
        EXPECT_EQ(document.source().path, "/data/vol.nrrd") << c.what;
    }
}

// Where the file says the voxels lie, in DICOM's patient axes.
TEST(VolumeDocumentTest, TheSourceAndGeometryComeFromTheFile) {
    Folder folder;
    VolumeDocument document;
    ASSERT_EQ(document.open(loadPath(folder.path("series"))), std::nullopt);
    EXPECT_EQ(document.source().patientName, "Series^Fixture");
    EXPECT_EQ(document.source().seriesInstanceUID, "1.2.826.0.1.3680043.10.1143.9.1");
    EXPECT_EQ(document.source().seriesDescription, "Fixture 1");
    const VolumeGeometry& series = document.geometry();
    EXPECT_EQ(series.directions, (std::array<Vector3, 3>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(series.spacing[0], 0.5);

    ASSERT_EQ(document.open(loadPath(folder.path("vol.nrrd"))), std::nullopt);
    const VolumeGeometry& import = document.geometry();
    // Right-anterior-superior turned into left-posterior-superior: x and y change sign.
    EXPECT_EQ(import.origin, (Vector3{-10, -20, 30}));
    // Stored axis one, (0, 0.5, 0), points anterior in RAS and becomes (0, -1, 0); axis two,
    // (-0.75, 0, 0), points right and becomes (1, 0, 0). The spacing is their lengths: 0.5, 0.75
    // and 2.
    EXPECT_EQ(import.directions, (std::array<Vector3, 3>{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}));
    EXPECT_EQ(import.spacing, (Vector3{0.5, 0.75, 2}));
    // Half of each size, counted in whole voxels (3 / 2 = 1, 2 / 2 = 1), on slice 0.
    EXPECT_EQ(document.point().voxel, (Vector3{1, 1, 0})) << "the middle of the first slice";
    // Origin plus one step along each stored axis: (-10, -20, 30) + (0, -0.5, 0) + (0.75, 0, 0) =
    // (-9.25, -20.5, 30).
    EXPECT_EQ(document.point().millimetres, (Vector3{-10 + 0.75, -20 - 0.5, 30}));
}

TEST(VolumeDocumentTest, OnlyTheLatestLoadOpensAndARefusedLoaderLeavesItRunning) {
    Folder folder;
    ensureApplication();
    VolumeDocument document;
    ASSERT_EQ(document.openSample(), std::nullopt);
    std::vector<QString> finished;
    const auto start = [&](const QString& path) {
        // The callback records the path of each load that reports, so the test can count which
        // loads finished.
        return document.load(VolumeLoader(OpenRequest::forPath(path, true)),
                             [&finished, path](const VolumeLoad&) { finished.push_back(path); });
    };
    // An import completes on the main queue: both are under way at once.
    start(folder.path("vol.nrrd"));
    // A second import of the same file overtakes the first while both are still pending.
    const quint64 latest = start(folder.path("vol.nrrd"));
    EXPECT_NE(latest, 0u);
    // A missing path is refused at once: load returns 0, and its callback has already run before
    // either import completes.
    EXPECT_EQ(start(folder.path("missing")), 0u) << "refused before reading";
    EXPECT_EQ(finished, std::vector<QString>{folder.path("missing")});
    // Refusing the third request leaves the two imports still pending.
    EXPECT_TRUE(document.isLoading()) << "the refused loader gave nothing up";
    // Blocks for events until the document has taken the latest import.
    while (document.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(finished.size(), 2u) << "the overtaken load is dropped";
    // Depth 2 is vol.nrrd, opened by the latest load.
    EXPECT_EQ(document.volume()->depth(), 2u);

    // A load given up opens nothing, and tells nobody.
    const quint64 cancelled = start(folder.path("four.nrrd"));
    // Cancelled before its completion is processed; four.nrrd has depth 4, so a depth still of 2
    // shows nothing opened.
    document.cancelLoad(cancelled);
    EXPECT_FALSE(document.isLoading());
    // Gives any late completion time to arrive: 50 rounds of up to 10 ms each.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(document.volume()->depth(), 2u);
    EXPECT_EQ(finished.size(), 2u);
}

TEST(VolumeDocumentTest, WindowPointAndCurvesAreAnnouncedOncePerChange) {
    VolumeDocument document;
    ASSERT_EQ(document.openSample(), std::nullopt);
    QSignalSpy window(&document, &VolumeDocument::windowChanged);
    QSignalSpy point(&document, &VolumeDocument::pointMoved);
    QSignalSpy curves(&document, &VolumeDocument::curvesChanged);

    // The sample already has 50, 350, so that call announces nothing; 40, 80 announces once, and
    // its repeat does not.
    document.setWindow({50, 350});
    document.setWindow({40, 80});
    document.setWindow({40, 80});
    EXPECT_EQ(window.count(), 1);

    struct Case {
        Vector3 asked;
        Vector3 voxel;
    };
    // The clamp to 511 and 360 shows the sample is 512 by 512 by 361 voxels; fractional positions
    // inside it pass unchanged.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{10, 20, 30}, {10, 20, 30}},      // unchanged: no announcement
        {{-5, 600, 400}, {0, 511, 360}},   // kept within the volume
        {{1.5, 2, 3}, {1.5, 2, 3}},
    };
    int moves = 0;
    Vector3 last = document.point().voxel;
    for (const Case& c : cases) {
        document.setPoint(c.asked);
        EXPECT_EQ(document.point().voxel, c.voxel);
        // Counts a move only when the kept voxel differs from the previous one, matching the
        // announcements.
        moves += c.voxel != last;
        last = c.voxel;
        // The x spacing is held as a float, hence the float literal and the 1e-5 tolerance; z is
        // 0.5 exactly.
        const double mm = 0.5898f;
        EXPECT_NEAR(document.point().millimetres[0], c.voxel[0] * mm, 1e-5);
        EXPECT_NEAR(document.point().millimetres[2], c.voxel[2] * 0.5, 1e-9);
    }
    EXPECT_EQ(point.count(), moves);

    // One curve from (0, 0) to (100, 0.5), two red entries and an empty third member; setting it
    // twice must announce once.
    const CurveSet set{{{{0, 0}, {100, 0.5}}}, {{Qt::red, Qt::red}}, {}};
    document.setCurves(set);
    document.setCurves(set);
    EXPECT_EQ(curves.count(), 1);
    EXPECT_EQ(document.curves().curves, set.curves);
}
