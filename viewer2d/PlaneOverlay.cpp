/*
 * Paints a plane's overlay in a transparent child widget that keeps its view's size. setContent
 * stores a PlaneOverlayContent and repaints only when it differs. paintEvent draws, in this order,
 * the crosshair lines, the measurement and its length, the four edge letters, the title and note,
 * and the readout, so later labels cover earlier lines. Content points have y running up and are
 * flipped into the widget's y-down coordinates. Every text goes through drawLabel, which elides
 * it, backs it with a translucent black box and anchors one corner or edge of that box at a point.
 */
#include "viewer2d/PlaneOverlay.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {

// kMargin keeps labels away from the widget's edges; kPadding is the gap between a label's text
// and its backing box on each side.
constexpr int kMargin = 6;
constexpr int kPadding = 3;

// Draws `text` on a dark backing with its box's `corner` at `at` (Qt::AlignLeft|Top places
// its top left there, and so on), shortened to `maxWidth`.
void drawLabel(QPainter& painter, const QString& text, QPointF at, Qt::Alignment corner, const QColor& color,
               int maxWidth) {
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(painter.font());
    // The text may use the maximum width less both paddings, never below zero; e.g. maxWidth 100
    // leaves 94 points, and a wider text is cut with an ellipsis at its end.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(maxWidth - 2 * kPadding, 0));
    const QSizeF box(metrics.horizontalAdvance(shown) + 2 * kPadding, metrics.height() + 2 * kPadding);
    QPointF topLeft = at;
    // Right alignment puts the anchor on the box's right edge and HCenter on its middle; otherwise
    // the anchor is the left edge.
    if (corner & Qt::AlignRight)
        topLeft.rx() -= box.width();
    else if (corner & Qt::AlignHCenter)
        topLeft.rx() -= box.width() / 2;
    // Vertically, Bottom puts the anchor on the box's lower edge and VCenter on its middle;
    // otherwise it is the top edge.
    if (corner & Qt::AlignBottom)
        topLeft.ry() -= box.height();
    else if (corner & Qt::AlignVCenter)
        topLeft.ry() -= box.height() / 2;
    const QRectF rect(topLeft, box);
    painter.fillRect(rect, QColor(0, 0, 0, 160));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, shown);
}

}  // namespace

QColor planeColor(PlaneKind kind) {
    switch (kind) {
    case PlaneKind::Axial:
        return QColor(255, 90, 90);
    case PlaneKind::Coronal:
        return QColor(90, 220, 90);
    case PlaneKind::Sagittal:
        return QColor(90, 160, 255);
    }
    // Reached only for a value outside the three listed kinds.
    return Qt::white;
}

PlaneOverlay::PlaneOverlay(QWidget& view) : QWidget(&view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(view.size());
    // Filtering the view's events is what lets the overlay follow the view's resizes in
    // eventFilter.
    view.installEventFilter(this);
}

void PlaneOverlay::setContent(const PlaneOverlayContent& content) {
    // Identical content returns early, so repeated refreshes with nothing new cause no repaint.
    if (content == content_)
        return;
    content_ = content;
    update();
}

bool PlaneOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        resize(parentWidget()->size());
    return QWidget::eventFilter(watched, event);
}

void PlaneOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double w = width(), h = height();
    // With a height of 400, a content point at y 100 from the bottom is drawn at y 300 from the
    // top.
    const auto flipped = [h](QPointF yUp) { return QPointF(yUp.x(), h - yUp.y()); };

    if (content_.crosshair) {
        const QPointF at = flipped(*content_.crosshair);
        painter.setPen(QPen(content_.verticalColor, 1));
        painter.drawLine(QPointF(at.x(), 0), QPointF(at.x(), h));
        painter.setPen(QPen(content_.horizontalColor, 1));
        painter.drawLine(QPointF(0, at.y()), QPointF(w, at.y()));
    }
    if (content_.measurement) {
        const QLineF line(flipped(content_.measurement->p1()), flipped(content_.measurement->p2()));
        painter.setPen(QPen(QColor(255, 220, 0), 2));
        painter.drawLine(line);
        QFont small = font();
        small.setPointSize(11);
        painter.setFont(small);
        // The length starts kMargin to the right of the second end, centred on it vertically, and
        // may use only the width left up to the right edge.
        drawLabel(painter, content_.length, line.p2() + QPointF(kMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                  QColor(255, 220, 0), static_cast<int>(w - line.p2().x() - kMargin));
    }

    QFont letters = font();
    letters.setPointSize(13);
    letters.setBold(true);
    painter.setFont(letters);
    const EdgeLetters& l = content_.letters;
    // Each edge letter may take a third of the width.
    const int edgeWidth = static_cast<int>(w / 3);
    drawLabel(painter, l.left, QPointF(kMargin, h / 2), Qt::AlignLeft | Qt::AlignVCenter, Qt::white, edgeWidth);
    drawLabel(painter, l.right, QPointF(w - kMargin, h / 2), Qt::AlignRight | Qt::AlignVCenter, Qt::white, edgeWidth);
    drawLabel(painter, l.top, QPointF(w / 2, kMargin), Qt::AlignHCenter | Qt::AlignTop, Qt::white, edgeWidth);
    drawLabel(painter, l.bottom, QPointF(w / 2, h - kMargin), Qt::AlignHCenter | Qt::AlignBottom, Qt::white,
              edgeWidth);

    QFont text = font();
    text.setPointSize(11);
    painter.setFont(text);
    const int lineWidth = static_cast<int>(w - 2 * kMargin);
    if (content_.titleCentred) {
        // The title goes just below the top letter's box: the margin, the letter font's height,
        // both paddings and a 4-point gap; the note goes one text box and 2 more points lower.
        const double below = kMargin + QFontMetrics(letters).height() + 2 * kPadding + 4;
        const int centreWidth = static_cast<int>(w / 3);
        drawLabel(painter, content_.title, QPointF(w / 2, below), Qt::AlignHCenter | Qt::AlignTop, content_.titleColor,
                  centreWidth);
        drawLabel(painter, content_.note, QPointF(w / 2, below + QFontMetrics(text).height() + 2 * kPadding + 2),
                  Qt::AlignHCenter | Qt::AlignTop, Qt::white, centreWidth);
    } else {
        // In the corner layout the title and note each get half the width less two margins, so
        // they do not run into each other.
        drawLabel(painter, content_.title, QPointF(kMargin, kMargin), Qt::AlignLeft | Qt::AlignTop, content_.titleColor,
                  static_cast<int>(w / 2 - 2 * kMargin));
        drawLabel(painter, content_.note, QPointF(w - kMargin, kMargin), Qt::AlignRight | Qt::AlignTop, Qt::white,
                  static_cast<int>(w / 2 - 2 * kMargin));
    }
    // The readout's bottom edge stands kMargin plus 22 points above the widget's bottom, at the
    // left.
    drawLabel(painter, content_.readout, QPointF(kMargin, h - kMargin - 22), Qt::AlignLeft | Qt::AlignBottom,
              Qt::white, lineWidth);
}
