#pragma once

#include "kit/ui/ViewController.h"
#include "kit/gpu/Device.h"
#include "viewer3d/OrientationMarker.h"
#include "viewer3d/PointMarker.h"

#include <QLabel>
#include <QPointer>
#include <QSlider>

#include <array>
#include <memory>
#include <optional>

class CLUTOpacityView;
class QXMTKView3D;
class QXRenderer3D;
class QXSplitView;

// The content of a 3D viewer window: a split view with the volume on top and the
// transfer-function editor below. When its view loads it makes the volume renderer, the
// delegate of both panes, and collapses the editor. The window's toolbar shows and hides the
// editor and the slider groups; each slider sets one renderer property.
class ViewController3D : public kit::ViewController {
    Q_OBJECT

public:
    explicit ViewController3D(std::shared_ptr<gpu::Device> device = gpu::Device::systemDefault());
    ~ViewController3D() override;

    QXSplitView* splitview() const;
    QXMTKView3D* qxmtkview() const;
    QXRenderer3D* renderer() const { return renderer_.get(); }
    CLUTOpacityView* clutopacityview() const;

    bool isCLUTViewHidden() const { return isCLUTViewHidden_; }
    bool showIntercept() const { return showIntercept_; }
    void setShowIntercept(bool show) { showIntercept_ = show; }
    bool showZrot() const { return showZrot_; }
    void setShowZrot(bool show) { showZrot_ = show; }

    // The interface document's outlets.
    QSlider* xslider() const { return xslider_; }
    QSlider* xbtmslider() const { return xbtmslider_; }
    QSlider* yslider() const { return yslider_; }
    QSlider* ybtmslider() const { return ybtmslider_; }
    QSlider* zslider() const { return zslider_; }
    QSlider* zbtmslider() const { return zbtmslider_; }
    QSlider* zrotslider() const { return zrotslider_; }

    // The editor pane's height when first shown, divider included. The user drags it from
    // kMinimumCLUTPaneHeight up to half the split view; the height left is kept in the user
    // defaults under kCLUTPaneHeightKey for every later editor.
    static constexpr double kCLUTPaneHeight = 200;
    static constexpr double kMinimumCLUTPaneHeight = 120;
    static constexpr const char* kCLUTPaneHeightKey = "CLUTPaneHeight";
    // The height a shown editor takes: the kept one, within the bounds of the split view now.
    double clutPaneHeight() const;
    void showCLUT();
    void hideCLUT();
    // Each call flips its group: the first shows the sliders, the next hides them.
    void showInterceptSlider();
    void showZrotSlider();

    // Upper bounds: 0.01 per step; lower bounds: 0.5 less 0.01 per step; z rotation: 0.01
    // radian per step. Each reads its own slider. A bound never passes the other bound of
    // its axis: its slider stops where one voxel lies between them.
    void xslideraction(QObject* sender);
    void xbtmslideraction(QObject* sender);
    void yslideraction(QObject* sender);
    void ybtmslideraction(QObject* sender);
    void zslideraction(QObject* sender);
    void zbtmslideraction(QObject* sender);
    void zrotslideraction(QObject* sender);

    // The point found in the planes (a voxel position of the volume shown), drawn as a ring
    // in the picture while `pointMarkerShown`; none hides it.
    void setPointMarker(std::optional<std::array<double, 3>> voxel);
    PointMarker* pointMarker() const { return pointMarker_; }
    // The patient's directions in the view's corner, turned with the last frame.
    OrientationMarker* orientationMarker() const { return orientationMarker_; }
    // The user's setting "crosshairIn3D", off until turned on; kept for the next window.
    static bool pointMarkerShown();
    void setPointMarkerShown(bool shown);

    // What the view's corner says of the level and width the right drag works with: the
    // window in grey, where the curves lie together in colour ("WL: 300 WW: 1200").
    QString windowValuesText() const;

    // Answers "hideCLUT", which the editor's Close sends.
    bool tryToPerform(std::string_view selector, QObject* sender) override;

    // Keeps the editor's first curve in the user defaults under "curveR": its points in
    // order. With no curve nothing is stored.
    void viewWillDisappear() override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    // Shows the level and width of the last frame in the view's lower left corner.
    void showWindowValues();
    // Turns the orientation marker as the last frame saw the patient.
    void showOrientation();
    // Puts the ring where the marked point lies in the last frame.
    void placePointMarker();
    // Sets the renderer's bound of the moved clipping slider of an axis (0 x, 1 y, 2 z), or
    // stops the slider where one voxel lies between its bound and the other (its action then
    // runs again with the stopped value).
    void moveClipBound(std::size_t axis, bool upperMoved);
    // A slider and the label that names it are shown and hidden together.
    void setSliderHidden(QSlider* slider, bool hidden);

    std::shared_ptr<gpu::Device> device_;
    QPointer<QXSplitView> _splitview;
    QPointer<QXMTKView3D> _qxmtkview;
    std::unique_ptr<QXRenderer3D> renderer_;
    QPointer<CLUTOpacityView> clutopacityview_;
    QPointer<PointMarker> pointMarker_;
    QPointer<QLabel> windowLabel_;
    QPointer<OrientationMarker> orientationMarker_;
    bool draggingCurves_ = false;
    std::optional<std::array<double, 3>> markedVoxel_;
    // The divider moved (by the user or by a show or hide): a pane dragged open counts as
    // shown, one dragged shut as hidden; a shown pane is kept within its bounds and its
    // height kept for the next editor.
    void clutPaneMoved();

    bool isCLUTViewHidden_ = true;
    // The divider is being placed by the controller, not dragged.
    bool placingCLUT_ = false;
    bool showIntercept_ = false;
    bool showZrot_ = false;
    QPointer<QSlider> xslider_, xbtmslider_, yslider_, ybtmslider_, zslider_, zbtmslider_, zrotslider_;
};
