#pragma once

#include "document/VolumeDocument.h"
#include "kit/ui/ViewController.h"
#include "kit/gpu/Device.h"
#include "loading/OpenRequest.h"
#include "loading/series/SeriesDictionary.h"
#include "loading/VolumeLoader.h"
#include "viewer2d/AnnotationView.h"
#include "viewer2d/QXMTKView2D.h"

#include <QLabel>
#include <QPointer>
#include <QSlider>

#include <functional>
#include <optional>
#include <memory>

class ImageMenu;
class LoadingIndicator;
class PlanesController;
class QXRenderer2D;

// The content of the 2D viewer window, a view of a volume document: the slice view, and
// beside it in the three-plane layouts the two other planes (PlanesController). When its
// view loads it gives the GPU view a device and the slice renderer, lays the measurement overlay over it,
// and keeps the window and slice labels in step with the renderer; the value readout follows
// the pointer. The renderer shows the document's volume, and its window and slice follow
// the document's window and point and move them. The open commands and folders, ".dcm"
// files and NRRD headers dropped on the view load into the document; when the files hold
// several stacks, the series picker asks which one.
class ViewController2D : public kit::ViewController {
    Q_OBJECT

public:
    // Without a document, one of its own holding the sample volume.
    explicit ViewController2D(std::shared_ptr<gpu::Device> device = gpu::Device::systemDefault(),
                              std::shared_ptr<VolumeDocument> document = nullptr);
    ~ViewController2D() override;

    VolumeDocument& document() const { return *document_; }
    QXMTKView2D* gpuView() const { return _view; }
    QXRenderer2D* renderer() const { return renderer_.get(); }
    AnnotationView* annotationview() const { return annotationview_; }
    int mode2DViewer() const { return mode2DViewer_; }
    void setMode2DViewer(int mode) { mode2DViewer_ = mode; }

    // The interface document's outlets.
    QLabel* wwLabel() const { return wwLabel_; }
    QLabel* wlLabel() const { return wlLabel_; }
    QSlider* selectedZslider() const { return selectedZslider_; }
    QLabel* selectedZLabel() const { return selectedZLabel_; }
    QLabel* patientNameLabel() const { return patientNameLabel_; }
    QLabel* patientIDLabel() const { return patientIDLabel_; }
    QLabel* patientAgeLabel() const { return patientAgeLabel_; }
    QLabel* patientSexLabel() const { return patientSexLabel_; }
    QLabel* modalityLabel() const { return modalityLabel_; }
    QLabel* imageSizeLabel() const { return imageSizeLabel_; }
    QLabel* xfer2Label() const { return xfer2Label_; }
    // The voxel under the pointer; empty while the pointer is not over the slice.
    QLabel* valueLabel() const { return valueLabel_; }
    // The line under the slices that tells what is odd about the volume's slices (missing
    // slices, uneven steps, a gantry tilt); hidden when nothing is.
    QLabel* warningsLabel() const { return warningsLabel_; }
    // The Image menu (window presets, fitted view, slice keys), which the window puts in its
    // menu bar.
    ImageMenu* imageMenu() const { return imageMenu_.get(); }
    // The three-plane layouts and their Planes menu, which the window puts in its menu bar.
    PlanesController* planes() const { return planes_.get(); }

    bool tryToPerform(std::string_view selector, QObject* sender) override;

    // Opens a DICOM file or folder picked in the open panel.
    void menuOpenDicomAction(QObject* sender);
    // Imports an NRRD volume picked in two panels: its header, then its data file.
    void menuImportAction(QObject* sender);
    // Opens a folder or ".dcm" file as a series, or an NRRD header with its data file
    // beside it, without a panel (the command line's PATH, a drop).
    // `series` chooses a series of a DICOM path by UID or number; empty, the picker asks
    // when the files hold several stacks.
    void openPath(const QString& path, const QString& series = {});
    // Whether loads of several stacks ask in the series picker (the default) or open the
    // largest: a window that is only drawn into a file has nobody to ask.
    void setAsksForSeries(bool asks) { asksForSeries_ = asks; }

    // The series of the latest load; during a parallel load, the one being filled.
    const std::shared_ptr<SeriesDictionary>& dicomDictionary() const { return dicomDictionary_; }
    // True while files are being read.
    bool isLoading() const { return document_->isLoading(); }

    void selectedZsliderAction(QObject* sender);
    // Rewrites the label that shows the renderer's value at `keyPath`.
    void observeValueForKeyPath(const QString& keyPath);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    // Takes folders and files dropped on the view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(const OpenRequest& request);
    void load(const VolumeLoader& loader);
    void completeLoad(const VolumeLoad& loaded, const std::shared_ptr<SeriesDictionary>& previous);
    // Shows the document's volume: renderer, slider, labels, overlay, title.
    void showDocumentVolume();
    // Keeps the renderer's window and slice and the document's window and point in step.
    void followDocument();
    // What the overlay and the labels show of the volume, whichever way it came.
    void setVolumeLabels(const VolumeLoad& loaded);
    // Back to normal viewing and no measurement, for the volume that was just taken over.
    void announceNewVolume();
    // The readout of the voxel under `pointer` (view points), or none.
    void showReadout(std::optional<QPointF> pointer);
    // Names the volume shown, then the application.
    void setWindowTitle();

    std::shared_ptr<gpu::Device> device_;
    std::shared_ptr<VolumeDocument> document_;
    QPointer<QXMTKView2D> _view;
    std::unique_ptr<QXRenderer2D> renderer_;
    QPointer<AnnotationView> annotationview_;
    int mode2DViewer_ = 0;

    QPointer<QLabel> wwLabel_, wlLabel_;
    QPointer<QSlider> selectedZslider_;
    QPointer<QLabel> selectedZLabel_;
    QPointer<QLabel> patientNameLabel_, patientIDLabel_, patientAgeLabel_, patientSexLabel_;
    QPointer<QLabel> modalityLabel_, imageSizeLabel_, xfer2Label_;
    QPointer<QLabel> valueLabel_;
    QPointer<QLabel> warningsLabel_;
    std::unique_ptr<ImageMenu> imageMenu_;
    std::unique_ptr<PlanesController> planes_;
    // Where the pointer is over the view, while it is; the readout follows slice changes.
    std::optional<QPointF> pointer_;
    // The stored values' unit: Hounsfield units for CT.
    QString valueUnit_ = QStringLiteral("HU");

    std::shared_ptr<SeriesDictionary> dicomDictionary_;
    QPointer<LoadingIndicator> loadingIndicator_;
    // The document's load this window started; given up when the window goes.
    quint64 load_ = 0;
    bool asksForSeries_ = true;
};
