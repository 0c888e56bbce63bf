// The 2D window's Image menu: the presets (the file's own first, then the CT ones) on the
// number keys, the fitted view, and the slice keys, with real key presses.
#include "viewer2d/ImageMenu.h"

#include "RecordingRenderer.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// RecordingRenderer is a base class, so its renderer and view exist before the menu member is
// built over them.
struct ImageMenuFixture : RecordingRenderer {
    ImageMenu menu{renderer, view};

    ImageMenuFixture() {
        // A 4 by 4 by 5 volume of zeros at 2 bytes a voxel (160 bytes); its 5 slices put the slice
        // keys' ends at 0 and 4.
        QXData v;
        v.setWidth(4);
        v.setHeight(4);
        v.setDepth(5);
        v.setCellspaceX(1);
        v.setCellspaceY(1);
        v.setCellspaceZ(1);
        v.setWl(40);
        v.setWw(400);
        v.setData(std::make_shared<const QByteArray>(QByteArray(4 * 4 * 5 * 2, '\0')));
        renderer.setVolume(v);
        // Shown and made active so that QTest key clicks reach the menu's shortcuts.
        view.show();
        QApplication::setActiveWindow(&view);
    }
    void key(Qt::Key k) { QTest::keyClick(&view, k); }
};

// Titles in menu order, so whole lists can be compared.
QStringList titles(const ImageMenu& menu) {
    QStringList t;
    for (const auto& action : menu.presetActions())
        t << action->text();
    return t;
}

}  // namespace

TEST(ImageMenuTest, TheFilesWindowsComeFirstThenTheCTPresetsOnTheNumberKeys) {
    ImageMenuFixture f;
    const QStringList ct{"Brain 40/80",   "Subdural 75/215", "Stroke 40/40",       "Bone 600/2800",
                         "Lung -600/1500", "Abdomen 40/400", "Mediastinum 50/350"};
    EXPECT_EQ(titles(f.menu), ct);
    // The third window has no name, so it is titled "Window 3", and its numbers are rounded:
    // -500.4 becomes -500 and 1499.6 becomes 1500.
    f.menu.setFileWindows({{40, 80, "BRAIN"}, {600, 2800, "BONE"}, {-500.4, 1499.6, ""}});
    EXPECT_EQ(titles(f.menu), QStringList({"File: BRAIN 40/80", "File: BONE 600/2800", "File: Window 3 -500/1500"}) + ct);
    const auto& actions = f.menu.presetActions();
    // Three file windows and seven CT presets make ten actions; the first nine take keys 1 to 9,
    // so the tenth, Mediastinum, has no key.
    for (std::size_t k = 0; k < actions.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(actions[k]->shortcut(), k < 9 ? QKeySequence(Qt::Key_1 + static_cast<int>(k)) : QKeySequence());
    }
    EXPECT_EQ(f.menu.menu()->actions().first(), actions.front().data()) << "presets head the menu";

    f.key(Qt::Key_2);
    EXPECT_EQ(f.renderer.wl(), 600);
    EXPECT_EQ(f.renderer.ww(), 2800);
    f.key(Qt::Key_8);
    EXPECT_EQ(f.renderer.wl(), -600) << "key 8: the fifth CT preset, lung";
    EXPECT_EQ(f.renderer.ww(), 1500);
    // The tenth action has no key, so it is triggered directly; Mediastinum's level is 50.
    actions.back()->trigger();
    EXPECT_EQ(f.renderer.wl(), 50);

    // An import has no windows of its own: back to the CT presets alone.
    f.menu.setFileWindows({});
    EXPECT_EQ(titles(f.menu), ct);
    // With the file windows gone, key 1 selects Brain again.
    f.key(Qt::Key_1);
    EXPECT_EQ(f.renderer.wl(), 40);
    EXPECT_EQ(f.renderer.ww(), 80);
}

TEST(ImageMenuTest, TheSliceKeysMoveOneSliceOrToEitherEnd) {
    ImageMenuFixture f;
    // The steps run in order from slice 0. Down at slice 4 and Up at slice 0 leave the slice in
    // place, and PageDown and PageUp move one slice, like the arrows.
    const struct {
        Qt::Key key;
        int slice;
    } steps[] = {
        {Qt::Key_Down, 1},     {Qt::Key_PageDown, 2}, {Qt::Key_End, 4}, {Qt::Key_Down, 4},
        {Qt::Key_Up, 3},       {Qt::Key_PageUp, 2},   {Qt::Key_Home, 0}, {Qt::Key_Up, 0},
    };
    for (const auto& s : steps) {
        f.key(s.key);
        EXPECT_EQ(f.renderer.selectedZ(), s.slice) << QKeySequence(s.key).toString().toStdString();
    }
}

TEST(ImageMenuTest, TheFittedViewUndoesZoomAndPan) {
    ImageMenuFixture f;
    // Frames are drawn on both sides of the wheel event; 8 notches of Ctrl-wheel give zoom 4.
    f.frame();
    QWheelEvent wheel(QPointF(100, 100), f.view.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 8 * 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.view, &wheel);
    f.frame();
    ASSERT_DOUBLE_EQ(f.renderer.placement().zoom(), 4);
    f.menu.fittedViewAction()->trigger();
    EXPECT_DOUBLE_EQ(f.renderer.placement().zoom(), 1);
    EXPECT_TRUE(f.renderer.placement().pan().isNull());
    // Ctrl+0 on a view that is already fitted leaves the zoom at 1.
    QTest::keyClick(&f.view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.renderer.placement().zoom(), 1);
}
