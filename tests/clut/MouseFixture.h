#pragma once

#include "RecordingDelegate.h"
#include "SyntheticEvent.h"
#include "clut/CLUTOpacityModel.h"
#include "clut/editor/CLUTMouse.h"
#include "clut/editor/CLUTSideBar.h"
#include "kit/core/DelayedCall.h"
#include "kit/ui/Event.h"

#include <gtest/gtest.h>

#include <vector>

// The editor's model on a 600 x 200 pane whose value axis runs from 0 to 600, so that a
// curve x is its view x and a view y is 200 times the opacity; with the red, green and blue
// curves (blue 0, green 1, red 2), the mouse, and a pointer that the gestures move.
struct MouseFixture : ::testing::Test {
    static constexpr QRectF kPane{0, 0, 600, 200};

    kit::DelayedCall::ManualClock clock;
    kit::DelayedCall calls{clock};
    CLUTOpacityModel model{calls};
    CLUTSideBar sideBar;
    std::vector<CLUTSideBar::HotSpot> released;
    CLUTMouse mouse{model, sideBar, [this](CLUTSideBar::HotSpot spot) { released.push_back(spot); }};
    RecordingDelegate renderer;
    QPointF pointer;

    MouseFixture() {
        model.setDelegate(&renderer);
        model.histogram().setHUmin(0, 600);
        model.setDrawingRect(kPane);
        sideBar.layoutInRect(kPane);
        model.newCurveR();
        model.newCurveG();
        model.newCurveB();
        model.curves().undoManager().removeAllActions();
    }

    // Only the given curve (white, so that nothing else is hit).
    void useOnly(const CurvePoints& curve) {
        while (model.curves().count() > 0)
            model.curves().deleteCurveAtIndex(0);
        model.curves().addCurveAtindex(0, curve, CurveColors(curve.size(), QColor::fromRgbF(1, 1, 1)));
        model.curves().undoManager().removeAllActions();
    }

    const CurvePoints& curve(qint32 index) const { return model.curves().curves()[index]; }
    QPointF viewOf(QPointF curvePoint) const { return model.transform().map(curvePoint); }

    static kit::Event event(kit::Event::Type type, QPointF at, double dx = 0, double dy = 0, unsigned flags = 0) {
        return syntheticEvent(type, at, dx, dy, flags);
    }
    void press(QPointF at, unsigned flags = 0) {
        pointer = at;
        mouse.mouseDown(event(kit::Event::Type::LeftMouseDown, at, 0, 0, flags), at);
    }
    // The pointer moves by dx to the right and dy down the screen, as a drag event says.
    void dragBy(double dx, double dy, unsigned flags = 0) {
        pointer += QPointF(dx, -dy);
        mouse.mouseDragged(event(kit::Event::Type::LeftMouseDragged, pointer, dx, dy, flags), pointer);
    }
    void release() { mouse.mouseUp(event(kit::Event::Type::LeftMouseUp, pointer), pointer); }
};
