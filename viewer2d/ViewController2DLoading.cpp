// The 2D viewer controller's commands that open volumes into its document: DICOM series and
// NRRD imports, from the open panels or dropped on the view.
#include "viewer2d/ViewController2D.h"

#include "kit/ui/Alert.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/OpenPanel.h"
#include "loading/VolumeLoader.h"
#include "viewer2d/ImageMenu.h"
#include "viewer2d/LoadingIndicator.h"
#include "viewer2d/PlanesController.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/SeriesPicker.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>

#include <array>

namespace {

// Runs a modal alert with a single OK button and returns once it is dismissed.
void showAlert(const QString& message, const QString& informative) {
    kit::Alert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.runModal();
}

void showAlert(const Refusal& refusal) { showAlert(refusal.messageText, refusal.informativeText); }

// The first local path among those dragged; empty when there is none.
QString droppedPath(const QMimeData* data) {
    // No mime data, or no local file URL among the URLs, gives an empty path, which eventFilter
    // treats as nothing to take.
    if (data)
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                return url.toLocalFile();
    return {};
}

}  // namespace

bool ViewController2D::tryToPerform(std::string_view selector, QObject* sender) {
    // Maps the two menu selectors to their methods; the result of kit::performAction is returned
    // as it is.
    static constexpr std::array<kit::Action<ViewController2D>, 2> kActions{{
        {"menuOpenDicomAction", &ViewController2D::menuOpenDicomAction},
        {"menuImportAction", &ViewController2D::menuImportAction},
    }};
    return kit::performAction<ViewController2D>(*this, kActions, selector, sender);
}

void ViewController2D::menuOpenDicomAction(QObject*) {
    qCDebug(qxUi, "menuOpenDicomAction@VC");
    kit::OpenPanel panel = kit::OpenPanel::openPanel();
    // Directories may be chosen, so a whole folder can open as a series.
    panel.setCanChooseDirectories(true);
    const int result = panel.runModal();
    // Cancel only logs. Any other result that is not OK, or an empty URL, opens nothing either.
    if (result == kit::OpenPanel::Cancel) {
        qCDebug(qxUi, "Cancel button was pressed.");
        return;
    }
    if (result == kit::OpenPanel::OK && !panel.URL().isEmpty())
        open(OpenRequest::forPath(panel.URL(), false));
}

void ViewController2D::openPath(const QString& path, const QString& series) {
    VolumeLoader loader(OpenRequest::forPath(path, true));
    // An empty series leaves the choice to the series picker when the files hold several stacks.
    loader.setSeries(series);
    load(loader);
}

void ViewController2D::open(const OpenRequest& request) { load(VolumeLoader(request)); }

void ViewController2D::load(const VolumeLoader& request) {
    // A request refused before any reading shows its alert and starts nothing.
    if (const auto& refusal = request.refusal()) {
        showAlert(refusal->refusal);
        return;
    }
    VolumeLoader loader = request;
    // The chooser holds a QPointer: if the window is gone by the time several stacks are found, it
    // answers none.
    if (asksForSeries_)
        loader.setSeriesChooser([self = QPointer(this)](const std::vector<SeriesSummary>& stacks) -> std::optional<QString> {
            if (!self)
                return std::nullopt;
            // Reading is over: the picker stands in for the progress.
            if (self->loadingIndicator_)
                self->loadingIndicator_->end();
            // The picker is parented to the view's window while the view exists.
            return SeriesPicker::pickStack(stacks, self->_view ? self->_view->window() : nullptr);
        });
    // Kept so that a refused load can restore the series shown before it.
    std::shared_ptr<SeriesDictionary> previous = dicomDictionary_;
    // A load that brings its dictionary sets it now, so dicomDictionary() shows the series being
    // filled. Otherwise the slider goes back to 0 without reaching the renderer.
    if (loader.series()) {
        dicomDictionary_ = loader.series();
    } else {
        const QSignalBlocker quiet(selectedZslider_);
        selectedZslider_->setValue(0);
    }
    // One indicator per window, created over the view on the first load.
    if (!loadingIndicator_)
        loadingIndicator_ = new LoadingIndicator(_view);
    loadingIndicator_->begin(loader.description(), loader.fileCount(), loader.progress());
    // The completion may come after this window closed; an overtaken load gives none.
    load_ = document_->load(loader, [self = QPointer(this), previous](const VolumeLoad& loaded) {
        if (self)
            self->completeLoad(loaded, previous);
    });
}

void ViewController2D::completeLoad(const VolumeLoad& loaded, const std::shared_ptr<SeriesDictionary>& previous) {
    if (loadingIndicator_)
        loadingIndicator_->end();
    // On refusal the earlier series comes back, and the alert is shown only when `kept` is not
    // set.
    if (loaded.refused()) {
        dicomDictionary_ = previous;
        if (!loaded.kept)
            showAlert(loaded.refusal);
        return;
    }
    // A non-empty notice is shown as an alert even though the volume loaded.
    if (!loaded.notice.isEmpty())
        showAlert(QStringLiteral("Some files were not opened"), loaded.notice);
}

void ViewController2D::showDocumentVolume() {
    // Reads everything from the document's record and dereferences its volume.
    const VolumeLoad& loaded = document_->record();
    const QXData& v = *loaded.volume;
    {
        // Positioning the slider is not a user's move: it must not reach the renderer.
        const QSignalBlocker quiet(selectedZslider_);
        selectedZslider_->setValue(0);
        selectedZslider_->setMinimum(0);
        // depth - 1 as an int: a depth of 1 gives 0, and a depth of 0 gives -1.
        selectedZslider_->setMaximum(static_cast<int>(v.depth()) - 1);
        selectedZslider_->setHidden(true);
    }
    // The shown volume is a series only when it came as one.
    dicomDictionary_ = loaded.series ? loaded.series : std::make_shared<SeriesDictionary>();
    // The slice label is hidden only for a series of exactly one read; volumes without a series
    // show it.
    selectedZLabel_->setHidden(loaded.series && loaded.series->reads().size() == 1);
    renderer_->setVolume(v, loaded.photometric);
    // Runs after the renderer has the new volume, then fills the labels from the same record.
    announceNewVolume();
    setVolumeLabels(loaded);
}

void ViewController2D::announceNewVolume() {
    auto& center = kit::NotificationCenter::defaultCenter();
    // Asks observers for mode "0", normal viewing, then posts menuOpenDICOM.
    center.post(QStringLiteral("mode2dviewer"), this, QStringLiteral("0"));
    center.post(QStringLiteral("menuOpenDICOM"), nullptr);
}

bool ViewController2D::eventFilter(QObject* watched, QEvent* event) {
    // Only the GPU view and the planes container are handled here; events of other objects go on
    // unhandled.
    if (watched != _view && watched != view())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* enter = static_cast<QDragMoveEvent*>(event);
        // Accepted only with a local path and a copy allowed. The event is consumed either way, so
        // the widget's own drag handling never runs.
        if (!droppedPath(enter->mimeData()).isEmpty() && (enter->possibleActions() & Qt::CopyAction)) {
            enter->setDropAction(Qt::CopyAction);
            enter->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedPath(drop->mimeData());
        // A drop with nothing usable is still consumed.
        if (path.isEmpty() || !(drop->possibleActions() & Qt::CopyAction))
            return true;
        // A copy, never a move: after a move a file manager may delete the user's file.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // After the drop has ended: an alert must not run its loop inside the drag's.
        QMetaObject::invokeMethod(this, [this, path] { openPath(path); }, Qt::QueuedConnection);
        return true;
    }
    default: return false;
    }
}

void ViewController2D::setWindowTitle() {
    const QString application = QStringLiteral("QX viewer");
    const QString& volumeName = document_->volumeName();
    // Nothing changes while there is no view; an empty volume name leaves only the application's
    // name.
    if (QWidget* window = _view ? _view->window() : nullptr)
        window->setWindowTitle(volumeName.isEmpty() ? application : volumeName + QStringLiteral(" — ") + application);
}

void ViewController2D::setVolumeLabels(const VolumeLoad& loaded) {
    // Serves both fresh loads and a window opened on an earlier volume; it dereferences
    // loaded.volume.
    const QXData& v = *loaded.volume;
    setWindowTitle();
    imageMenu_->setFileWindows(loaded.windowSettings);
    // The unit goes to this window's readout and, once they exist, to the planes.
    valueUnit_ = loaded.valueUnit();
    if (planes_)
        planes_->setValueUnit(valueUnit_);
    // The overlay gets the slice size in voxels and the spacing, which it needs to measure in
    // millimetres.
    annotationview_->setSliceWidth(static_cast<float>(v.width()));
    annotationview_->setSliceHeight(static_cast<float>(v.height()));
    annotationview_->setCellspaceX(v.cellspaceX());
    annotationview_->setCellspaceY(v.cellspaceY());
    patientNameLabel_->setText(QStringLiteral("Patient Name:") + readablePersonName(loaded.patientName));
    patientIDLabel_->setText(QStringLiteral("ID:") + loaded.patientID);
    patientAgeLabel_->setText(QStringLiteral("Age:") + loaded.patientAge);
    patientSexLabel_->setText(QStringLiteral("Sex:") + loaded.patientSex);
    modalityLabel_->setText(loaded.modality);
    xfer2Label_->setText(loaded.transferSyntax);
    // A 512-wide, 256-high volume reads "512x256".
    imageSizeLabel_->setText(QStringLiteral("%1%2%3").arg(QString::number(v.width()), QStringLiteral("x"),
                                                         QString::number(v.height())));
    // One warning per line; the label is hidden when the list is empty.
    warningsLabel_->setText(loaded.warnings.join(QLatin1Char('\n')));
    warningsLabel_->setHidden(loaded.warnings.isEmpty());
}

void ViewController2D::menuImportAction(QObject*) {
    qCDebug(qxUi, "menuImportAction@VC");
    kit::OpenPanel headerPanel = kit::OpenPanel::openPanel();
    // The first panel offers only NRRD header file types.
    headerPanel.setAllowedFileTypes(nrrdHeaderFileTypes());
    const int result = headerPanel.runModal();
    if (result == kit::OpenPanel::Cancel) {
        qCDebug(qxUi, "Cancel button was pressed.");
        return;
    }
    // Results other than OK, and empty URLs, stop here without an alert.
    if (result != kit::OpenPanel::OK || headerPanel.URL().isEmpty())
        return;
    OpenRequest request;
    request.kind = OpenRequest::Kind::NRRD;
    request.path = headerPanel.URL();
    request.files = {headerPanel.URL()};
    VolumeLoader loader(request);
    const std::optional<NRRDHeader>& header = loader.nrrdHeader();
    // A refusal goes to load, which shows it. A header whose data is attached needs no second
    // panel.
    if (loader.refusal() || header->attachedDataOffset) {
        load(loader);
        return;
    }
    kit::OpenPanel dataPanel = kit::OpenPanel::openPanel();
    // The second panel opens in the header's folder, filtered by the header's format and filled in
    // with the data file name the header gives.
    dataPanel.setAllowedFileTypes(nrrdDataFileTypes(header->fmt));
    dataPanel.setDirectoryURL(QFileInfo(request.files.first()).absolutePath());
    dataPanel.setNameFieldStringValue(header->fmt.dataFile);
    const int dataResult = dataPanel.runModal();
    if (dataResult == kit::OpenPanel::Cancel)
        qCDebug(qxUi, "Cancel button was pressed.");
    // Without a data file there is nothing to import; the user chose to stop.
    if (dataResult != kit::OpenPanel::OK || dataPanel.URL().isEmpty())
        return;
    // The loader gets the data file chosen here, then loads as any other request.
    loader.setDataPath(dataPanel.URL());
    load(loader);
}
