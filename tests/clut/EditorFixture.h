#pragma once

#include "RecordingDelegate.h"
#include "VolumeFixture.h"
#include "clut/editor/CLUTOpacityView.h"
#include "clut/editor/SavedCurves.h"
#include "kit/core/DelayedCall.h"
#include "kit/core/UserDefaults.h"

#include <QImage>

#include <gtest/gtest.h>

// The editor widget, drawn once and then handed a volume whose values run from 0 to 600,
// sized so that its plot (right of the side bar, inside a margin) is 600 x 200 points: a
// curve x is its view x less kLeft, a view y is kBottom more than 200 times the opacity:
// blue (0), green (1) and red (2) curves. Its histogram is flat but for a spike at the right
// edge, where the axis ends.
struct EditorFixture : ::testing::Test {
    static constexpr int kLeft = 37;    // the side bar and the margin
    static constexpr int kBottom = 7;   // the margin
    static constexpr int kWidth = 600 + kLeft + kBottom;
    static constexpr int kHeight = 200 + 2 * kBottom;

    kit::DelayedCall::ManualClock clock;
    kit::DelayedCall calls{clock};
    RecordingDelegate renderer;
    CLUTOpacityView view{calls};

    EditorFixture() {
        kit::UserDefaults::standard().removeObjectForKey(SavedCurves::kKey);
        view.resize(kWidth, kHeight);
        view.setDelegate(&renderer);
        picture();
        view.updateVolumeDataWithQXData(volume());
    }
    ~EditorFixture() override { kit::UserDefaults::standard().removeObjectForKey(SavedCurves::kKey); }

    static QXData volume() {
        std::vector<std::int16_t> voxels(1000, 598);
        voxels.push_back(0);
        voxels.push_back(600);
        return volumeOf(voxels);
    }

    QImage picture() {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        view.render(&image);
        return image;
    }

    // The pixel under a point of the view (y up).
    static QColor at(const QImage& image, QPointF p) {
        return QColor(image.pixel(int(p.x()), int(image.height() - p.y())));
    }

    const CurvePoints& curve(qint32 index) const { return view.curves2()[index]; }
    QPointF viewOf(QPointF curvePoint) const { return view.model().transform().map(curvePoint); }
};
