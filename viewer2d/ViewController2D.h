#pragma once

#include "kit/ViewController.h"
#include "kit/gpu/Device.h"
#include "viewer2d/AnnotationView.h"
#include "viewer2d/QXMTKView2D.h"

#include <QLabel>
#include <QPointer>
#include <QSlider>

#include <memory>

class QXRenderer2D;

// The content of the 2D viewer window. When its view loads it gives the GPU view a device
// and the slice renderer, lays the measurement overlay over it, and keeps the window and
// slice labels in step with the renderer.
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

    void selectedZsliderAction(QObject* sender);
    // Rewrites the label that shows the renderer's value at `keyPath`.
    void observeValueForKeyPath(const QString& keyPath);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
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
};
