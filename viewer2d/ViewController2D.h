#pragma once

#include "kit/ViewController.h"
#include "kit/gpu/Device.h"
#include "loading/nrrd/NRRDHeader.h"
#include "loading/OpenRequest.h"
#include "loading/series/SeriesDictionary.h"
#include "loading/VolumeLoader.h"
#include "viewer2d/AnnotationView.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/Viewer3DLauncher.h"

#include <QLabel>
#include <QPointer>
#include <QSlider>

#include <functional>
#include <optional>
#include <memory>

class ImageMenu;
class LoadingIndicator;
class QXRenderer2D;

// The content of the 2D viewer window. When its view loads it gives the GPU view a device
// and the slice renderer, lays the measurement overlay over it, and keeps the window and
// slice labels in step with the renderer; the value readout follows the pointer. Folders,
// ".dcm" files and NRRD headers dropped on the view open as the open commands open them.
class ViewController2D : public kit::ViewController {
    Q_OBJECT

public:
    explicit ViewController2D(std::shared_ptr<gpu::Device> device = gpu::Device::systemDefault());
    ~ViewController2D() override;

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
    // The Image menu (window presets, fitted view, slice keys), which the window puts in its
    // menu bar.
    ImageMenu* imageMenu() const { return imageMenu_.get(); }

    bool tryToPerform(std::string_view selector, QObject* sender) override;

    // Opens a DICOM file or folder picked in the open panel.
    void menuOpenDicomAction(QObject* sender);
    // Imports an NRRD volume picked in two panels: its header, then its data file.
    void menuImportAction(QObject* sender);
    // Opens a folder or ".dcm" file as a series, or an NRRD header with its data file
    // beside it, without asking (the command line's PATH).
    void openPath(const QString& path);
    // Opens a 3D viewer on the volume shown, or says why it cannot.
    void menuShow3DViewerAction(QObject* sender);
    const Viewer3DLauncher& viewers3D() const { return viewers3D_; }

    // The series of the latest load; during a parallel load, the one being filled.
    const std::shared_ptr<SeriesDictionary>& dicomDictionary() const { return dicomDictionary_; }
    // True while files are being read.
    bool isLoading() const { return loading_; }

    void selectedZsliderAction(QObject* sender);
    // Rewrites the label that shows the renderer's value at `keyPath`.
    void observeValueForKeyPath(const QString& keyPath);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    // Takes folders and files dropped on the view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(const OpenRequest& request);
    void load(const VolumeLoader& loader);
    void completeLoad(quint64 load, const VolumeLoad& loaded, const std::shared_ptr<SeriesDictionary>& previous);
    void showSeries(const SeriesDictionary& dictionary);
    void showImport(const NRRDfmt& record);
    // What the overlay and the labels show of the volume, whichever way it came.
    void setVolumeLabels(const VolumeLoad& loaded);
    // Back to normal viewing and no measurement, for the volume that was just taken over.
    void announceNewVolume();
    quint64 beginLoad(const QString& what, int total, std::function<int()> progress);
    // Ends the load's progress display; false, and nothing ends, when a newer load began.
    bool finishLoad(quint64 load);
    // The readout of the voxel under `pointer` (view points), or none.
    void showReadout(std::optional<QPointF> pointer);
    // Names the volume shown, then the application.
    void setWindowTitle(const QString& volumeName);

    std::shared_ptr<gpu::Device> device_;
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
    std::unique_ptr<ImageMenu> imageMenu_;
    // Where the pointer is over the view, while it is; the readout follows slice changes.
    std::optional<QPointF> pointer_;
    // The stored values' unit: Hounsfield units for CT.
    QString valueUnit_ = QStringLiteral("HU");

    std::shared_ptr<SeriesDictionary> dicomDictionary_;
    QPointer<LoadingIndicator> loadingIndicator_;
    // Numbers the loads; only the latest one started may show what it read.
    quint64 loadsStarted_ = 0;
    // The latest load, given up when a newer one starts or the window goes.
    LoadCancellation currentLoad_;
    bool loading_ = false;
    // What names the volume shown in the window's title and the 3D viewers' titles.
    QString volumeName_ = QStringLiteral("Sample volume");
    Viewer3DLauncher viewers3D_;
};
