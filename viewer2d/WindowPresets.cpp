/*
 * Builds the window list for the menu. The file's own settings come first, rounded to whole
 * numbers and prefixed "File: ", followed by the fixed CT table in its order.
 */
#include "viewer2d/WindowPresets.h"

#include <array>
#include <cmath>

namespace {

struct Standard {
    const char* name;
    qint64 level, width;
};

constexpr std::array<Standard, 7> kCTPresets{{
    {"Brain", 40, 80},
    {"Subdural", 75, 215},
    {"Stroke", 40, 40},
    {"Bone", 600, 2800},
    {"Lung", -600, 1500},
    {"Abdomen", 40, 400},
    {"Mediastinum", 50, 350},
}};

QString title(const QString& name, qint64 level, qint64 width) {
    // For example "Lung -600/1500".
    return QStringLiteral("%1 %2/%3").arg(name).arg(level).arg(width);
}

}  // namespace

std::vector<WindowPreset> windowPresets(const std::vector<WindowSetting>& fileSettings) {
    std::vector<WindowPreset> presets;
    for (std::size_t k = 0; k < fileSettings.size(); ++k) {
        const WindowSetting& s = fileSettings[k];
        // llround rounds halves away from zero: a centre of 40.5 gives 41, and -600.5 gives -601.
        const auto level = static_cast<qint64>(std::llround(s.center));
        const auto width = static_cast<qint64>(std::llround(s.width));
        // Unnamed settings are numbered from 1 by their position in the file, so the third one is
        // "Window 3".
        const QString name = s.explanation.isEmpty() ? QStringLiteral("Window %1").arg(k + 1) : s.explanation;
        presets.push_back({QStringLiteral("File: ") + title(name, level, width), level, width});
    }
    for (const Standard& s : kCTPresets)
        presets.push_back({title(QString::fromLatin1(s.name), s.level, s.width), s.level, s.width});
    return presets;
}
