// The 2D viewer controller's commands that open volumes: DICOM series and NRRD imports.
#include "viewer2d/ViewController2D.h"

#include "kit/Alert.h"
#include "kit/Dispatch.h"
#include "kit/Log.h"
#include "kit/NotificationCenter.h"
#include "kit/OpenPanel.h"
#include "loading/NRRDData.h"
#include "loading/OpenRequest.h"
#include "loading/SeriesArrangement.h"
#include "loading/SeriesReader.h"
#include "viewer2d/LoadingIndicator.h"
#include "viewer2d/QXRenderer2D.h"

#include <QDir>
#include <QFileInfo>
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

std::optional<NRRDHeader> readHeaderOrAlert(const QString& path) {
    QString error;
    auto header = readNRRDHeader(path, &error);
    if (!header)
        showAlert(QStringLiteral("The NRRD header could not be read"), error);
    return header;
}

}  // namespace

bool ViewController2D::tryToPerform(std::string_view selector, QObject* sender) {
    static constexpr std::array<kit::Action<ViewController2D>, 2> kActions{{
        {"menuOpenDicomAction", &ViewController2D::menuOpenDicomAction},
        {"menuImportAction", &ViewController2D::menuImportAction},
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

void ViewController2D::openPath(const QString& path) { open(OpenRequest::forPath(path, true)); }

void ViewController2D::open(const OpenRequest& request) {
    switch (request.kind) {
    case OpenRequest::Kind::Refused:
        showAlert(request.messageText, request.informativeText);
        return;
    case OpenRequest::Kind::Series:
        loadSeriesFiles(request.files);
        return;
    case OpenRequest::Kind::NRRD:
        break;
    }
    const QString& headerPath = request.files.first();
    const auto header = readHeaderOrAlert(headerPath);
    if (!header)
        return;
    importNRRD(*header, headerPath,
               header->attachedDataOffset ? headerPath : QFileInfo(headerPath).dir().filePath(header->fmt.dataFile));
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

void ViewController2D::loadSeriesFiles(const QStringList& files) {
    const auto n = static_cast<int>(files.size());
    auto dictionary = std::make_shared<SeriesDictionary>(n);
    std::shared_ptr<SeriesDictionary> previous = std::exchange(dicomDictionary_, dictionary);
    const quint64 load = beginLoad(QStringLiteral("Reading %1 files").arg(n), n,
                                   [weak = std::weak_ptr(dictionary)] {
                                       const auto d = weak.lock();
                                       return d ? static_cast<int>(d->count()) : 0;
                                   });
    // The completion may come after this window closed, or after a newer load began.
    readSeries(files, dictionary, [self = QPointer(this), load, files, dictionary, previous] {
        if (self)
            self->completeSeriesLoad(load, files, dictionary, previous);
    });
}

void ViewController2D::completeSeriesLoad(quint64 load, const QStringList& files,
                                          const std::shared_ptr<SeriesDictionary>& dictionary,
                                          const std::shared_ptr<SeriesDictionary>& previous) {
    if (!finishLoad(load))
        return;
    const SeriesArrangement arrangement = arrangeSeries(dictionary->reads());
    if (arrangement.refused()) {
        dicomDictionary_ = previous;
        showAlert(QStringLiteral("The series could not be opened"), arrangement.refusal);
        return;
    }
    dictionary->setSlices(arrangement.slices, arrangement.cellSpaceZ);
    const SeriesDictionary::Record first = dictionary->value(QStringLiteral("1"));
    {
        // Positioning the slider is not a user's move: it must not reach the renderer.
        const QSignalBlocker quiet(selectedZslider_);
        selectedZslider_->setValue(0);
        selectedZslider_->setMinimum(0);
        selectedZslider_->setMaximum(static_cast<int>(dictionary->count() - 1));
        selectedZslider_->setHidden(true);
    }
    selectedZLabel_->setHidden(files.size() == 1);
    renderer_->updateDataWithDicomDictionary2(*dictionary);
    announceNewVolume();
    labelStep(*first);
    if (!arrangement.notice.isEmpty())
        showAlert(QStringLiteral("Some files were not opened"), arrangement.notice);
}

void ViewController2D::announceNewVolume() {
    auto& center = kit::NotificationCenter::defaultCenter();
    center.post(QStringLiteral("mode2dviewer"), this, QStringLiteral("0"));
    center.post(QStringLiteral("menuOpenDICOM"), nullptr);
}

void ViewController2D::labelStep(const QXDicomFile& r) {
    setVolumeLabels({r.width(), r.height(), r.cellSpaceX(), r.cellSpaceY(), r.patientName(), r.patientID(),
                     r.patientAge(), r.patientSex(), r.modality(), r.xfer2()});
}

void ViewController2D::setVolumeLabels(const VolumeLabels& v) {
    annotationview_->setSliceWidth(static_cast<float>(v.width));
    annotationview_->setSliceHeight(static_cast<float>(v.height));
    annotationview_->setCellspaceX(v.cellspaceX);
    annotationview_->setCellspaceY(v.cellspaceY);
    patientNameLabel_->setText(QStringLiteral("Patient Name:") + v.patientName);
    patientIDLabel_->setText(QStringLiteral("ID:") + v.patientID);
    patientAgeLabel_->setText(QStringLiteral("Age:") + v.patientAge);
    patientSexLabel_->setText(QStringLiteral("Sex:") + v.patientSex);
    modalityLabel_->setText(v.modality);
    xfer2Label_->setText(v.xfer2);
    imageSizeLabel_->setText(QStringLiteral("%1%2%3").arg(QString::number(v.width), QStringLiteral("x"),
                                                         QString::number(v.height)));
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
    const QString headerPath = headerPanel.URL();
    const auto header = readHeaderOrAlert(headerPath);
    if (!header)
        return;
    if (header->attachedDataOffset) {
        importNRRD(*header, headerPath, headerPath);
        return;
    }
    kit::OpenPanel dataPanel = kit::OpenPanel::openPanel();
    dataPanel.setAllowedFileTypes(nrrdDataFileTypes(header->fmt));
    dataPanel.setDirectoryURL(QFileInfo(headerPath).absolutePath());
    dataPanel.setNameFieldStringValue(header->fmt.dataFile);
    const int dataResult = dataPanel.runModal();
    if (dataResult == kit::OpenPanel::Cancel)
        qCDebug(qxUi, "Cancel button was pressed.");
    // Without a data file there is nothing to import; the user chose to stop.
    if (dataResult != kit::OpenPanel::OK || dataPanel.URL().isEmpty())
        return;
    importNRRD(*header, headerPath, dataPanel.URL());
}

void ViewController2D::importNRRD(const NRRDHeader& header, const QString& headerPath, const QString& dataPath) {
    {
        const QSignalBlocker quiet(selectedZslider_);
        selectedZslider_->setValue(0);
    }
    const quint64 load = beginLoad(QStringLiteral("Reading %1").arg(QFileInfo(dataPath).fileName()), 0, nullptr);
    // Reading and inflating a large volume takes a while: off the main thread, so the
    // viewer stays usable; the result is shown from the main thread.
    dispatch::globalQueue().async([self = QPointer(this), load, header, headerPath, dataPath] {
        QString error;
        NRRDfmt record = header.fmt;
        record.data = readNRRDData(header, dataPath, &error);
        dispatch::mainQueue().async([self, load, record = std::move(record), headerPath, error] {
            if (self)
                self->completeNRRDImport(load, record, headerPath, error);
        });
    });
}

void ViewController2D::completeNRRDImport(quint64 load, NRRDfmt record, const QString& headerPath,
                                          const QString& error) {
    if (!finishLoad(load))
        return;
    if (!record.data) {
        showAlert(QStringLiteral("The NRRD volume could not be imported"), error);
        return;
    }
    // The shown volume is no longer a series.
    dicomDictionary_ = std::make_shared<SeriesDictionary>();
    renderer_->updateVolumeDataWithNRRDfmt(&record);
    announceNewVolume();
    {
        const QSignalBlocker quiet(selectedZslider_);
        selectedZslider_->setMaximum(static_cast<int>(record.depth) - 1);
    }
    selectedZLabel_->setHidden(false);
    setVolumeLabels({record.width, record.height, record.cellspaceX, record.cellspaceY,
                     QFileInfo(headerPath).completeBaseName(), {}, {}, {}, QStringLiteral("OT"),
                     QStringLiteral("NRRD ") + record.encoding});
}
