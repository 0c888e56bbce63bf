#pragma once

#include "loading/dicom/WindowSetting.h"
#include "viewer2d/WindowPresets.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;
class QXRenderer2D;

// The 2D window's Image menu and its keys: the window presets (the first nine on 1 to 9),
// the fitted view, and moving through the slices (Up or Page Up one slice toward the first,
// Down or Page Down one toward the last, Home the first, End the last). The keys work
// wherever the focus is in the window: the actions belong to the view as well.
class ImageMenu {
public:
    ImageMenu(QXRenderer2D& renderer, QWidget& view);
    // Takes the menu and its actions away, keys included: they act on the renderer.
    ~ImageMenu();
    ImageMenu(const ImageMenu&) = delete;
    ImageMenu& operator=(const ImageMenu&) = delete;

    // Owned here; a window's menu bar shows it.
    QMenu* menu() const { return menu_; }

    // The presets for a volume whose file suggests `fileWindows` (none for an import).
    void setFileWindows(const std::vector<WindowSetting>& fileWindows);
    const std::vector<WindowPreset>& presets() const { return presets_; }
    // The preset actions, in the order of presets().
    const std::vector<QPointer<QAction>>& presetActions() const { return presetActions_; }
    QAction* fittedViewAction() const { return fittedView_; }

private:
    QAction* addAction(const QString& title, const QList<QKeySequence>& keys, std::function<void()> act);

    QXRenderer2D& renderer_;
    QWidget& view_;
    QPointer<QMenu> menu_;
    QPointer<QAction> presetsEnd_;  // the separator after the presets
    QPointer<QAction> fittedView_;
    std::vector<WindowPreset> presets_;
    std::vector<QPointer<QAction>> presetActions_;
};
