/*
 * Ties one reslice plane's view, renderer and overlay to the shared VolumeDocument. The
 * constructor builds them, then connects the document's window and point signals and the view's
 * input signals to handlers. Handlers either write to the document, whose signals come back to
 * move this plane's slice, or change the renderer's placement directly, and each ends in
 * refreshOverlay, which rebuilds the whole overlay content from the renderer, the document, the
 * last pointer and the measurement. Conversions between view points, plane millimetres and plane
 * positions all go through placement() at the view's current size.
 */
#include "viewer2d/PlanePane.h"

#include "document/VolumeDocument.h"

#include <QEvent>
#include <QLocale>

#include <cmath>

namespace {

QString slabText(const PlaneSlab& slab) {
    // Written as a negation so that a NaN thickness, like zero or a negative one, gives no slab
    // text.
    if (!(slab.thickness > 0))
        return {};
    const QString mode = slab.mode == SlabMode::Maximum ? QStringLiteral("MIP")
                         : slab.mode == SlabMode::Minimum ? QStringLiteral("MinIP")
                                                          : QStringLiteral("Mean");
    // The C locale keeps a decimal point; 'g' with 4 digits turns 12.345 into "12.35" and 2.5 into
    // "2.5".
    return QStringLiteral("  %1 %2 mm").arg(mode, QLocale::c().toString(slab.thickness, 'g', 4));
}

}  // namespace

PlanePane::PlanePane(VolumeDocument& document, std::shared_ptr<gpu::Device> device, QWidget* parent)
    : document_(document) {
    // The view belongs to the parent widget; the renderer is built from the view and owned here.
    view_ = new PlaneView(parent, std::move(device));
    view_->setPaused(false);
    renderer_ = std::make_unique<PlaneRenderer>(*view_);
    view_->setDelegate(renderer_.get());
    overlay_ = new PlaneOverlay(*view_);
    // The pane watches the view's resizes as well, since the overlay's view points change with the
    // view's size.
    view_->installEventFilter(this);
    followDocument();
    followView();
}

bool PlanePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize)
        refreshOverlay();
    return QObject::eventFilter(watched, event);
}

SlicePlacement PlanePane::placement() const {
    SlicePlacement p = renderer_->placement();
    // The renderer learns a new view size only when it next updates or redraws, so the current
    // size is set here for every conversion.
    p.setView(QSizeF(view_->size()));
    return p;
}

PlanePane::~PlanePane() {
    // The view may already be gone with its parent, which leaves the QPointer null; otherwise it
    // is detached so that it no longer calls the renderer, which is freed after this body.
    if (view_)
        view_->setDelegate(nullptr);
}

std::optional<PlaneKind> PlanePane::kind() const {
    return renderer_->plane() ? std::optional<PlaneKind>(renderer_->plane()->kind()) : std::nullopt;
}

void PlanePane::show(PlaneKind kind, std::shared_ptr<gpu::Texture> texture) {
    // A measurement's positions belong to the previous plane, so a new plane drops it.
    measurement_.reset();
    const std::shared_ptr<const QXData> volume = document_.volume();
    if (!texture || !volume) {
        // Without a texture or volume the renderer gets a plane of zero size, so nothing is drawn
        // and refreshOverlay clears the overlay.
        renderer_->setVolume(nullptr, SlicePlane(kind, {0, 0, 0}, {}), QXData{});
        refreshOverlay();
        return;
    }
    renderer_->setVolume(std::move(texture),
                         SlicePlane(kind, {volume->width(), volume->height(), volume->depth()}, document_.geometry()),
                         *volume);
    renderer_->setPhotometric(document_.record().photometric);
    renderer_->setWindow(document_.window().level, document_.window().width);
    // setVolume put the renderer on the middle slice; this moves it to the slice through the
    // document's point.
    renderer_->setSlice(renderer_->plane()->sliceThrough(document_.point().voxel));
    refreshOverlay();
}

void PlanePane::setTool(PlaneTool tool) {
    view_->setTool(tool);
    view_->setCursor(tool == PlaneTool::Window ? Qt::ArrowCursor : Qt::CrossCursor);
    // Leaving the Measure tool drops the measurement.
    if (tool != PlaneTool::Measure)
        measurement_.reset();
    refreshOverlay();
}

void PlanePane::setCrosshairShown(bool shown) {
    crosshairShown_ = shown;
    refreshOverlay();
}

void PlanePane::setValueUnit(const QString& unit) { valueUnit_ = unit; }

void PlanePane::fit() {
    renderer_->place(SlicePlacement{});
    refreshOverlay();
}

void PlanePane::followDocument() {
    connect(&document_, &VolumeDocument::windowChanged, this, [this] {
        // Only the picture depends on the window, so the overlay is left as it is.
        renderer_->setWindow(document_.window().level, document_.window().width);
        view_->setNeedsDisplay();
    });
    connect(&document_, &VolumeDocument::pointMoved, this, [this] {
        if (const auto& plane = renderer_->plane())
            renderer_->setSlice(plane->sliceThrough(document_.point().voxel));
        // The crosshair and readout depend on the point, so the overlay is rebuilt for the same
        // pointer position.
        showReadout(pointer_);
    });
}

void PlanePane::followView() {
    PlaneView* v = view_;
    connect(v, &PlaneView::activated, this, &PlanePane::activated);
    connect(v, &PlaneView::fitAllAsked, this, &PlanePane::fitAllAsked);
    connect(v, &PlaneView::fitAsked, this, &PlanePane::fit);
    connect(v, &PlaneView::crosshairPlaced, this, &PlanePane::placeCrosshair);
    // A drag right widens the window and a drag down lowers the level, one unit a point, as
    // in the slice view.
    connect(v, &PlaneView::windowDragged, this, [this](QPointF points) {
        const DisplayWindow w = document_.window();
        // Example: level 40 and width 400 dragged by (10, 5) become level 35 and width 410; the
        // width never goes below 1.
        document_.setWindow({w.level - static_cast<qint64>(points.y()),
                             std::max<qint64>(w.width + static_cast<qint64>(points.x()), 1)});
    });
    connect(v, &PlaneView::slicesStepped, this, [this](int slices) {
        const auto& plane = renderer_->plane();
        // With no plane or no slices there is nothing to step through.
        if (!plane || plane->slices() == 0)
            return;
        Vector3 position = plane->planePosition(document_.point().voxel);
        // The depth is rounded to the nearest slice, stepped and clamped; with 10 slices, 8.6
        // stepped by +3 gives 9 + 3 = 12, clamped to 9. The in-plane coordinates keep their
        // values, so only the slice changes.
        position[2] = std::clamp(std::round(position[2]) + slices, 0.0, static_cast<double>(plane->slices() - 1));
        document_.setPoint(plane->voxel(position));
    });
    connect(v, &PlaneView::zoomed, this, [this](double notches, QPointF at) {
        SlicePlacement p = placement();
        // Four notches double the zoom (2 to the power 4/4), one notch gives about 1.19, and
        // negative notches zoom out.
        p.zoomAbout(at, std::pow(2.0, notches / 4));
        renderer_->place(p);
        refreshOverlay();
    });
    connect(v, &PlaneView::panned, this, [this](QPointF points) {
        SlicePlacement p = placement();
        // The vertical component is negated to match the placement's y direction, which runs up.
        p.panBy(QPointF(points.x(), -points.y()));
        renderer_->place(p);
        refreshOverlay();
    });
    // The drag in progress and the finished one store their ends the same way.
    connect(v, &PlaneView::measuring, this, &PlanePane::showMeasurement);
    connect(v, &PlaneView::measured, this, &PlanePane::showMeasurement);
    connect(v, &PlaneView::pointerMoved, this, [this](QPointF at) { showReadout(at); });
    connect(v, &PlaneView::pointerLeft, this, [this] { showReadout(std::nullopt); });
}

std::optional<QPointF> PlanePane::planePositionAt(QPointF viewPoint) const {
    const auto& plane = renderer_->plane();
    // Millimetres have y up from the plane's bottom while rows count down, and whole positions are
    // voxel centres: with a column spacing of 0.5, x 10 mm gives column 19.5; with a height of 100
    // mm and row spacing 1, y 90 mm gives row 9.5.
    const std::optional<QPointF> mm = placement().toMillimetres(viewPoint);
    if (!plane || !mm)
        return std::nullopt;
    return QPointF(mm->x() / plane->columnSpacing() - 0.5,
                   (plane->heightMillimetres() - mm->y()) / plane->rowSpacing() - 0.5);
}

std::optional<QPointF> PlanePane::viewPointOf(double column, double row) const {
    const auto& plane = renderer_->plane();
    if (!plane)
        return std::nullopt;
    // The inverse of planePositionAt, through the same placement.
    return placement().toView(
        QPointF((column + 0.5) * plane->columnSpacing(), plane->heightMillimetres() - (row + 0.5) * plane->rowSpacing()));
}

void PlanePane::placeCrosshair(QPointF viewPoint) {
    const auto& plane = renderer_->plane();
    const std::optional<QPointF> at = planePositionAt(viewPoint);
    if (!plane || !at)
        return;
    // The point stays on this plane's slice; the document keeps it within the volume.
    document_.setPoint(plane->voxel({at->x(), at->y(), static_cast<double>(renderer_->slice())}));
}

void PlanePane::showReadout(std::optional<QPointF> pointer) {
    // The pointer is remembered so that a point move can rebuild the readout for the same place.
    pointer_ = pointer;
    refreshOverlay();
}

void PlanePane::showMeasurement(QPointF from, QPointF to) {
    const std::optional<QPointF> a = planePositionAt(from), b = planePositionAt(to);
    // If either end cannot be converted, the previous measurement is kept.
    if (a && b)
        measurement_ = std::array<QPointF, 2>{*a, *b};
    refreshOverlay();
}

void PlanePane::refreshOverlay() {
    PlaneOverlayContent c;
    const auto& plane = renderer_->plane();
    const std::shared_ptr<const QXData> volume = document_.volume();
    // Empty content clears every text and line.
    if (!plane || !volume || plane->slices() == 0) {
        overlay_->setContent(c);
        return;
    }
    const VolumeGeometry& geometry = document_.geometry();
    c.letters = plane->letters();
    // The slice is shown counting from one: slice 255 of 512 reads "256/512", followed by the slab
    // text if there is one.
    c.title = QStringLiteral("%1 %2/%3").arg(plane->name()).arg(renderer_->slice() + 1).arg(plane->slices()) +
              slabText(renderer_->slab());
    c.titleColor = planeColor(plane->kind());
    if (!plane->oriented())
        c.note = QStringLiteral("orientation unknown");
    const Vector3 point = plane->planePosition(document_.point().voxel);
    if (crosshairShown_)
        if (const std::optional<QPointF> at = viewPointOf(point[0], point[1])) {
            c.crosshair = *at;
            c.verticalColor = planeColor(planeAcross(plane->across().volumeAxis, geometry));
            c.horizontalColor = planeColor(planeAcross(plane->down().volumeAxis, geometry));
        }
    // Only a volume that holds every voxel its sizes promise is read.
    if (pointer_ && volume->hasVolume())
        if (const std::optional<QPointF> at = planePositionAt(*pointer_)) {
            // The position is rounded to the nearest voxel, and a readout is made only inside the
            // plane's columns and rows.
            const double column = std::round(at->x()), row = std::round(at->y());
            if (column >= 0 && row >= 0 && column < static_cast<double>(plane->columns()) &&
                row < static_cast<double>(plane->rows())) {
                const Vector3 voxel = plane->voxel({column, row, static_cast<double>(renderer_->slice())});
                const auto at3 = [&](std::size_t i) { return static_cast<std::uint64_t>(voxel[i]); };
                // Voxels are stored x fastest, then y, then z: for 512 by 512 slices, voxel (10,
                // 20, 3) is at (3·512 + 20)·512 + 10 = 796682.
                const std::uint64_t index = (at3(2) * volume->height() + at3(1)) * volume->width() + at3(0);
                // The voxel data is read as signed 16-bit values.
                const auto* voxels = reinterpret_cast<const std::int16_t*>(volume->data()->constData());
                const Vector3 mm = geometry.millimetres(voxel);
                const QLocale locale = QLocale::c();
                c.readout = QStringLiteral("%1  voxel %2, %3, %4   %5, %6, %7 mm   %8")
                                .arg(plane->name())
                                .arg(voxel[0])
                                .arg(voxel[1])
                                .arg(voxel[2])
                                .arg(locale.toString(mm[0], 'f', 1), locale.toString(mm[1], 'f', 1),
                                     locale.toString(mm[2], 'f', 1))
                                .arg(QString::number(voxels[index]) +
                                     (valueUnit_.isEmpty() ? QString() : QLatin1Char(' ') + valueUnit_));
            }
        }
    if (measurement_) {
        // The stored ends are turned back into view points on every refresh, so the line follows
        // zoom and pan.
        const std::optional<QPointF> a = viewPointOf((*measurement_)[0].x(), (*measurement_)[0].y());
        const std::optional<QPointF> b = viewPointOf((*measurement_)[1].x(), (*measurement_)[1].y());
        if (a && b) {
            c.measurement = QLineF(*a, *b);
            // The length comes from plane positions times spacing: 30 columns and 40 rows at 0.5
            // mm give hypot(15, 20) = 25.0 mm.
            const double dx = ((*measurement_)[1].x() - (*measurement_)[0].x()) * plane->columnSpacing();
            const double dy = ((*measurement_)[1].y() - (*measurement_)[0].y()) * plane->rowSpacing();
            c.length = QStringLiteral("%1 mm").arg(QLocale::c().toString(std::hypot(dx, dy), 'f', 1));
        }
    }
    overlay_->setContent(c);
}
