/*
 * Draws a small compass of the patient's six directions in the bottom-right corner of its parent
 * view. setView stores the camera's view matrix and shows or hides the widget. letters turns each
 * direction into a point and a depth in the marker, and paintEvent draws those points from back to
 * front. An event filter on the parent re-places the marker whenever the parent is resized.
 */
#include "viewer3d/OrientationMarker.h"

#include "kit/ui/Font.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// One end of an axis: its letter, its unit vector in the patient's space and the colour it shares
// with its opposite end.
struct Direction {
    char letter;
    Float3 patient;  // LPS
    QColor colour;
};

// The order here is the order letters() returns, and paintEvent relies on it: it looks up each
// letter's colour by the same index.
const std::array<Direction, 6> kDirections{{
    {'L', {1, 0, 0}, QColor(80, 140, 255)},
    {'R', {-1, 0, 0}, QColor(80, 140, 255)},
    {'P', {0, 1, 0}, QColor(80, 220, 80)},
    {'A', {0, -1, 0}, QColor(80, 220, 80)},
    {'S', {0, 0, 1}, QColor(255, 90, 90)},
    {'I', {0, 0, -1}, QColor(255, 90, 90)},
}};

// Half the marker less room for a letter.
constexpr double kReach = OrientationMarker::kSide / 2.0 - 12;

}  // namespace

// The marker is a child of the view and is sized once to kSide by kSide. It stays hidden until
// setView is given a matrix.
OrientationMarker::OrientationMarker(QWidget& view) : QWidget(&view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(kSide, kSide);
    place();
    view.installEventFilter(this);
    hide();
}

// An unchanged matrix returns early, so the marker is not repainted needlessly.
void OrientationMarker::setView(const std::optional<Float4x4>& view) {
    if (view == view_)
        return;
    view_ = view;
    setVisible(view_.has_value());
    update();
}

// Each direction is multiplied with w = 0, so only the matrix's rotation acts on it. Its x and y
// set where it lands, and -z says how much it points at the eye. With kSide 84, kReach is 30: a
// direction that ends up straight to the right in the view (e.x = 1, e.y = 0) lands at (72, 42).
std::vector<OrientationMarker::Letter> OrientationMarker::letters() const {
    std::vector<Letter> result;
    if (!view_)
        return result;
    const QPointF centre(kSide / 2.0, kSide / 2.0);
    for (const Direction& d : kDirections) {
        // A direction (w 0) in the view's space: x right, y up, +z from the eye to the target.
        const Float4 e = *view_ * Float4{d.patient.x, d.patient.y, d.patient.z, 0};
        result.push_back({QChar::fromLatin1(d.letter), centre + kReach * QPointF(e.x, -e.y), -e.z});
    }
    return result;
}

// The marker follows only its parent's resizes. Every event still passes on, so the view itself
// loses none.
bool OrientationMarker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

// Keeps an 8-point gap from the parent's right and bottom edges: in an 800 by 600 view the
// marker's top-left corner is at (708, 508).
void OrientationMarker::place() {
    if (const QWidget* view = parentWidget())
        move(view->width() - kSide - 8, view->height() - kSide - 8);
}

void OrientationMarker::paintEvent(QPaintEvent*) {
    std::vector<Letter> shown = letters();
    if (shown.empty())
        return;
    // Far ends first, so that the ends towards the eye stand in front.
    std::vector<std::size_t> order(shown.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts ascending by towardsEye, so that ends pointing away from the eye are painted first.
    std::sort(order.begin(), order.end(), [&shown](std::size_t a, std::size_t b) {
        return shown[a].towardsEye < shown[b].towardsEye;
    });
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(kit::systemFontOfSize(11));
    const QPointF centre(kSide / 2.0, kSide / 2.0);
    for (const std::size_t i : order) {
        const Letter& l = shown[i];
        // Indexed by i, not by drawing order, because shown holds the directions in kDirections
        // order.
        const QColor colour = kDirections[i].colour;
        painter.setPen(QPen(colour, 2));
        // The line stops at three quarters of the way to the letter, which leaves room for the
        // letter itself.
        painter.drawLine(centre, centre + (l.at - centre) * 0.75);
        const QRectF box(l.at.x() - 7, l.at.y() - 7, 14, 14);
        // A dark copy of the letter one point down and to the right gives it a shadow, so it reads
        // over any background.
        painter.setPen(QPen(QColor(0, 0, 0, 200), 3));
        painter.drawText(box.translated(1, 1), Qt::AlignCenter, QString(l.letter));
        // Ends that face the eye are drawn lighter (130), and ends that face away are drawn darker
        // (lighter(80) darkens).
        painter.setPen(colour.lighter(l.towardsEye >= 0 ? 130 : 80));
        painter.drawText(box, Qt::AlignCenter, QString(l.letter));
    }
}
