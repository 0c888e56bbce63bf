/*
 * Runs the two resliced plane panes beside the stored-slice view: it builds the Planes menu, keeps
 * the layout and sampling in user defaults, forwards the tool, crosshair, sampling and slab to the
 * panes, and draws an overlay on the slice view. The volume texture is uploaded lazily, at most
 * once per volume, the first time a three-plane layout is shown. Point moves switch the panes to
 * nearest sampling until a single-shot timer sees the point rest. The constructor must create the
 * panes before handing their views to the layout, and build the menu before setLayout, so that the
 * layout actions exist to be checked.
 */
#include "viewer2d/PlanesController.h"

#include "document/VolumeDocument.h"
#include "kit/core/Log.h"
#include "kit/core/UserDefaults.h"
#include "kit/gpu/VolumeTexture.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"

#include <QActionGroup>

#include <cmath>

namespace {

const QString kLayoutKey = QStringLiteral("planeLayout");
const QString kSamplingKey = QStringLiteral("planeSampling");
// How long the point stays still before the planes are drawn linearly again: longer than the
// gap between the events of a slow drag, short enough not to be seen waiting.
constexpr int kRestMilliseconds = 150;

// The two planes other than the stored slices', in the order axial, coronal, sagittal.
std::array<PlaneKind, 2> otherPlanes(PlaneKind stored) {
    // Example: stored coronal slices give {Axial, Sagittal}; the n < 2 guard keeps the array from
    // overflowing.
    std::array<PlaneKind, 2> others{};
    std::size_t n = 0;
    for (const PlaneKind kind : {PlaneKind::Axial, PlaneKind::Coronal, PlaneKind::Sagittal})
        if (kind != stored && n < 2)
            others[n++] = kind;
    return others;
}

}  // namespace

PlanesController::PlanesController(VolumeDocument& document, std::shared_ptr<gpu::Device> device, PlanesView& planes,
                                   QXMTKView2D& sliceView, QXRenderer2D& sliceRenderer)
    : document_(document), device_(std::move(device)), planes_(planes), sliceView_(&sliceView),
      sliceRenderer_(sliceRenderer) {
    for (auto& pane : panes_) {
        pane = std::make_unique<PlanePane>(document_, device_, &planes_);
        PlanePane* p = pane.get();
        // The active pane index is 0 or 1, found by comparing the sender with the first pane.
        connect(p, &PlanePane::activated, this, [this, p] { activePane_ = p == panes_[0].get() ? 0 : 1; });
        connect(p, &PlanePane::fitAllAsked, this, &PlanesController::fitAll);
    }
    planes_.setViews(sliceView, *panes_[0]->view(), *panes_[1]->view());
    sliceOverlay_ = new PlaneOverlay(sliceView);
    // Raised so the overlay draws above the slice view.
    sliceOverlay_->raise();

    const kit::UserDefaults& defaults = kit::UserDefaults::standard();
    // Any stored value other than "nearest", including none, means linear.
    sampling_ = defaults.objectForKey(kSamplingKey).toString() == QLatin1String("nearest") ? PlaneSampling::Nearest
                                                                                          : PlaneSampling::Linear;
    for (auto& pane : panes_)
        pane->renderer().setSampling(sampling_);

    connect(&document_, &VolumeDocument::volumeReplaced, this, [this] {
        // A new volume drops the old texture and allows one new upload attempt.
        texture_.reset();
        textureTried_ = false;
        showVolume();
    });
    connect(&document_, &VolumeDocument::pointMoved, this, &PlanesController::refreshSliceOverlay);
    // Every point move switches the panes to nearest sampling and restarts the timer; after 150 ms
    // without a move, the timeout draws them linearly again.
    connect(&document_, &VolumeDocument::pointMoved, this, &PlanesController::pointMoving);
    rest_.setSingleShot(true);
    rest_.setInterval(kRestMilliseconds);
    connect(&rest_, &QTimer::timeout, this, [this] { setPanesMoving(false); });
    connect(&sliceRenderer_, &QXRenderer2D::placementChanged, this, &PlanesController::refreshSliceOverlay);
    connect(&sliceRenderer_, &QXRenderer2D::selectedZChanged, this, &PlanesController::refreshSliceOverlay);
    connect(&sliceView, &QXMTKView2D::leftPointer, this, [this](QPointF at) {
        if (tool_ == PlaneTool::Crosshair)
            placeCrosshairInSliceView(at);
    });
    modeObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("mode2dviewer"), nullptr, [this](const kit::Notification& note) {
            // The notification's object is a number as a string: 1 is the measure tool, 2 the
            // crosshair tool, and anything else the window tool. The Crosshair Tool action posts
            // 2.
            const int mode = note.object.toString().toInt();
            setTool(mode == 1 ? PlaneTool::Measure : mode == 2 ? PlaneTool::Crosshair : PlaneTool::Window);
        });

    buildMenu();
    const std::optional<PlaneLayout> saved =
        planeLayoutNamed(defaults.objectForKey(kLayoutKey).toString());
    // Without a saved or known layout, the single plane is used.
    setLayout(saved.value_or(PlaneLayout::Single));
}

// The menu is created without a parent, so the controller deletes it, and the actions parented to
// it go with it.
PlanesController::~PlanesController() { delete menu_.data(); }

void PlanesController::buildMenu() {
    menu_ = new QMenu(QStringLiteral("&Planes"));
    QWidget* window = &planes_;
    const auto add = [&](const QString& title, const QKeySequence& key, auto act) {
        auto* action = new QAction(title, menu_);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, action, act);
        menu_->addAction(action);
        // Adding each action to the window as well makes its shortcut work in the window while the
        // menu is closed.
        window->addAction(action);
        return action;
    };
    auto* layouts = new QActionGroup(menu_);
    const std::array<std::pair<PlaneLayout, const char*>, 3> titles{{
        {PlaneLayout::Single, "&Single Plane"},
        {PlaneLayout::OneLargeTwoSmall, "&One Large, Two Small"},
        {PlaneLayout::ThreeEqual, "&Three Equal"},
    }};
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const PlaneLayout layout = titles[i].first;
        // Shortcuts are Ctrl+Shift+1 to Ctrl+Shift+3, by position in titles.
        QAction* action = add(QString::fromLatin1(titles[i].second),
                              QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(i + 1)), [this, layout] { setLayout(layout); });
        action->setCheckable(true);
        layouts->addAction(action);
        layoutActions_[i] = action;
    }
    menu_->addSeparator();
    QAction* crosshair = add(QStringLiteral("Show &Crosshair"), QKeySequence(Qt::Key_X),
                             [this] { setCrosshairShown(!crosshairShown_); });
    crosshair->setCheckable(true);
    crosshair->setChecked(true);
    // This runs after the toggle connected in add, so the check mark follows crosshairShown_
    // whatever it was before.
    connect(crosshair, &QAction::triggered, crosshair, [this, crosshair] { crosshair->setChecked(crosshairShown_); });
    add(QStringLiteral("Crosshair &Tool"), QKeySequence(Qt::Key_C), [] {
        kit::NotificationCenter::defaultCenter().post(QStringLiteral("mode2dviewer"), nullptr, QStringLiteral("2"));
    });
    add(QStringLiteral("&Fit All Planes"), QKeySequence(Qt::Key_F), [this] { fitAll(); });
    QAction* nearest = add(QStringLiteral("&Nearest Voxel"), QKeySequence(Qt::Key_N), [this] {
        setSampling(sampling_ == PlaneSampling::Linear ? PlaneSampling::Nearest : PlaneSampling::Linear);
    });
    nearest->setCheckable(true);
    nearest->setChecked(sampling_ == PlaneSampling::Nearest);
    connect(nearest, &QAction::triggered, nearest,
            [this, nearest] { nearest->setChecked(sampling_ == PlaneSampling::Nearest); });

    QMenu* slab = menu_->addMenu(QStringLiteral("S&lab"));
    const std::array<std::pair<const char*, double>, 5> thicknesses{{
        {"&No Slab", 0}, {"&5 mm", 5}, {"1&0 mm", 10}, {"&20 mm", 20}, {"&40 mm", 40}}};
    for (const auto& [title, mm] : thicknesses) {
        auto* action = slab->addAction(QString::fromLatin1(title));
        connect(action, &QAction::triggered, action, [this, mm = mm] {
            // A thickness keeps the active pane's mode, and a mode action keeps its thickness;
            // only the active pane's slab changes.
            PlaneSlab s = panes_[static_cast<std::size_t>(activePane_)]->renderer().slab();
            s.thickness = mm;
            setActiveSlab(s);
        });
    }
    slab->addSeparator();
    const std::array<std::pair<const char*, SlabMode>, 3> modes{{
        {"Ma&ximum (MIP)", SlabMode::Maximum}, {"Mi&nimum (MinIP)", SlabMode::Minimum}, {"&Mean", SlabMode::Mean}}};
    for (const auto& [title, mode] : modes) {
        auto* action = slab->addAction(QString::fromLatin1(title));
        connect(action, &QAction::triggered, action, [this, mode = mode] {
            PlaneSlab s = panes_[static_cast<std::size_t>(activePane_)]->renderer().slab();
            s.mode = mode;
            setActiveSlab(s);
        });
    }
}

void PlanesController::setLayout(PlaneLayout layout) {
    planes_.setLayout(layout);
    kit::UserDefaults::standard().setObject(planeLayoutKey(layout), kLayoutKey);
    for (std::size_t i = 0; i < layoutActions_.size(); ++i)
        if (layoutActions_[i])
            layoutActions_[i]->setChecked(static_cast<int>(i) == static_cast<int>(layout));
    showVolume();
}

void PlanesController::showVolume() {
    const std::shared_ptr<const QXData> volume = document_.volume();
    // In the single layout, or with no volume, only the overlay is updated, which hides it.
    if (!showsThreePlanes() || !volume) {
        refreshSliceOverlay();
        return;
    }
    // The upload waits for a layout that shows the resliced planes: the single layout
    // costs no more than the slice view alone.
    if (!textureTried_) {
        textureTried_ = true;
        QString failure;
        if (document_.record().photometric == 0)
            qCInfo(qxRender) << "colour volumes are shown in their stored slices only";
        else if (volume->hasVolume())
            texture_ = gpu::newVolumeTexture(*device_, reinterpret_cast<const std::int16_t*>(volume->data()->constData()),
                                             {volume->width(), volume->height(), volume->depth()}, &failure);
        if (!texture_ && !failure.isEmpty())
            qCWarning(qxRender).noquote() << "the planes cannot be shown:" << failure;
    }
    const SlicePlane stored =
        SlicePlane::asStored({volume->width(), volume->height(), volume->depth()}, document_.geometry());
    const std::array<PlaneKind, 2> kinds = otherPlanes(stored.kind());
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        // Panes are shown even when texture_ is null.
        panes_[i]->show(kinds[i], texture_);
        panes_[i]->setTool(tool_);
        panes_[i]->setCrosshairShown(crosshairShown_);
    }
    refreshSliceOverlay();
}

void PlanesController::setTool(PlaneTool tool) {
    tool_ = tool;
    for (auto& pane : panes_)
        pane->setTool(tool);
    if (sliceView_)
        sliceView_->setCursor(tool == PlaneTool::Crosshair ? Qt::CrossCursor : Qt::ArrowCursor);
}

void PlanesController::setCrosshairShown(bool shown) {
    crosshairShown_ = shown;
    for (auto& pane : panes_)
        pane->setCrosshairShown(shown);
    refreshSliceOverlay();
}

void PlanesController::setSampling(PlaneSampling sampling) {
    sampling_ = sampling;
    kit::UserDefaults::standard().setObject(sampling == PlaneSampling::Nearest ? QStringLiteral("nearest")
                                                                               : QStringLiteral("linear"),
                                            kSamplingKey);
    for (auto& pane : panes_) {
        pane->renderer().setSampling(sampling);
        // Asks each view to draw again with the new sampling.
        pane->view()->setNeedsDisplay();
    }
}

void PlanesController::pointMoving() {
    // In the single layout the panes are not shown, so point moves are left alone there.
    if (!showsThreePlanes())
        return;
    setPanesMoving(true);
    rest_.start();
}

void PlanesController::setPanesMoving(bool moving) {
    for (auto& pane : panes_)
        pane->renderer().setMoving(moving);
}

void PlanesController::setActiveSlab(const PlaneSlab& slab) {
    PlanePane& pane = *panes_[static_cast<std::size_t>(activePane_)];
    pane.renderer().setSlab(slab);
    pane.view()->setNeedsDisplay();
    pane.setCrosshairShown(crosshairShown_);
}

void PlanesController::fitAll() {
    // Fitting all also resets the slice view's own zoom and pan.
    sliceRenderer_.resetPlacement();
    for (auto& pane : panes_)
        pane->fit();
}

void PlanesController::setValueUnit(const QString& unit) {
    for (auto& pane : panes_)
        pane->setValueUnit(unit);
}

SlicePlacement PlanesController::slicePlacement() const {
    SlicePlacement p = sliceRenderer_.placement();
    if (sliceView_)
        p.setView(QSizeF(sliceView_->size()));
    return p;
}

void PlanesController::placeCrosshairInSliceView(QPointF viewPoint) {
    const QXData& v = sliceRenderer_.volume();
    const std::optional<QPointF> mm = slicePlacement().toMillimetres(viewPoint);
    if (!mm || !(v.cellspaceX() > 0) || !(v.cellspaceY() > 0))
        return;
    const double height = static_cast<double>(v.height()) * v.cellspaceY();
    // Millimetres are measured from voxel edges, y up, while voxel indices are centres, y down.
    // Example: with 0.5 mm spacing, x = 1.25 mm gives 2.5 - 0.5 = voxel 2. z stays on the slice
    // shown.
    document_.setPoint({mm->x() / v.cellspaceX() - 0.5, (height - mm->y()) / v.cellspaceY() - 0.5,
                        static_cast<double>(sliceRenderer_.selectedZ())});
}

// The slice view's own labels stay as they are; in the three-plane layouts the overlay adds
// the letters, the plane's name and the crosshair.
void PlanesController::refreshSliceOverlay() {
    if (!sliceOverlay_)
        return;
    const std::shared_ptr<const QXData> volume = document_.volume();
    PlaneOverlayContent c;
    if (showsThreePlanes() && volume) {
        const SlicePlane stored =
            SlicePlane::asStored({volume->width(), volume->height(), volume->depth()}, document_.geometry());
        c.letters = stored.letters();
        c.title = stored.name();
        c.titleCentred = true;
        c.titleColor = planeColor(stored.kind());
        if (!stored.oriented())
            c.note = QStringLiteral("orientation unknown");
        const QXData& v = sliceRenderer_.volume();
        const Vector3& point = document_.point().voxel;
        // Maps the point back the other way: voxel centre (i + 0.5) times the spacing, with y
        // flipped. The crosshair is drawn only when that point maps into the view.
        const double height = static_cast<double>(v.height()) * v.cellspaceY();
        if (crosshairShown_)
            if (const std::optional<QPointF> at = slicePlacement().toView(
                    QPointF((point[0] + 0.5) * v.cellspaceX(), height - (point[1] + 0.5) * v.cellspaceY()))) {
                c.crosshair = *at;
                c.verticalColor = planeColor(planeAcross(0, document_.geometry()));
                c.horizontalColor = planeColor(planeAcross(1, document_.geometry()));
            }
    }
    sliceOverlay_->setContent(c);
    // The overlay shows only in the three-plane layouts.
    sliceOverlay_->setVisible(showsThreePlanes());
}
