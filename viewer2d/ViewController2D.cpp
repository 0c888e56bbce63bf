/*
 * Builds and wires the 2D viewer. loadView creates the planes container and the GPU view from the
 * UI form and stores its outlets. viewDidLoad then adds the measurement overlay, the renderer, the
 * Image menu, the planes controller and the label styling, so it needs loadView's stored widgets.
 * The renderer's wl, ww and selectedZ signals drive observeValueForKeyPath, which rewrites the
 * matching label, and the view's pointer signals drive showReadout. followDocument ties the
 * renderer's window and slice to the shared VolumeDocument in both directions.
 */
#include "viewer2d/ViewController2D.h"

#include "kit/ui/Font.h"
#include "viewer2d/AnnotationView.h"
#include "viewer2d/ImageMenu.h"
#include "viewer2d/PlanesController.h"
#include "viewer2d/PlanesView.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/VoxelReadout.h"

#include "ui_ViewController2D.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <array>
#include <cmath>

namespace {

const QColor kOverlayLabelColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.9f);

// The renderer's observed key paths, in the order they are observed.
struct Observation {
    // The key path passed to observeValueForKeyPath when `signal` fires.
    const char* keyPath;
    void (QXRenderer2D::*signal)();
};
// Only these three renderer signals reach the labels, and viewDidLoad connects them in this order.
constexpr std::array<Observation, 3> kObservations{{
    {"wl", &QXRenderer2D::wlChanged},
    {"ww", &QXRenderer2D::wwChanged},
    {"selectedZ", &QXRenderer2D::selectedZChanged},
}};

// The slice count is that of the volume shown, whatever was loaded and however.
QString sliceText(const QXRenderer2D& r) {
    // Shown one-based: slice index 0 of maximum index 462 reads "1/463".
    return QString::number(r.selectedZ() + 1) + QLatin1Char('/') + QString::number(r.selectedZMax() + 1);
}

// One row of kLabelUpdates: the key path it answers, the controller member holding the label, and
// the function that writes its text.
struct LabelUpdate {
    const char* keyPath;
    QPointer<QLabel> ViewController2D::*label;
    QString (*text)(const QXRenderer2D&);
};

}  // namespace

// A null document is replaced by one of its own holding the sample, so document_ is never null
// after construction.
ViewController2D::ViewController2D(std::shared_ptr<gpu::Device> device, std::shared_ptr<VolumeDocument> document)
    : device_(std::move(device)), document_(std::move(document)) {
    if (!document_) {
        document_ = std::make_shared<VolumeDocument>();
        document_->openSample();
    }
}

ViewController2D::~ViewController2D() {
    // Cancels only the load this window started. The delegate is cleared because the renderer,
    // owned here, dies with this object while the view may still exist.
    document_->cancelLoad(load_);
    if (_view)
        _view->setDelegate(nullptr);
}

QWidget* ViewController2D::loadView() {
    auto* planes = new PlanesView;
    // The UI form is laid onto the GPU view, so the labels and the slider belong to it. The planes
    // container is returned as this controller's view.
    auto* view = new QXMTKView2D(planes, nullptr);
    _view = view;
    Ui::ViewController2D ui;
    ui.setupUi(view);
    wwLabel_ = ui.wwLabel;
    wlLabel_ = ui.wlLabel;
    selectedZslider_ = ui.selectedZslider;
    selectedZLabel_ = ui.selectedZLabel;
    patientNameLabel_ = ui.patientNameLabel;
    patientIDLabel_ = ui.patientIDLabel;
    patientAgeLabel_ = ui.patientAgeLabel;
    patientSexLabel_ = ui.patientSexLabel;
    modalityLabel_ = ui.modalityLabel;
    imageSizeLabel_ = ui.imageSizeLabel;
    xfer2Label_ = ui.xfer2Label;
    valueLabel_ = ui.valueLabel;
    // Not part of the form: built here in amber on dark brown, hidden until setVolumeLabels gives
    // it text, and placed as the planes' footer.
    warningsLabel_ = new QLabel;
    warningsLabel_->setObjectName(QStringLiteral("warningsLabel"));
    warningsLabel_->setWordWrap(true);
    warningsLabel_->setMargin(4);
    warningsLabel_->setAutoFillBackground(true);
    QPalette amber = warningsLabel_->palette();
    amber.setColor(QPalette::Window, QColor(40, 30, 0));
    amber.setColor(QPalette::WindowText, QColor(255, 191, 0));
    warningsLabel_->setPalette(amber);
    warningsLabel_->hide();
    planes->setFooter(*warningsLabel_);
    // Each slider move goes to the renderer; code that positions the slider blocks its signals
    // first.
    connect(selectedZslider_, &QSlider::valueChanged, this, [this] { selectedZsliderAction(selectedZslider_); });
    return planes;
}

void ViewController2D::viewDidLoad() {
    kit::ViewController::viewDidLoad();

    // The overlay covers the view's rectangle, follows its frame and passes on to the view the
    // events it does not handle.
    annotationview_ = new AnnotationView(_view->rect(), _view);
    annotationview_->observeFrameOfView(*_view);
    annotationview_->raise();
    annotationview_->setNextResponder(_view);

    mode2DViewer_ = 0;

    // The view gets the device before the renderer is built on the view.
    _view->setDevice(device_);
    renderer_ = std::make_unique<QXRenderer2D>(*_view);
    if (const auto volume = document_->volume()) {
        // Where the document is: a window opened again shows the window and slice left.
        renderer_->setVolume(*volume, document_->record().photometric);
        renderer_->setWindow(document_->window().level, document_->window().width);
        // The point's voxel z is rounded to the nearest slice, so 12.6 shows slice 13.
        renderer_->showSlice(static_cast<int>(std::lround(document_->point().voxel[2])));
    }
    _view->setDelegate(renderer_.get());
    // Gives the renderer the current drawable size once, as a resize would, before any draw.
    renderer_->mtkViewDrawableSizeWillChange(*_view, _view->drawableSize());

    for (const Observation& o : kObservations)
        connect(renderer_.get(), o.signal, this, [this, keyPath = o.keyPath] {
            observeValueForKeyPath(QString::fromLatin1(keyPath));
        });

    // Pointer motion reaches the overlay first, which passes it on to the view: the readout
    // follows it; the view's drag sums never see it.
    annotationview_->setAcceptsMouseMovedEvents(true);
    connect(_view, &QXMTKView2D::pointerMoved, this, [this](QPointF at) { showReadout(at); });
    connect(_view, &QXMTKView2D::pointerLeft, this, [this] { showReadout(std::nullopt); });
    // After a slice change, the readout reads the new slice at the stored pointer position.
    connect(renderer_.get(), &QXRenderer2D::selectedZChanged, this, [this] { showReadout(pointer_); });
    // The overlay takes the new zoom and pan so its marks stay over the same millimetres, and the
    // readout is read again under the pointer.
    connect(renderer_.get(), &QXRenderer2D::placementChanged, this, [this] {
        annotationview_->followPlacement(renderer_->placement());
        showReadout(pointer_);
    });
    imageMenu_ = std::make_unique<ImageMenu>(*renderer_, *_view);
    // Shares the document, the device and the renderer, and works on the planes container that
    // loadView returned.
    planes_ = std::make_unique<PlanesController>(*document_, device_, static_cast<PlanesView&>(*view()), *_view,
                                                 *renderer_);
    // The measurement overlay stays on top of the planes' one, and of the labels.
    annotationview_->raise();
    planes_->setValueUnit(valueUnit_);
    // The fitted view fits every plane.
    connect(imageMenu_->fittedViewAction(), &QAction::triggered, planes_.get(), &PlanesController::fitAll);
    // Drops anywhere on the planes: the other planes' views leave them to the window's.
    for (QWidget* target : {static_cast<QWidget*>(_view), view()}) {
        target->setAcceptDrops(true);
        // eventFilter handles the drags and drops for both widgets.
        target->installEventFilter(this);
    }

    // Placeholder texts until a volume's labels are set. The loop below also gives each label the
    // overlay colour, the font and transparency to the mouse.
    const std::array<std::pair<QLabel*, const char*>, 11> initialTexts{{
        {wwLabel_, "WW"},
        {wlLabel_, "WL"},
        {patientNameLabel_, "Patient Name: BUNDLE"},
        {patientIDLabel_, "ID: 00000"},
        {patientAgeLabel_, "Age:"},
        {patientSexLabel_, "Sex:"},
        {selectedZLabel_, "1/463"},
        {modalityLabel_, "CT"},
        {imageSizeLabel_, "512x512"},
        {xfer2Label_, "LittleEndian"},
        {valueLabel_, ""},
    }};
    // The readout's backing, shown while it has a text.
    QPalette backing = valueLabel_->palette();
    // Semi-transparent black, drawn only while autoFillBackground is on, which showReadout sets.
    backing.setColor(QPalette::Window, QColor(0, 0, 0, 160));
    valueLabel_->setPalette(backing);
    // The Ignored horizontal policy lets the label be narrower than its text; showReadout elides
    // the text to fit.
    valueLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (const auto& [label, text] : initialTexts) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kOverlayLabelColor);
        label->setPalette(palette);
        label->setFont(kit::systemFontOfSize(14));
        // The labels lie over the image; clicks and drags belong to the view.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setText(QString::fromLatin1(text));
    }

    // A single-slice volume leaves the slider as the form had it. Otherwise the slider spans 0 to
    // depth - 1 but stays hidden, with the slice label shown instead. The blocker keeps
    // setValue(0) from reaching the renderer.
    if (renderer_->volume().depth() >= 2) {
        const QSignalBlocker quiet(selectedZslider_);
        selectedZslider_->setValue(0);
        selectedZslider_->setMinimum(0);
        selectedZslider_->setMaximum(static_cast<int>(renderer_->volume().depth() - 1));
        selectedZslider_->setHidden(true);
        selectedZLabel_->setHidden(false);
    }
    // A window opened on a volume loaded before it shows what that volume is.
    if (document_->hasVolume() && !document_->holdsSample())
        setVolumeLabels(document_->record());
    // Connected last, so the renderer changes made above are not sent back to the document.
    followDocument();
}

void ViewController2D::viewWillAppear() {
    kit::ViewController::viewWillAppear();
    // Only a loaded volume other than the sample names the window.
    if (document_->hasVolume() && !document_->holdsSample())
        setWindowTitle();
}

void ViewController2D::followDocument() {
    VolumeDocument* document = document_.get();
    // A replaced volume is shown through showDocumentVolume.
    connect(document, &VolumeDocument::volumeReplaced, this, &ViewController2D::showDocumentVolume);
    // The window goes from the renderer to the document on every change. It goes back from the
    // document to the renderer only when the values differ, so the two do not keep re-sending the
    // same window.
    const auto windowToDocument = [this] { document_->setWindow({renderer_->wl(), renderer_->ww()}); };
    connect(renderer_.get(), &QXRenderer2D::wlChanged, this, windowToDocument);
    connect(renderer_.get(), &QXRenderer2D::wwChanged, this, windowToDocument);
    connect(document, &VolumeDocument::windowChanged, this, [this] {
        const DisplayWindow w = document_->window();
        if (w.level != renderer_->wl() || w.width != renderer_->ww())
            renderer_->setWindow(w.level, w.width);
    });
    connect(renderer_.get(), &QXRenderer2D::selectedZChanged, this, [this] {
        // Keeps the point's x and y and moves only its z to the renderer's slice.
        Vector3 voxel = document_->point().voxel;
        voxel[2] = renderer_->selectedZ();
        document_->setPoint(voxel);
    });
    // From the document to the renderer: the point's z is rounded to the nearest slice.
    connect(document, &VolumeDocument::pointMoved, this,
            [this] { renderer_->showSlice(static_cast<int>(std::lround(document_->point().voxel[2]))); });
}

void ViewController2D::selectedZsliderAction(QObject*) {
    // Ignored before viewDidLoad has made the renderer, and for single-slice volumes.
    if (renderer_ && renderer_->volume().depth() >= 2)
        renderer_->setSelectedZ(selectedZslider_->value());
}

void ViewController2D::observeValueForKeyPath(const QString& keyPath) {
    static constexpr std::array<LabelUpdate, 3> kLabelUpdates{{
        {"ww", &ViewController2D::wwLabel_, [](const QXRenderer2D& r) { return "WW: " + QString::number(r.ww()); }},
        {"wl", &ViewController2D::wlLabel_, [](const QXRenderer2D& r) { return "WL: " + QString::number(r.wl()); }},
        {"selectedZ", &ViewController2D::selectedZLabel_, sliceText},
    }};
    // Only the row whose key path matches writes, and only while its label still exists; the
    // QPointer becomes null once the widget is destroyed.
    for (const LabelUpdate& u : kLabelUpdates)
        if (keyPath == QLatin1String(u.keyPath) && this->*u.label)
            (this->*u.label)->setText(u.text(*renderer_));
}

void ViewController2D::showReadout(std::optional<QPointF> pointer) {
    // Stored even without a label, so later slice and placement changes read again at the last
    // pointer position.
    pointer_ = pointer;
    if (!valueLabel_)
        return;
    // No pointer means no readout. readVoxel maps the view point through the placement onto the
    // selected slice, and may itself give none.
    const std::optional<VoxelReadout> readout =
        pointer ? readVoxel(renderer_->volume(), renderer_->selectedZ(), renderer_->photointerpret(),
                            renderer_->placement(), *pointer, valueUnit_)
                : std::nullopt;
    // The whole line stands on a backing that keeps it readable over bone, shortened to the
    // view's width rather than clipped.
    const QString text = readout ? readout->text() : QString();
    // Room is the view's width less 24 points and never negative, so a view 500 points wide leaves
    // 476 for the text.
    const int room = std::max(_view ? _view->width() - 24 : 0, 0);
    valueLabel_->setText(QFontMetrics(valueLabel_->font()).elidedText(text, Qt::ElideRight, room));
    // The backing shows only with a text, so an empty readout leaves no dark box.
    valueLabel_->setAutoFillBackground(!text.isEmpty());
}

