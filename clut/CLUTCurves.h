#pragma once

#include "clut/UndoManager.h"

#include <QColor>
#include <QList>
#include <QPointF>

// One curve: points in curve coordinates (x a stored voxel value, y an opacity), in
// ascending x; beside it one colour per point, index for index. A curve either drives
// colour channels (by its first colour) or drives the opacity alone.
using CurvePoints = QList<QPointF>;
using CurveColors = QList<QColor>;

// The editor's curves and their colour lists, kept index-parallel, with the edits that
// record their inverse in the undo manager. Edits given an index outside the lists do
// nothing. Nothing here redraws or exports; the changed flag tells the editor to export.
class CLUTCurves {
public:
    // The least distance along x between two neighbouring points of a curve.
    static constexpr double kPointSpacing = 10.0;
    // The highest opacity a point may have.
    static constexpr double kMaximumOpacity = 0.999;

    CLUTCurves() = default;
    CLUTCurves(const CLUTCurves&) = delete;
    CLUTCurves& operator=(const CLUTCurves&) = delete;

    const QList<CurvePoints>& curves() const { return curves_; }
    const QList<CurveColors>& pointColors() const { return pointColors_; }
    // Whether the curve gives the renderer its opacity, the channel curves then giving only
    // the colour; false outside the list.
    bool drivesOpacity(qint32 index) const { return hasCurve(index) && drivesOpacity_[index]; }
    qsizetype count() const { return curves_.size(); }
    bool hasCurve(qint32 index) const { return index >= 0 && index < curves_.size(); }

    // The curve that the export sends; may be negative (curve 0).
    qint32 selectedCurveIndex() const { return selectedCurveIndex_; }
    void setSelectedCurveIndex(qint32 index) { selectedCurveIndex_ = index; }

    bool clutChanged() const { return clutChanged_; }
    void setClutChanged(bool changed) { clutChanged_ = changed; }

    UndoManager& undoManager() { return undoManager_; }
    const UndoManager& undoManager() const { return undoManager_; }

    // The lists become the editor's own. Refused (false) for an empty curve, colours that
    // do not pair with the points, or an index outside 0 ... count.
    bool addCurveAtindex(qint32 index, CurvePoints points, CurveColors colors, bool drivesOpacity = false);
    void deleteCurveAtIndex(qint32 index);
    void moveCurveAtIndex(qint32 from, qint32 to);
    void sendToBackCurveAtIndex(qint32 index);
    void sendToFrontCurveAtIndex(qint32 index);

    void addPoint(QPointF point, qint32 pointIndex, qint32 curveIndex, const QColor& color);
    // Removes one point and its colour wherever it stands; false when there is none.
    bool takePointAtIndex(qint32 pointIndex, qint32 curveIndex);
    void replacePointAtIndex(qint32 pointIndex, qint32 curveIndex, QPointF point);
    // Replaces every point that differs from its new value, one undoable replacement each;
    // a list of another length changes nothing.
    void replacePointsOfCurveAtIndex(qint32 curveIndex, const CurvePoints& points);
    void shiftCurveAtIndex(qint32 index, float shift);
    // The point as it may stand at `index` of `curve`: at least 10 value units from its
    // neighbours (the right one wins), opacity within 0 ... 0.999.
    static QPointF legalizePoint(QPointF point, const CurvePoints& curve, qint32 index);
    // Every point legalised in order, each against its neighbours as they then stand.
    static CurvePoints legalized(CurvePoints curve);
    // The points of an ascending curve, each pushed right to at least kPointSpacing past the
    // one before it.
    static CurvePoints spreadApart(CurvePoints curve);
    // The curve's handle in curve coordinates: x halfway between the ends, y a quarter of
    // the two middle opacities (half the middle one for an odd count). Empty curve: (0, 0).
    static QPointF controlPoint(const CurvePoints& curve);

    void setColorForCurveAtIndex(const QColor& color, qint32 index);
    // Undoable; sets the changed flag.
    void setCurveDrivesOpacity(qint32 index, bool drivesOpacity);
    // Needs a colour for every point of the curve; a shorter list changes nothing.
    void setColorsForCurveAtIndex(const CurveColors& colors, qint32 index);
    // A colour with the same red, green and blue as the stored one changes nothing.
    void setColorForPointAtIndex(const QColor& color, qint32 pointIndex, qint32 curveIndex);
    // The colour edit without the changed flag, for the colour schemes of curve 0; false
    // when it changed nothing.
    bool replaceColorsOfCurveAtIndex(const CurveColors& colors, qint32 index);

    bool hasPoint(qint32 pointIndex, qint32 curveIndex) const;

private:
    QList<CurvePoints> curves_;
    QList<CurveColors> pointColors_;
    QList<bool> drivesOpacity_;
    qint32 selectedCurveIndex_ = 0;
    bool clutChanged_ = false;
    UndoManager undoManager_;
};
