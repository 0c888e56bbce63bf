#pragma once

#include <Qt>

class CLUTOpacityModel;

// The editor's keys: Tab and Shift+Tab select the next and previous point (through every
// curve, front to back, round again), the arrows move the selected point (left and right by
// about a pixel of the value axis, up and down by 0.01 of opacity; with Shift ten times as
// far), Delete and Backspace take it out (or the selected curve, as Edit's Delete does).
// Each key press is one undo step.
class CLUTKeyboard {
public:
    explicit CLUTKeyboard(CLUTOpacityModel& model) : model_(model) {}

    // True when the key was the editor's.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);

private:
    bool selectNeighbour(int step);
    bool moveSelected(int dx, int dy, bool far);

    CLUTOpacityModel& model_;
};
