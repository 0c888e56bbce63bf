#pragma once

#include "kit/gpu/Device.h"
#include "loading/Refusal.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class VolumeDocument;
class ViewController3D;
class WindowCascade;
class WindowController3D;

// Opens 3D viewer windows on a document's volume, at most two at a time: the document's two
// 3D slots, whichever window the command comes from. Each 3D viewer takes the volume once,
// when it opens, and does not follow later loads. A closed 3D window frees its slot. The
// second slot's title says so ("... - 3D (2)"), and new windows cascade.
class Viewer3DLauncher {
public:
    explicit Viewer3DLauncher(VolumeDocument& document, WindowCascade& cascade,
                              std::shared_ptr<gpu::Device> device = gpu::Device::systemDefault());
    ~Viewer3DLauncher();

    // Opens a 3D viewer on the document's volume in the first free slot; with both slots
    // taken, brings the second window to the front. Nothing opens without a volume, for a
    // volume of fewer than three slices, a colour volume or one that the GPU cannot hold:
    // the refusal says why.
    std::optional<Refusal> show3DViewer();

    // A slot is open while its window controller still has its window.
    struct Slot {
        std::shared_ptr<WindowController3D> wc;
        QPointer<ViewController3D> vc;
        bool isOpen() const;
    };
    const Slot& slot1() const { return slots_[0]; }
    const Slot& slot2() const { return slots_[1]; }
    int openCount() const;

private:
    // Opens a 3D window on the volume into slot `index`; the refusal when its renderer cannot
    // take the volume, and the slot stays as it was.
    std::optional<Refusal> fill(std::size_t index);

    VolumeDocument& document_;
    WindowCascade& cascade_;
    std::shared_ptr<gpu::Device> device_;
    std::array<Slot, 2> slots_;  // the platform's _wc3D/_vc3D and _wc3D2/_vc3D2
};
