/*
 * Routes a path either to archive retrieval or to the local loader, both for the command line's
 * complete load and for opening in the running application's document.
 */
#include "app/VolumePath.h"

#include "app/AppDelegate.h"
#include "app/ArchiveRetrieveProgress.h"
#include "app/WindowController2D.h"
#include "document/VolumeDocument.h"
#include "kit/ui/Alert.h"
#include "loading/VolumeLoader.h"
#include "network/ArchiveLocation.h"
#include "network/ArchiveSeriesLoad.h"
#include "viewer2d/ViewController2D.h"

VolumeLoad loadVolumeAt(const QString& path, const QString& series) {
    // Archive URLs load with the standard archive settings, and the series argument is not passed
    // on for them.
    return ArchiveLocation::isArchiveURL(path) ? loadArchiveVolume(path, ArchiveSettings::standard())
                                               : loadVolume(path, series);
}

void openVolumeAt(AppDelegate& delegate, const QString& path, const QString& series, bool asksForSeries) {
    if (!ArchiveLocation::isArchiveURL(path)) {
        // Without a 2D window controller, or when its content is not a ViewController2D, a local
        // path is dropped with no message.
        if (delegate.wc2D())
            if (auto* viewer = dynamic_cast<ViewController2D*>(delegate.wc2D()->contentViewController())) {
                viewer->setAsksForSeries(asksForSeries);
                viewer->openPath(path, series);
            }
        return;
    }
    const std::optional<VolumeLoad> loaded =
        retrieveWithProgress(path, ArchiveSettings::standard(), delegate.window());
    // When the retrieval gives no result, nothing opens and no alert is shown.
    if (!loaded)
        return;
    // Only a refusal from the document raises the modal alert, with a single OK button and the
    // refusal's two texts.
    if (const std::optional<Refusal> refusal = delegate.document().open(*loaded)) {
        kit::Alert alert;
        alert.addButtonWithTitle(QStringLiteral("OK"));
        alert.setMessageText(refusal->messageText);
        alert.setInformativeText(refusal->informativeText);
        alert.runModal();
    }
}
