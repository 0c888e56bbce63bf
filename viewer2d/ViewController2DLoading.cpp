// The 2D viewer controller's commands that open volumes: DICOM series, NRRD imports, and a
// 3D viewer on the volume shown.
#include "viewer2d/ViewController2D.h"

#include "kit/Alert.h"
#include "kit/Log.h"
#include "kit/NotificationCenter.h"
#include "kit/OpenPanel.h"
#include "loading/VolumeLoader.h"
#include "viewer2d/ImageMenu.h"
#include "viewer2d/LoadingIndicator.h"
#include "viewer2d/QXRenderer2D.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>

#include <array>

namespace {

void showAlert(const QString& message, const QString& informative) {
    kit::Alert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.runModal();
}

// The first local path among those dragged; empty when there is none.
QString droppedPath(const QMimeData* data) {
    if (data)
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                return url.toLocalFile();
    return {};
}

}  // namespace

bool ViewController2D::tryToPerform(std::string_view selector, QObject* sender) {
    static constexpr std::array<kit::Action<ViewController2D>, 3> kActions{{
        {"menuOpenDicomAction", &ViewController2D::menuOpenDicomAction},
        {"menuImportAction", &ViewController2D::menuImportAction},
        {"menuShow3DViewerAction", &ViewController2D::menuShow3DViewerAction},
    }};
    return kit::performAction<ViewController2D>(*this, kActions, selector, sender);
}

void ViewController2D::menuOpenDicomAction(QObject*) {
    qCDebug(qxUi, "menuOpenDicomAction@VC");
    kit::OpenPanel panel = kit::OpenPanel::openPanel();
    panel.setCanChooseDirectories(true);
    const int result = panel.runModal();
    if (result == kit::OpenPanel::Cancel) {
        qCDebug(qxUi, "Cancel button was pressed.");
        return;
    }
    if (result == kit::OpenPanel::OK && !panel.URL().isEmpty())
        open(OpenRequest::forPath(panel.URL(), false));
}

void ViewController2D::menuShow3DViewerAction(QObject*) {
    if (const auto refusal = viewers3D_.show3DViewer(*renderer_, volumeName_))
        showAlert(refusal->messageText, refusal->informativeText);
}

void ViewController2D::openPath(const QString& path) { open(OpenRequest::forPath(path, true)); }

void ViewController2D::open(const OpenRequest& request) { load(VolumeLoader(request)); }

void ViewController2D::load(const VolumeLoader& loader) {
    if (const auto& refusal = loader.refusal()) {
        showAlert(refusal->messageText, refusal->informativeText);
        return;
    }
    std::shared_ptr<SeriesDictionary> previous = dicomDictionary_;
    if (loader.series()) {
        dicomDictionary_ = loader.series();
    } else {
        const QSignalBlocker quiet(selectedZslider_);
        selectedZslider_->setValue(0);
    }
    const quint64 load = beginLoad(loader.description(), loader.fileCount(), loader.progress());
    currentLoad_.cancel();
    currentLoad_ = loader.cancellation();
    // The completion may come after this window closed, or after a newer load began.
    loader.start([self = QPointer(this), load, previous](VolumeLoad loaded) {
        if (self)
            self->completeLoad(load, loaded, previous);
    });
}

quint64 ViewController2D::beginLoad(const QString& what, int total, std::function<int()> progress) {
    if (!loadingIndicator_)
        loadingIndicator_ = new LoadingIndicator(_view);
    loadingIndicator_->begin(what, total, std::move(progress));
    loading_ = true;
    return ++loadsStarted_;
}

bool ViewController2D::finishLoad(quint64 load) {
    if (load != loadsStarted_) {
        qCDebug(qxLoading, "a load overtaken by a newer one was dropped");
        return false;
    }
    loading_ = false;
    if (loadingIndicator_)
        loadingIndicator_->end();
    return true;
}

void ViewController2D::completeLoad(quint64 load, const VolumeLoad& loaded,
                                    const std::shared_ptr<SeriesDictionary>& previous) {
    if (!finishLoad(load))
        return;
    if (loaded.refused()) {
        dicomDictionary_ = previous;
        showAlert(loaded.messageText, loaded.informativeText);
        return;
    }
    if (loaded.series)
        showSeries(*loaded.series);
    else
        showImport(*loaded.import);
    announceNewVolume();
    setVolumeLabels(loaded);
    if (!loaded.notice.isEmpty())
        showAlert(QStringLiteral("Some files were not opened"), loaded.notice);
}

void ViewController2D::showSeries(const SeriesDictionary& dictionary) {
    {
        // Positioning the slider is not a user's move: it must not reach the renderer.
        const QSignalBlocker quiet(selectedZslider_);
        selectedZslider_->setValue(0);
        selectedZslider_->setMinimum(0);
        selectedZslider_->setMaximum(static_cast<int>(dictionary.count() - 1));
        selectedZslider_->setHidden(true);
    }
    selectedZLabel_->setHidden(dictionary.reads().size() == 1);
    renderer_->updateDataWithDicomDictionary2(dictionary);
}

void ViewController2D::showImport(const NRRDfmt& record) {
    // The shown volume is no longer a series.
    dicomDictionary_ = std::make_shared<SeriesDictionary>();
    renderer_->updateVolumeDataWithNRRDfmt(&record);
    {
        const QSignalBlocker quiet(selectedZslider_);
        selectedZslider_->setMaximum(static_cast<int>(record.depth) - 1);
    }
    selectedZLabel_->setHidden(false);
}

void ViewController2D::announceNewVolume() {
    auto& center = kit::NotificationCenter::defaultCenter();
    center.post(QStringLiteral("mode2dviewer"), this, QStringLiteral("0"));
    center.post(QStringLiteral("menuOpenDICOM"), nullptr);
}

bool ViewController2D::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _view)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (!droppedPath(enter->mimeData()).isEmpty())
            enter->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedPath(drop->mimeData());
        if (path.isEmpty())
            return true;
        drop->acceptProposedAction();
        // After the drop has ended: an alert must not run its loop inside the drag's.
        QMetaObject::invokeMethod(this, [this, path] { openPath(path); }, Qt::QueuedConnection);
        return true;
    }
    default: return false;
    }
}

void ViewController2D::setWindowTitle(const QString& volumeName) {
    const QString application = QStringLiteral("QX viewer");
    if (QWidget* window = _view ? _view->window() : nullptr)
        window->setWindowTitle(volumeName.isEmpty() ? application : volumeName + QStringLiteral(" — ") + application);
}

void ViewController2D::setVolumeLabels(const VolumeLoad& loaded) {
    const QXData& v = *loaded.volume;
    volumeName_ = loaded.volumeName;
    setWindowTitle(loaded.volumeName);
    imageMenu_->setFileWindows(loaded.windowSettings);
    valueUnit_ = loaded.modality == QLatin1String("CT") ? QStringLiteral("HU") : QString();
    annotationview_->setSliceWidth(static_cast<float>(v.width()));
    annotationview_->setSliceHeight(static_cast<float>(v.height()));
    annotationview_->setCellspaceX(v.cellspaceX());
    annotationview_->setCellspaceY(v.cellspaceY());
    patientNameLabel_->setText(QStringLiteral("Patient Name:") + loaded.patientName);
    patientIDLabel_->setText(QStringLiteral("ID:") + loaded.patientID);
    patientAgeLabel_->setText(QStringLiteral("Age:") + loaded.patientAge);
    patientSexLabel_->setText(QStringLiteral("Sex:") + loaded.patientSex);
    modalityLabel_->setText(loaded.modality);
    xfer2Label_->setText(loaded.transferSyntax);
    imageSizeLabel_->setText(QStringLiteral("%1%2%3").arg(QString::number(v.width()), QStringLiteral("x"),
                                                         QString::number(v.height())));
}

void ViewController2D::menuImportAction(QObject*) {
    qCDebug(qxUi, "menuImportAction@VC");
    kit::OpenPanel headerPanel = kit::OpenPanel::openPanel();
    headerPanel.setAllowedFileTypes(nrrdHeaderFileTypes());
    const int result = headerPanel.runModal();
    if (result == kit::OpenPanel::Cancel) {
        qCDebug(qxUi, "Cancel button was pressed.");
        return;
    }
    if (result != kit::OpenPanel::OK || headerPanel.URL().isEmpty())
        return;
    OpenRequest request;
    request.kind = OpenRequest::Kind::NRRD;
    request.files = {headerPanel.URL()};
    VolumeLoader loader(request);
    const std::optional<NRRDHeader>& header = loader.nrrdHeader();
    if (loader.refusal() || header->attachedDataOffset) {
        load(loader);
        return;
    }
    kit::OpenPanel dataPanel = kit::OpenPanel::openPanel();
    dataPanel.setAllowedFileTypes(nrrdDataFileTypes(header->fmt));
    dataPanel.setDirectoryURL(QFileInfo(request.files.first()).absolutePath());
    dataPanel.setNameFieldStringValue(header->fmt.dataFile);
    const int dataResult = dataPanel.runModal();
    if (dataResult == kit::OpenPanel::Cancel)
        qCDebug(qxUi, "Cancel button was pressed.");
    // Without a data file there is nothing to import; the user chose to stop.
    if (dataResult != kit::OpenPanel::OK || dataPanel.URL().isEmpty())
        return;
    loader.setDataPath(dataPanel.URL());
    load(loader);
}
