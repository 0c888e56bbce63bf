// A series named by its archive address, retrieved with the progress dialog that the
// command line's PATH shows: what arrives is the folder's volume, a failure is a refusal to
// tell, and Cancel ends a retrieve that waits at once and gives nothing to tell.
#include "app/ArchiveRetrieveProgress.h"

#include "loading/VolumeLoader.h"
#include "tests/network/ArchiveFixtures.h"
#include "tests/network/OrthancServer.h"
#include "tests/network/SilentPort.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ArchiveRetrieveProgressTest : public orthanc::ArchiveTest {
protected:
    static QString urlAt(quint16 port, const orthanc::FixtureSeries& series) {
        ArchiveAddress address = server_->address();
        address.port = port;
        return QStringLiteral("%1/%2/%3").arg(address.url(), series.studyUID, series.seriesUID);
    }
};

TEST_F(ArchiveRetrieveProgressTest, ARetrieveGivesTheVolumeOfTheFolderItCameFrom) {
    const std::optional<VolumeLoad> loaded =
        retrieveWithProgress(urlAt(server_->address().port, fixtures_->ct), server_->settings(), nullptr);
    ASSERT_TRUE(loaded.has_value());
    ASSERT_FALSE(loaded->refused()) << loaded->refusal.informativeText.toStdString();
    const VolumeLoad folder = loadVolume(fixtures_->ct.folder);
    ASSERT_FALSE(folder.refused());
    EXPECT_EQ(loaded->volume->depth(), folder.volume->depth());
    EXPECT_TRUE(*loaded->volume->data() == *folder.volume->data()) << "the voxels differ";
}

TEST_F(ArchiveRetrieveProgressTest, AFailureIsARefusalToTell) {
    const quint16 nobody = orthanc::freePort();
    const std::optional<VolumeLoad> loaded = retrieveWithProgress(urlAt(nobody, fixtures_->ct), server_->settings(), nullptr);
    ASSERT_TRUE(loaded.has_value()) << "not cancelled";
    ASSERT_TRUE(loaded->refused());
    EXPECT_TRUE(loaded->refusal.informativeText.contains(QStringLiteral("Nothing answers at 127.0.0.1:%1").arg(nobody)))
        << loaded->refusal.informativeText.toStdString();
}

TEST_F(ArchiveRetrieveProgressTest, CancelEndsARetrieveThatWaitsAndGivesNothing) {
    const SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    ArchiveSettings patient = server_->settings();
    patient.responseSeconds = 60;
    bool shown = false;
    // The dialog comes up once the retrieve has waited a moment; its Cancel is pressed then.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible()) {
                shown = dialog->labelText().contains(QStringLiteral("Retrieving dicom://"));
                if (auto* cancel = dialog->findChild<QPushButton*>())
                    QTest::mouseClick(cancel, Qt::LeftButton);
            }
    });
    press.start(100);
    QElapsedTimer clock;
    clock.start();
    const std::optional<VolumeLoad> loaded = retrieveWithProgress(urlAt(silent.port(), fixtures_->ct), patient, nullptr);
    EXPECT_TRUE(shown) << "the dialog names what it retrieves";
    EXPECT_FALSE(loaded.has_value());
    EXPECT_LT(clock.elapsed(), 30000) << "ended by the cancel, not by the 60 s timeout";
}

}  // namespace
