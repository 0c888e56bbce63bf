#pragma once

#include <QList>
#include <QPointF>

// Receiver of the editor's transfer function: the volume renderer. The editor never sends
// the list-only form of the protocol, so only the indexed export is declared.
class ClutOpacityViewDelegate {
public:
    virtual ~ClutOpacityViewDelegate() = default;

    // Four points (x a stored voxel value, y an opacity) for CLUT slot `index`: 0, 1, 2 the
    // red, green and blue channels, 3 the opacity (no points: no opacity curve, the opacity
    // is the largest channel).
    virtual void updateCLUT(const QList<QPointF>& points, qint32 index) = 0;
};
