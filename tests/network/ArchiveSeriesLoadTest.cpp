#include "network/ArchiveSeriesLoad.h"

#include "ArchiveFixtures.h"
#include "OrthancServer.h"
#include "../loading/SeriesFixture.h"
#include "loading/VolumeLoader.h"
#include "network/DimseTransport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// The threads of this process other than the global queue's pooled workers (which stay
// for later work): a retrieve must leave none of its own behind.
int ownThreads() {
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        comm.open(QIODevice::ReadOnly);
        if (!comm.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

// What a failed retrieve may not leave in the cache: a file still being written, or a
// folder of a retrieve that did not complete.
QStringList leftovers(const QString& cache) {
    QStringList found;
    QDirIterator it(cache, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".part")) || path.contains(QLatin1String(".partial-")))
            found << path;
    }
    return found;
}

// The real transport, with something done as the first image arrives: the server killed,
// or the retrieve cancelled.
class InterruptedTransport : public ArchiveTransport {
public:
    InterruptedTransport(ArchiveTransport& inner, std::function<void()> interrupt)
        : inner_(inner), interrupt_(std::move(interrupt)) {}
    QString serverName() const override { return inner_.serverName(); }
    QString seriesAddress(const QString& study, const QString& series) const override {
        return inner_.seriesAddress(study, series);
    }
    ArchiveStatus verify(const ArchiveCancellation& c) override { return inner_.verify(c); }
    ArchiveStatus findStudies(const StudyQuery& q, const ArchiveCancellation& c, std::vector<StudyMatch>* found) override {
        return inner_.findStudies(q, c, found);
    }
    ArchiveStatus findSeries(const QString& study, const ArchiveCancellation& c,
                             std::vector<SeriesMatch>* found) override {
        return inner_.findSeries(study, c, found);
    }
    ArchiveStatus retrieveSeries(const QString& study, const QString& series, const QString& folder,
                                 const std::function<void(const QString&)>& arrived,
                                 const ArchiveCancellation& cancellation, Retrieved* retrieved) override {
        return inner_.retrieveSeries(study, series, folder, [&](const QString& file) {
            arrived(file);
            if (!interrupted_.exchange(true))
                interrupt_();
        }, cancellation, retrieved);
    }

private:
    ArchiveTransport& inner_;
    std::function<void()> interrupt_;
    std::atomic<bool> interrupted_{false};
};

void expectSameVolume(const VolumeLoad& retrieved, const VolumeLoad& folder, const char* what) {
    ASSERT_FALSE(retrieved.refused()) << what << ": " << retrieved.refusal.informativeText.toStdString();
    ASSERT_FALSE(folder.refused()) << what;
    const QXData& a = *retrieved.volume;
    const QXData& b = *folder.volume;
    EXPECT_EQ(a.width(), b.width()) << what;
    EXPECT_EQ(a.height(), b.height()) << what;
    EXPECT_EQ(a.depth(), b.depth()) << what;
    EXPECT_EQ(a.cellspaceZ(), b.cellspaceZ()) << what;
    EXPECT_TRUE(*a.data() == *b.data()) << what << ": the voxels differ";
    // The archive sent each image as it stores it: the same syntax as the uploaded files.
    EXPECT_EQ(retrieved.transferSyntax, folder.transferSyntax) << what;
    EXPECT_EQ(retrieved.patientName, folder.patientName) << what;
    EXPECT_EQ(retrieved.geometry.origin, folder.geometry.origin) << what;
}

class ArchiveSeriesLoadTest : public orthanc::ArchiveTest {
protected:
    static ArchiveSeriesRequest requestFor(const orthanc::FixtureSeries& s) {
        ArchiveAddress at = server_->address();
        at.studyUID = s.studyUID;
        at.seriesUID = s.seriesUID;
        return {at.url(), s.studyUID, s.seriesUID};
    }
};

TEST_F(ArchiveSeriesLoadTest, RetrievedSeriesEqualsTheFolderItCameFrom) {
    using orthanc::Via;
    const struct {
        const char* what;
        const orthanc::FixtureSeries& series;
        Via via;
        bool overlap;
    } cases[] = {
        {"uncompressed by C-GET", fixtures_->ct, Via::CGet, true},
        {"uncompressed by C-GET, read after the retrieve", fixtures_->ct, Via::CGet, false},
        {"JPEG-LS by C-GET", fixtures_->jpegLS, Via::CGet, true},
        {"JPEG 2000 by C-GET", fixtures_->jpeg2000, Via::CGet, true},
        {"uncompressed by C-MOVE", fixtures_->ct, Via::CMove, true},
        {"JPEG-LS by C-MOVE", fixtures_->jpegLS, Via::CMove, true},
        {"JPEG 2000 by C-MOVE", fixtures_->jpeg2000, Via::CMove, true},
        {"uncompressed by WADO-RS", fixtures_->ct, Via::DicomWeb, true},
        {"uncompressed by WADO-RS, read after the retrieve", fixtures_->ct, Via::DicomWeb, false},
        {"JPEG-LS by WADO-RS", fixtures_->jpegLS, Via::DicomWeb, true},
        {"JPEG 2000 by WADO-RS", fixtures_->jpeg2000, Via::DicomWeb, true},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<ArchiveTransport> transport = server_->transport(c.via);
        ArchiveSeriesRequest request = requestFor(c.series);
        request.decodeWhileRetrieving = c.overlap;
        const VolumeLoad retrieved = loadArchiveSeries(*transport, request, server_->settings());
        expectSameVolume(retrieved, loadVolume(c.series.folder), c.what);
        EXPECT_EQ(retrieved.source.path, request.url) << c.what;
        // Kept complete in the cache under the series' UID, and nothing else left.
        EXPECT_TRUE(QFileInfo(server_->cacheFolder() + QLatin1Char('/') + c.series.seriesUID).isDir()) << c.what;
        EXPECT_EQ(leftovers(server_->cacheFolder()), QStringList()) << c.what;
    }
}

TEST_F(ArchiveSeriesLoadTest, AKeptCopyIsReadInsteadOfRetrievedOnlyWhenItIsWhole) {
    const QString kept = server_->cacheFolder() + QLatin1Char('/') + fixtures_->ct.seriesUID;
    QDir(kept).removeRecursively();
    const auto dropOneImage = [&] {
        const QStringList images = QDir(kept).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name);
        ASSERT_FALSE(images.isEmpty());
        ASSERT_TRUE(QFile::remove(kept + QLatin1Char('/') + images.last()));
    };
    const struct {
        const char* what;
        std::function<void()> before;
        bool reuse;
        bool retrieves;
    } cases[] = {
        {"nothing kept yet", [] {}, true, true},
        {"kept whole", [] {}, true, false},
        {"kept with an image missing", dropOneImage, true, true},
        {"kept, but not to be reused", [] {}, false, true},
    };
    const std::unique_ptr<ArchiveTransport> inner = server_->transport(orthanc::Via::CGet);
    for (const auto& c : cases) {
        c.before();
        int retrieves = 0;
        InterruptedTransport transport(*inner, [&retrieves] { ++retrieves; });
        ArchiveSeriesRequest request = requestFor(fixtures_->ct);
        request.reuseKeptCopy = c.reuse;
        int announced = 0;
        request.arrived = [&announced](const QString&) { ++announced; };
        const VolumeLoad loaded = loadArchiveSeries(transport, request, server_->settings());
        expectSameVolume(loaded, loadVolume(fixtures_->ct.folder), c.what);
        EXPECT_EQ(retrieves, c.retrieves ? 1 : 0) << c.what;
        EXPECT_EQ(announced, orthanc::Fixtures::kPhantomSlices) << c.what << ": each image is counted either way";
        EXPECT_EQ(loaded.source.path, request.url) << c.what;
    }
}

TEST_F(ArchiveSeriesLoadTest, SeriesTheArchiveDoesNotHoldIsRefused) {
    DimseTransport transport(server_->address(), server_->settings());
    ArchiveSeriesRequest request = requestFor(fixtures_->ct);
    request.seriesUID = QStringLiteral("1.2.3.4.5.6");
    const VolumeLoad loaded = loadArchiveSeries(transport, request, server_->settings());
    ASSERT_TRUE(loaded.refused());
    EXPECT_TRUE(loaded.refusal.informativeText.contains(QStringLiteral("holds no series 1.2.3.4.5.6")))
        << loaded.refusal.informativeText.toStdString();
    EXPECT_TRUE(loaded.refusal.informativeText.contains(server_->address().serverName()));
}

TEST_F(ArchiveSeriesLoadTest, CancelEndsTheRetrieveAtOnceAndLeavesNothing) {
    // The global queue's workers are started by a first retrieve, so that the count after
    // the cancelled one compares like with like.
    for (const orthanc::Via via : {orthanc::Via::CGet, orthanc::Via::DicomWeb})
        ASSERT_FALSE(loadArchiveSeries(*server_->transport(via), requestFor(fixtures_->jpegLS), server_->settings())
                         .refused());
    const int threads = ownThreads();

    for (const orthanc::Via via : {orthanc::Via::CGet, orthanc::Via::CMove, orthanc::Via::DicomWeb}) {
        const char* what = orthanc::nameOf(via);
        const std::unique_ptr<ArchiveTransport> inner = server_->transport(via);
        const ArchiveCancellation cancellation;
        InterruptedTransport transport(*inner, [cancellation] { cancellation.cancel(); });
        const VolumeLoad loaded =
            loadArchiveSeries(transport, requestFor(fixtures_->ct), server_->settings(), cancellation);
        ASSERT_TRUE(loaded.refused()) << what;
        EXPECT_FALSE(loaded.volume) << what;
        EXPECT_TRUE(loaded.refusal.informativeText.startsWith(QStringLiteral("Cancelled during ")))
            << what << ": " << loaded.refusal.informativeText.toStdString();
        EXPECT_EQ(leftovers(server_->cacheFolder()), QStringList()) << what;
        EXPECT_EQ(ownThreads(), threads) << what;
    }
}

TEST_F(ArchiveSeriesLoadTest, RetrieveLongerThanItsTimeIsEndedAndRefused) {
    ArchiveSettings settings = server_->settings();
    settings.retrieveSeconds = 1;
    DimseTransport real(server_->address(), settings);
    // The first image takes longer than the whole retrieve may.
    InterruptedTransport transport(real, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2500)); });
    const VolumeLoad loaded = loadArchiveSeries(transport, requestFor(fixtures_->ct), settings);
    ASSERT_TRUE(loaded.refused());
    EXPECT_TRUE(loaded.refusal.informativeText.contains(
        QStringLiteral("%1 did not complete the retrieve within 1 s").arg(server_->address().serverName())))
        << loaded.refusal.informativeText.toStdString();
    EXPECT_EQ(leftovers(server_->cacheFolder()), QStringList());
}

// An archive that lists three images and, saying all went well, sends two: a transport of
// the test's own, which writes the files of a series as the real one would.
class ShortTransport : public ArchiveTransport {
public:
    explicit ShortTransport(QString source) : source_(std::move(source)) {}
    QString serverName() const override { return QStringLiteral("SHORT@127.0.0.1:1"); }
    QString seriesAddress(const QString&, const QString&) const override { return {}; }
    ArchiveStatus verify(const ArchiveCancellation&) override { return {}; }
    ArchiveStatus findStudies(const StudyQuery&, const ArchiveCancellation&, std::vector<StudyMatch>*) override {
        return {};
    }
    ArchiveStatus findSeries(const QString&, const ArchiveCancellation&, std::vector<SeriesMatch>* found) override {
        found->push_back({QStringLiteral("1.2.3"), QStringLiteral("1"), QStringLiteral("CT"), {}, 3});
        return {};
    }
    ArchiveStatus retrieveSeries(const QString&, const QString&, const QString& folder,
                                 const std::function<void(const QString&)>& arrived, const ArchiveCancellation&,
                                 Retrieved* retrieved) override {
        for (const QString& file : series::seriesFiles(source_, 2)) {
            const QString copy = folder + QLatin1Char('/') + QFileInfo(file).fileName();
            QFile::copy(file, copy);
            ++retrieved->images;
            arrived(copy);
        }
        retrieved->announced = 3;
        return {};
    }

private:
    QString source_;
};

TEST(ArchiveSeriesCompletenessTest, FewerImagesThanAnnouncedAreNotShownAsAVolume) {
    const QTemporaryDir source, cache;
    ASSERT_TRUE(series::writeSeries(source.path(), 3));
    ShortTransport transport(source.path());
    ArchiveSettings settings;
    settings.cacheFolder = cache.path();
    const VolumeLoad loaded = loadArchiveSeries(transport, {QStringLiteral("dicom://SHORT@127.0.0.1:1/1.2/1.2.3"),
                                                            QStringLiteral("1.2"), QStringLiteral("1.2.3")},
                                                settings);
    ASSERT_TRUE(loaded.refused());
    EXPECT_EQ(loaded.refusal.informativeText,
              QStringLiteral("SHORT@127.0.0.1:1 sent 2 of the 3 images of series 1.2.3 it listed"));
    EXPECT_EQ(loaded.refusal.path, QStringLiteral("dicom://SHORT@127.0.0.1:1/1.2/1.2.3"));
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A server that loses images, or dies in the middle of a retrieve: each on a server of its own.
class DamagedArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures_.problem().isEmpty()) << fixtures_.problem().toStdString();
        ASSERT_TRUE(server_.ready()) << server_.log().toStdString();
        ASSERT_EQ(server_.upload(orthanc::filesIn(fixtures_.ct.folder)), QString());
        ArchiveAddress at = server_.address();
        at.studyUID = fixtures_.ct.studyUID;
        at.seriesUID = fixtures_.ct.seriesUID;
        request_ = {at.url(), at.studyUID, at.seriesUID};
    }

    // Kills the server as the first image arrives over `via`: the retrieve ends with a
    // message that names the server, and leaves no volume, no file and no thread.
    void expectKillEndsTheRetrieve(orthanc::Via via) {
        const std::unique_ptr<ArchiveTransport> real = server_.transport(via);
        ASSERT_FALSE(loadArchiveSeries(*real, request_, server_.settings()).refused()) << orthanc::nameOf(via);
        const int threads = ownThreads();

        InterruptedTransport transport(*real, [this] { server_.killNow(); });
        const VolumeLoad loaded = loadArchiveSeries(transport, request_, server_.settings());
        ASSERT_TRUE(loaded.refused()) << orthanc::nameOf(via);
        EXPECT_FALSE(loaded.volume);
        EXPECT_TRUE(loaded.refusal.informativeText.contains(real->serverName()))
            << loaded.refusal.informativeText.toStdString();
        EXPECT_EQ(loaded.refusal.messageText, QStringLiteral("The series could not be retrieved"));
        EXPECT_EQ(leftovers(server_.cacheFolder()), QStringList());
        EXPECT_EQ(ownThreads(), threads);
    }

    orthanc::Fixtures fixtures_;
    orthanc::Server server_;
    ArchiveSeriesRequest request_;
};

TEST_F(DamagedArchiveTest, ServerKilledMidRetrieveLeavesNoVolumeNoFileNoThread) {
    expectKillEndsTheRetrieve(orthanc::Via::CGet);
}

TEST_F(DamagedArchiveTest, ServerKilledMidWadoRetrieveLeavesNoVolumeNoFileNoThread) {
    // Sixty more slices of the series: a body larger than the sockets' buffers, so that the
    // server dies with most of it unsent rather than after handing it all to the kernel.
    const QTemporaryDir more;
    ASSERT_EQ(orthanc::run(QStringLiteral(QX_MAKE_CT_SERIES), {more.path(), QStringLiteral("60"), QStringLiteral("106")}),
              QString());
    ASSERT_EQ(server_.upload(orthanc::filesIn(more.path())), QString());
    expectKillEndsTheRetrieve(orthanc::Via::DicomWeb);
}

TEST_F(DamagedArchiveTest, ArchiveThatCannotSendEveryImageIsRefused) {
    // One stored image lost from the server's storage: it lists six, and can send five at most.
    QStringList files;
    QDirIterator it(server_.storageFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    ASSERT_EQ(files.size(), orthanc::Fixtures::kPhantomSlices);
    ASSERT_TRUE(QFile::remove(files.front()));

    for (const orthanc::Via via : {orthanc::Via::CGet, orthanc::Via::DicomWeb}) {
        const std::unique_ptr<ArchiveTransport> transport = server_.transport(via);
        const VolumeLoad loaded = loadArchiveSeries(*transport, request_, server_.settings());
        ASSERT_TRUE(loaded.refused()) << orthanc::nameOf(via);
        EXPECT_TRUE(loaded.refusal.informativeText.contains(transport->serverName()))
            << loaded.refusal.informativeText.toStdString();
        EXPECT_EQ(leftovers(server_.cacheFolder()), QStringList()) << orthanc::nameOf(via);
    }
}

}  // namespace
