#pragma once

// What the end-to-end tests of the 3D window share: waiting for the full-quality picture and
// hovering over the editor's side bar.
#include "clut/editor/CLUTOpacityView.h"
#include "kit/ui/Window.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/ViewController3D.h"

#include <QApplication>
#include <QTest>

// Waits for the full-quality picture of the current state.
inline bool waitForRest(const ViewController3D& vc) {
    QTest::qWait(2 * static_cast<int>(InteractiveQuality::kRestSeconds * 1000));
    return QTest::qWaitFor(
        [&vc] {
            return vc.renderer()->lastDrawnQuality() == InteractiveQuality::Quality::Full &&
                   !vc.qxmtkview()->needsDisplay();
        },
        60000);
}

// Hovers over a hot spot of the editor's side bar until it lights up; returns where the
// pointer stands, or (-1, -1) if it never lit. Hover needs the active window; it is asked for
// with each move, so that the helper holds also when the test is run by hand beside others.
inline QPoint hoverOver(kit::Window& window, CLUTOpacityView& editor, CLUTSideBar::HotSpot spot) {
    const QPointF centre = editor.sideBar().rectOf(spot).center();
    const QPoint at(qRound(centre.x()), qRound(editor.height() - centre.y()));
    int nudge = 0;
    const bool lit = QTest::qWaitFor([&] {
        QApplication::setActiveWindow(&window);
        QTest::mouseMove(&editor, at + QPoint(nudge++ % 2, 0));
        return editor.sideBar().isHighlighted(spot);
    });
    return lit ? at : QPoint(-1, -1);
}
