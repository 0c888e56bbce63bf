#pragma once

#include "kit/ui/WindowController.h"

#include <QColor>

// The About window: the program's name and version and the libraries it is built with,
// on a dark translucent background. Esc closes it.
class WindowControllerAbout : public kit::WindowController {
    Q_OBJECT

public:
    static inline const QColor backgroundColor = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.8f);

    void windowDidLoad() override;
};
