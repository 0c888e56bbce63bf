/*
 * Runs an archive series load while a window-modal progress dialog reports what has arrived. It
 * also wires the dialog's Cancel to an ArchiveCancellation that the load watches. The per-file
 * callback runs on the network thread, measures the file there and queues the count and label
 * update to the dialog's thread.
 */
#include "app/ArchiveRetrieveProgress.h"

#include "app/OffGuiThread.h"
#include "app/RetrievedCount.h"
#include "network/ArchiveCancellation.h"
#include "network/ArchiveSeriesLoad.h"

#include <QFileInfo>
#include <QProgressDialog>

namespace {

// Delay before the dialog appears, in milliseconds; a load that finishes sooner never shows it.
constexpr int kShowAfterMilliseconds = 400;

}  // namespace

std::optional<VolumeLoad> retrieveWithProgress(const QString& url, const ArchiveSettings& settings,
                                               QWidget* parent) {
    RetrievedCount arrived;
    const QString retrieving = QStringLiteral("Retrieving %1").arg(url);
    // A range of 0 to 0 makes QProgressDialog show a busy indicator instead of a percentage. Auto
    // reset and close are off, so the dialog stays until it leaves scope.
    QProgressDialog progress(retrieving, QStringLiteral("Cancel"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("retrieveProgress"));
    progress.setWindowTitle(QStringLiteral("Retrieving"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(kShowAfterMilliseconds);
    const ArchiveCancellation cancellation;
    // Pressing Cancel signals the running load through the captured cancellation.
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [cancellation] { cancellation.cancel(); });
    // On the network's thread: the size is read there and counted on the dialog's. Counts
    // still queued when the dialog goes are dropped with it.
    const auto announce = [&progress, &arrived, retrieving](const QString& file) {
        const qint64 bytes = QFileInfo(file).size();
        QMetaObject::invokeMethod(
            &progress,
            [&progress, &arrived, retrieving, bytes] {
                arrived.add(bytes);
                progress.setLabelText(retrieving + QLatin1Char('\n') + arrived.text());
            },
            Qt::QueuedConnection);
    };
    // Runs loadArchiveVolume through offGuiThread, calling announce for each file that arrives.
    VolumeLoad loaded = offGuiThread([&] { return loadArchiveVolume(url, settings, announce, cancellation); });
    // After a cancel, whatever the load returned is discarded and nothing is reported.
    if (progress.wasCanceled())
        return std::nullopt;
    return loaded;
}
