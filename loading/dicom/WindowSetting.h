#pragma once

#include <QString>

// One display window that a file suggests: WindowCenter and WindowWidth at the same place
// in their lists, with the WindowCenterWidthExplanation there when it has one.
struct WindowSetting {
    double center = 0;
    double width = 0;
    QString explanation;
    bool operator==(const WindowSetting&) const = default;
};
