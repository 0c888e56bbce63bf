#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QXRenderer2D;
class ViewController3D;
namespace kit {
class WindowController;
}

// Opens 3D viewer windows on the volume that the 2D viewer shows, at most two at a time:
// the 2D viewer's two slots. Each 3D viewer gets the volume record once, when it opens,
// and follows the 2D viewer no further. A closed 3D window frees its slot.
class Viewer3DLauncher {
public:
    // Why no 3D viewer was opened: an alert's headline and text.
    struct Refusal {
        QString messageText;
        QString informativeText;
    };

    // Stores the slice renderer's window into its volume record and opens a 3D viewer on
    // that record in the first free slot, titled after `volumeName`; with both slots taken,
    // brings the second window to the front. Nothing opens for a volume of fewer than three
    // slices, a colour volume or one that the GPU cannot hold: the refusal says why.
    std::optional<Refusal> show3DViewer(QXRenderer2D& renderer, const QString& volumeName);

    // A slot is open while its window controller still has its window.
    struct Slot {
        std::shared_ptr<kit::WindowController> wc;
        QPointer<ViewController3D> vc;
        bool isOpen() const;
    };
    const Slot& slot1() const { return slot3D_; }
    const Slot& slot2() const { return slot3D2_; }

private:
    // Opens a 3D window on the record into `slot`; the refusal when its renderer cannot take
    // the volume, and the slot stays as it was.
    std::optional<Refusal> fill(Slot& slot, const QXRenderer2D& renderer, bool center, const QString& title);

    Slot slot3D_;   // the platform's _wc3D and _vc3D
    Slot slot3D2_;  // _wc3D2 and _vc3D2
};
