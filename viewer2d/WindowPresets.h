#pragma once

#include "loading/dicom/WindowSetting.h"

#include <QString>

#include <vector>

// A window the 2D viewer offers in its menu and on the number keys.
struct WindowPreset {
    QString title;  // as the menu shows it, with level/width
    qint64 level = 0;
    qint64 width = 0;
    bool operator==(const WindowPreset&) const = default;
};

// The file's own windows first, titled by their explanation, then the usual CT windows:
// brain 40/80, subdural 75/215, stroke 40/40, bone 600/2800, lung -600/1500, abdomen
// 40/400, mediastinum 50/350. The first nine go on the keys 1 to 9.
std::vector<WindowPreset> windowPresets(const std::vector<WindowSetting>& fileSettings);
