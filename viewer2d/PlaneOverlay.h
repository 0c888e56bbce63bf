#pragma once

#include "document/SlicePlane.h"

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

// The colour that stands for a plane: its crosshair line in the other planes and its title.
QColor planeColor(PlaneKind kind);

// What a plane's overlay shows over it.
struct PlaneOverlayContent {
    EdgeLetters letters;
    // "Coronal 256/512", and the slab when there is one.
    QString title;
    QColor titleColor = Qt::white;
    // Said when the volume's orientation is unknown.
    QString note;
    // The title and note go below the top edge's letters, centred, rather than into the top
    // corners (where the slice view keeps its own labels).
    bool titleCentred = false;
    // The crosshair point in view points (y up), and the colours of the planes its vertical
    // and horizontal lines stand for; none hides it.
    std::optional<QPointF> crosshair;
    QColor verticalColor, horizontalColor;
    // The voxel under the pointer, one line.
    QString readout;
    // A measurement's ends in view points (y up), with its length.
    std::optional<QLineF> measurement;
    QString length;
    bool operator==(const PlaneOverlayContent&) const = default;
};

// The transparent overlay of a plane: the letters of the patient's directions at the edges,
// the plane's title, the crosshair lines, the readout and the measurement. The texts stand
// on a dark backing so that they stay readable over bright bone, and are shortened to fit
// the view. Clicks and drags pass through to the view beneath; it follows its parent's size.
class PlaneOverlay : public QWidget {
public:
    explicit PlaneOverlay(QWidget& view);

    const PlaneOverlayContent& content() const { return content_; }
    void setContent(const PlaneOverlayContent& content);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlaneOverlayContent content_;
};
