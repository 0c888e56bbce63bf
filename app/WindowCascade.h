#pragma once

#include <QPointer>

namespace kit {
class Window;
}

// Places new windows in a cascade: each offset down and right from the last one placed
// that is still open, the first centred; a window that would leave the screen's available
// area starts again at its top left. Without a window manager the place is kept as given.
class WindowCascade {
public:
    static constexpr int kOffset = 32;

    // Places `window` (not yet shown) and remembers it as the last.
    void place(kit::Window& window);

private:
    QPointer<kit::Window> last_;
};
