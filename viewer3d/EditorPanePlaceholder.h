#pragma once

#include "clut/CLUTOpacityModel.h"

#include <QWidget>

class QXData;

// The lower pane of the 3D window until the transfer-function editor's widget takes its
// place: a black pane that holds the editor's model, so that the volume hand-over (the
// histogram and the three colour curves sent to the renderer) and the stored first curve
// work as they will with the editor.
class EditorPanePlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit EditorPanePlaceholder(QWidget* parent = nullptr);

    CLUTOpacityModel& model() { return model_; }
    const QList<CurvePoints>& curves2() const { return model_.curves2(); }
    void setDelegate(ClutOpacityViewDelegate* delegate) { model_.setDelegate(delegate); }
    void updateVolumeDataWithQXData(const QXData& data) { model_.updateVolumeDataWithQXData(data); }

private:
    CLUTOpacityModel model_;
};
