/*
 * Builds the 3D viewer's content and wires it together. loadView makes the split view, with the
 * volume view and its form's sliders and labels on top and the curve editor below. viewDidLoad,
 * which relies on that exact layout, makes the renderer, sets it as delegate of both panes and
 * refreshes the point marker, orientation marker and window label after each drawn frame. The
 * editor pane's height is kept in the user defaults and clamped on every divider move;
 * placingCLUT_ tells the controller's own placing apart from user drags. Each clipping slider goes
 * through moveClipBound, which keeps a voxel between the two bounds of its axis.
 */
#include "viewer3d/ViewController3D.h"

#include "clut/CLUTOpacityModel.h"
#include "clut/editor/CLUTOpacityView.h"
#include "kit/ui/Font.h"
#include "kit/core/UserDefaults.h"
#include "viewer3d/PointMarker.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/QXSplitView.h"

#include "ui_ViewController3D.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QSplitterHandle>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

const QColor kLabelColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.9f);

// Slider steps to renderer values: upper 30 gives 0.30, lower 20 gives 0.5 − 0.20 = 0.30, rotation
// 157 gives 1.57 radians.
float upperBound(const QSlider& slider) { return static_cast<float>(0.01 * slider.value()); }
float lowerBound(const QSlider& slider) { return static_cast<float>(0.5 - 0.01 * slider.value()); }
float radians(const QSlider& slider) { return static_cast<float>(0.01 * slider.value()); }

// The curve's points in order, as a QVariantList of QPointF that the user defaults can store.
QVariant archivedCurve(const QList<QPointF>& curve) {
    QVariantList points;
    for (const QPointF& p : curve)
        points << p;
    return points;
}

}  // namespace

ViewController3D::ViewController3D(std::shared_ptr<gpu::Device> device) : device_(std::move(device)) {}

// Both panes point at renderer_, which is destroyed with this controller, so their delegate is
// cleared first; the QPointer checks skip panes that are already gone.
ViewController3D::~ViewController3D() {
    if (_qxmtkview)
        _qxmtkview->setDelegate(nullptr);
    if (clutopacityview_)
        clutopacityview_->setDelegate(nullptr);
}

QXSplitView* ViewController3D::splitview() const { return _splitview; }
QXMTKView3D* ViewController3D::qxmtkview() const { return _qxmtkview; }
CLUTOpacityView* ViewController3D::clutopacityview() const { return clutopacityview_; }

QWidget* ViewController3D::loadView() {
    auto* splitview = new QXSplitView;
    auto* volumeView = new QXMTKView3D(nullptr, nullptr);
    Ui::ViewController3D ui;
    ui.setupUi(volumeView);
    xslider_ = ui.xslider;
    xbtmslider_ = ui.xbtmslider;
    yslider_ = ui.yslider;
    ybtmslider_ = ui.ybtmslider;
    zslider_ = ui.zslider;
    zbtmslider_ = ui.zbtmslider;
    zrotslider_ = ui.zrotslider;

    // Pairs each slider outlet with its action. The loop connects valueChanged to the action with
    // the slider as sender, and hides every slider and its label, to match showIntercept_ and
    // showZrot_ starting false.
    static constexpr std::array<std::pair<QPointer<QSlider> ViewController3D::*, void (ViewController3D::*)(QObject*)>,
                                7>
        kActions{{
            {&ViewController3D::xslider_, &ViewController3D::xslideraction},
            {&ViewController3D::xbtmslider_, &ViewController3D::xbtmslideraction},
            {&ViewController3D::yslider_, &ViewController3D::yslideraction},
            {&ViewController3D::ybtmslider_, &ViewController3D::ybtmslideraction},
            {&ViewController3D::zslider_, &ViewController3D::zslideraction},
            {&ViewController3D::zbtmslider_, &ViewController3D::zbtmslideraction},
            {&ViewController3D::zrotslider_, &ViewController3D::zrotslideraction},
        }};
    for (const auto& [outlet, action] : kActions) {
        QSlider* slider = this->*outlet;
        connect(slider, &QSlider::valueChanged, this, [this, slider, action] { (this->*action)(slider); });
        setSliderHidden(slider, true);
    }
    // The level and width the right drag works with, in the lower left corner.
    windowLabel_ = new QLabel(volumeView);
    // windowLabel_ is made before this loop, so it gets the same colour, font and mouse
    // transparency as the form's labels.
    for (QLabel* label : volumeView->findChildren<QLabel*>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kLabelColor);
        label->setPalette(palette);
        label->setFont(kit::systemFontOfSize(12));
        // The labels lie over the volume; drags there turn it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A translucent black backing behind the label's text, painted because autoFillBackground is
    // on.
    QPalette backing = windowLabel_->palette();
    backing.setColor(QPalette::Window, QColor(0, 0, 0, 160));
    windowLabel_->setPalette(backing);
    windowLabel_->setAutoFillBackground(true);
    windowLabel_->setContentsMargins(4, 2, 4, 2);
    windowLabel_->hide();  // until a frame gives it a text

    // The order matters: viewDidLoad reads the volume view back as widget 0 and the editor as
    // widget 1.
    splitview->addWidget(volumeView);
    splitview->addWidget(new CLUTOpacityView);
    // The volume takes what the window gains; the editor keeps its height.
    splitview->setStretchFactor(0, 1);
    splitview->setStretchFactor(1, 0);
    // Only the editor can be collapsed; clutPaneMoved counts a pane dragged to zero as hidden.
    splitview->setCollapsible(0, false);
    return splitview;
}

void ViewController3D::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // view() is the split view loadView returned, which is what makes these static casts hold.
    _splitview = static_cast<QXSplitView*>(view());
    // The split view lays itself out as it moves the divider.
    _splitview->setPosition(_splitview->height(), 0);
    isCLUTViewHidden_ = true;

    _qxmtkview = static_cast<QXMTKView3D*>(_splitview->widget(0));
    _qxmtkview->setDevice(device_);
    renderer_ = std::make_unique<QXRenderer3D>(*_qxmtkview);
    // The renderer is handed the current drawable size itself, because it becomes the view's
    // delegate only on the next line.
    renderer_->mtkViewDrawableSizeWillChange(*_qxmtkview, _qxmtkview->drawableSize());
    _qxmtkview->setDelegate(renderer_.get());

    clutopacityview_ = static_cast<CLUTOpacityView*>(_splitview->widget(1));
    clutopacityview_->setDelegate(renderer_.get());
    // clutPaneMoved handles every divider move, whether a user drag or a showCLUT or hideCLUT
    // placement.
    connect(_splitview, &QSplitter::splitterMoved, this, &ViewController3D::clutPaneMoved);

    showIntercept_ = false;
    showZrot_ = false;

    // Three slots follow each frameDrawn: the marker ring, the window label and the orientation
    // marker are all refreshed from the frame just drawn.
    pointMarker_ = new PointMarker(*_qxmtkview);
    connect(renderer_.get(), &QXRenderer3D::frameDrawn, this, &ViewController3D::placePointMarker);

    connect(renderer_.get(), &QXRenderer3D::frameDrawn, this, &ViewController3D::showWindowValues);
    orientationMarker_ = new OrientationMarker(*_qxmtkview);
    connect(renderer_.get(), &QXRenderer3D::frameDrawn, this, &ViewController3D::showOrientation);

    // In colour the right drag moves and widens the curves together, one undo step a drag;
    // in grey and in the projections it moves the window (the renderer takes it from the
    // view's sums).
    connect(_qxmtkview, &QXMTKView3D::rightDragBegan, this, [this] {
        CLUTOpacityModel& curves = clutopacityview_->model();
        // std::exchange reads and clears the flag in one step. A group still open from an earlier
        // drag is closed before a new one can begin.
        if (std::exchange(draggingCurves_, false))
            curves.endUndoGrouping();
        // In grey and in the projections the renderer moves the window itself, so no curve group
        // is opened.
        if (renderer_->state().usesWindow())
            return;
        curves.beginUndoGrouping();
        draggingCurves_ = true;
    });
    // Drag y grows downward, hence the minus. A drag 3 points up and 5 right passes 6 and 10.
    connect(_qxmtkview, &QXMTKView3D::rightDragged, this, [this](QPointF delta) {
        if (draggingCurves_)
            clutopacityview_->model().moveAndWidenCurves(-2 * delta.y(), 2 * delta.x());
    });
    connect(_qxmtkview, &QXMTKView3D::rightDragEnded, this, [this] {
        if (std::exchange(draggingCurves_, false))
            clutopacityview_->model().endUndoGrouping();
    });
}

QString ViewController3D::windowValuesText() const {
    if (!renderer_)
        return {};
    const VolumeViewingState& state = renderer_->state();
    std::optional<CLUTOpacityModel::CurvesWindow> window;
    // In grey the level and width are the state's own window; in colour they come from the
    // editor's curves. With neither, the text is empty.
    if (state.usesWindow())
        window = CLUTOpacityModel::CurvesWindow{static_cast<double>(state.wl()), static_cast<double>(state.ww())};
    else if (clutopacityview_)
        window = clutopacityview_->model().curvesWindow();
    if (!window)
        return {};
    // Values are rounded to the nearest integer, so a level of 299.6 reads "WL: 300".
    return QStringLiteral("WL: %1 WW: %2").arg(std::lround(window->level)).arg(std::lround(window->width));
}

void ViewController3D::showOrientation() {
    if (!orientationMarker_ || !renderer_)
        return;
    const VolumeViewingState& state = renderer_->state();
    // The marker gets the view matrix only when the volume has patient axes; otherwise it is given
    // nothing.
    orientationMarker_->setView(state.hasPatientAxes() ? std::optional(state.uniforms().viewMatrix) : std::nullopt);
}

void ViewController3D::showWindowValues() {
    if (!windowLabel_)
        return;
    const QString text = windowValuesText();
    // An empty text hides the label. The size is fitted before the move, which needs the new
    // height to keep the label 8 points in from the left and bottom edges.
    windowLabel_->setHidden(text.isEmpty());
    windowLabel_->setText(text);
    windowLabel_->adjustSize();
    windowLabel_->move(8, _qxmtkview->height() - windowLabel_->height() - 8);
}

bool ViewController3D::pointMarkerShown() {
    // A missing key gives an invalid QVariant, whose toBool is false.
    return kit::UserDefaults::standard().objectForKey(QStringLiteral("crosshairIn3D")).toBool();
}

void ViewController3D::setPointMarkerShown(bool shown) {
    kit::UserDefaults::standard().setObject(shown, QStringLiteral("crosshairIn3D"));
    // The ring is placed again at once instead of waiting for the next frame.
    placePointMarker();
}

void ViewController3D::setPointMarker(std::optional<std::array<double, 3>> voxel) {
    markedVoxel_ = voxel;
    placePointMarker();
}

void ViewController3D::placePointMarker() {
    if (!pointMarker_ || !renderer_)
        return;
    const std::optional<QPointF> device =
        markedVoxel_ && pointMarkerShown() ? renderer_->state().deviceCoordinates(*markedVoxel_) : std::nullopt;
    // Device coordinates run from −1 to 1 on each axis. A point outside that range, like a missing
    // voxel or a hidden marker, takes the ring away.
    if (!device || std::fabs(device->x()) > 1 || std::fabs(device->y()) > 1) {
        pointMarker_->setPosition(std::nullopt);
        return;
    }
    const QSizeF size(_qxmtkview->size());
    // Device y points up and widget y down, so y is flipped. On a 400×300 view, device (0.5, 0.5)
    // lands at (300, 75).
    pointMarker_->setPosition(QPointF((device->x() + 1) / 2 * size.width(), (1 - device->y()) / 2 * size.height()));
}

double ViewController3D::clutPaneHeight() const {
    const QVariant kept = kit::UserDefaults::standard().objectForKey(QLatin1String(kCLUTPaneHeightKey));
    bool number = false;
    const double height = kept.toDouble(&number);
    // The lower end of the range is raised to at least the minimum so std::clamp gets lo ≤ hi. In
    // a 200-tall split, half is 100, so the result is 120. In a 300-tall split, a kept 200 gives
    // 150.
    const double half = std::max(kMinimumCLUTPaneHeight, _splitview->height() / 2.0);
    // A stored value that is not a number, or is infinite or NaN, falls back to the first-shown
    // height.
    return std::clamp(number && std::isfinite(height) ? height : kCLUTPaneHeight, kMinimumCLUTPaneHeight, half);
}

void ViewController3D::showCLUT() {
    // The rollback holds placingCLUT_ true only while the divider moves, so clutPaneMoved neither
    // re-clamps nor stores the height. It goes back to false when the scope ends.
    const QScopedValueRollback placing(placingCLUT_, true);
    _splitview->setPosition(_splitview->height() - clutPaneHeight(), 0);
    // Set after the move, this overrides whatever clutPaneMoved worked out during it.
    isCLUTViewHidden_ = false;
}

void ViewController3D::clutPaneMoved() {
    const int total = _splitview->height();
    // The pane's height runs from the divider's top to the bottom, so the divider is included.
    const double pane = total - _splitview->handle(1)->geometry().top();
    isCLUTViewHidden_ = _splitview->sizes().value(1) == 0;
    // The controller's own placing goes as far as the panes' least sizes let it.
    if (isCLUTViewHidden_ || placingCLUT_)
        return;
    const double half = std::max(kMinimumCLUTPaneHeight, total / 2.0);
    // With a total of 600 and the divider at 500, the pane is 100. It is kept at 120 and the
    // divider moves to 480.
    const double kept = std::clamp(pane, kMinimumCLUTPaneHeight, half);
    if (kept != pane) {
        // Any nested clutPaneMoved from this move returns at the check above.
        const QScopedValueRollback placing(placingCLUT_, true);
        _splitview->setPosition(total - kept, 0);
    }
    // The clamped height is stored whether or not it differed from the dragged one.
    kit::UserDefaults::standard().setObject(kept, QLatin1String(kCLUTPaneHeightKey));
}

void ViewController3D::hideCLUT() {
    const QScopedValueRollback placing(placingCLUT_, true);
    _splitview->setPosition(_splitview->height(), 0);
    isCLUTViewHidden_ = true;
}

bool ViewController3D::tryToPerform(std::string_view selector, QObject*) {
    // Any other selector returns false, so it is left unhandled here.
    if (selector != "hideCLUT")
        return false;
    hideCLUT();
    return true;
}

void ViewController3D::setSliderHidden(QSlider* slider, bool hidden) {
    slider->setHidden(hidden);
    // A label counts as the slider's when its buddy is that slider. Only the slider parent's
    // children are searched.
    for (QLabel* label : slider->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == slider)
            label->setHidden(hidden);
}

void ViewController3D::showInterceptSlider() {
    // The flag says whether the group is shown. Passed as hidden, it shows a hidden group or hides
    // a shown one, and then it flips.
    for (QSlider* slider : {xslider_, xbtmslider_, yslider_, ybtmslider_, zslider_, zbtmslider_})
        setSliderHidden(slider, showIntercept_);
    showIntercept_ = !showIntercept_;
}

void ViewController3D::showZrotSlider() {
    setSliderHidden(zrotslider_, showZrot_);
    showZrot_ = !showZrot_;
}

void ViewController3D::moveClipBound(std::size_t axis, bool upperMoved) {
    QSlider& upper = *std::array{xslider_, yslider_, zslider_}[axis];
    QSlider& lower = *std::array{xbtmslider_, ybtmslider_, zbtmslider_}[axis];
    const std::uint64_t voxels = renderer_->state().dimensions()[axis];
    // A voxel is a fraction of the axis, and 100 × that fraction is the same distance in slider
    // steps. An axis of zero voxels only stops the bounds from crossing.
    const double voxel = voxels > 0 ? 1.0 / static_cast<double>(voxels) : 0.0;
    // The least step of the moved slider that keeps a voxel between the bounds (in steps: the
    // upper bound is its value, the lower one 50 less its value); the slider is stopped
    // there, which calls its action again with the stopped value.
    QSlider& moved = upperMoved ? upper : lower;
    // Example with 50 voxels, so one voxel is 2 steps. If the lower slider is at 20, the lower
    // bound is 30 steps, and a moved upper slider must reach at least 32.
    const double least = (upperMoved ? 50.0 - lower.value() : 50.0 - upper.value()) + 100 * voxel;
    // The small tolerance keeps float error from rounding an exact 32 up to 33. The cap at the
    // slider's maximum means a slider already at its maximum never gets a setValue.
    const int stop = std::min(static_cast<int>(std::ceil(least - 1e-9)), moved.maximum());
    if (moved.value() < stop) {
        moved.setValue(stop);
        return;
    }
    using Bound = void (VolumeViewingState::*)(float);
    // Setters indexed by axis, so one path serves x, y and z.
    static constexpr std::array<Bound, 3> kUpper{&VolumeViewingState::setXcept, &VolumeViewingState::setYcept,
                                                 &VolumeViewingState::setZcept};
    static constexpr std::array<Bound, 3> kLower{&VolumeViewingState::setXceptBtm, &VolumeViewingState::setYceptBtm,
                                                 &VolumeViewingState::setZceptBtm};
    VolumeViewingState& state = renderer_->state();
    if (upperMoved)
        (state.*kUpper[axis])(upperBound(upper));
    else
        (state.*kLower[axis])(lowerBound(lower));
}

void ViewController3D::xslideraction(QObject*) { moveClipBound(0, true); }
void ViewController3D::xbtmslideraction(QObject*) { moveClipBound(0, false); }
void ViewController3D::yslideraction(QObject*) { moveClipBound(1, true); }
void ViewController3D::ybtmslideraction(QObject*) { moveClipBound(1, false); }
void ViewController3D::zslideraction(QObject*) { moveClipBound(2, true); }
void ViewController3D::zbtmslideraction(QObject*) { moveClipBound(2, false); }
void ViewController3D::zrotslideraction(QObject*) { renderer_->state().setZrot(radians(*zrotslider_)); }

void ViewController3D::viewWillDisappear() {
    kit::ViewController::viewWillDisappear();
    // Nothing is stored when the editor is gone or has no curves.
    if (!clutopacityview_ || clutopacityview_->curves2().isEmpty())
        return;
    kit::UserDefaults::standard().setObject(archivedCurve(clutopacityview_->curves2().first()),
                                            QStringLiteral("curveR"));
}
