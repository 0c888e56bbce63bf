#include "viewer2d/ImageMenu.h"

#include "viewer2d/QXRenderer2D.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

ImageMenu::ImageMenu(QXRenderer2D& renderer, QWidget& view)
    : renderer_(renderer), view_(view), menu_(new QMenu(QStringLiteral("&Image"))) {
    presetsEnd_ = menu_->addSeparator();
    fittedView_ = addAction(QStringLiteral("&Fitted View"), {QKeySequence(QStringLiteral("Ctrl+0"))},
                            [this] { renderer_.resetPlacement(); });
    menu_->addSeparator();
    addAction(QStringLiteral("&Previous Slice"), {QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_PageUp)},
              [this] { renderer_.showSlice(renderer_.selectedZ() - 1); });
    addAction(QStringLiteral("&Next Slice"), {QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_PageDown)},
              [this] { renderer_.showSlice(renderer_.selectedZ() + 1); });
    addAction(QStringLiteral("F&irst Slice"), {QKeySequence(Qt::Key_Home)}, [this] { renderer_.showSlice(0); });
    addAction(QStringLiteral("&Last Slice"), {QKeySequence(Qt::Key_End)},
              [this] { renderer_.showSlice(renderer_.selectedZMax()); });
    setFileWindows({});
}

ImageMenu::~ImageMenu() { delete menu_.data(); }

QAction* ImageMenu::addAction(const QString& title, const QList<QKeySequence>& keys, std::function<void()> act) {
    auto* action = new QAction(title, menu_);
    action->setShortcuts(keys);
    // The keys act in the whole window, whichever of its widgets has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    // The action itself as the receiver: a menu drops every connection to itself from an
    // action taken out of it, as the presets are when they move to the top.
    QObject::connect(action, &QAction::triggered, action, std::move(act));
    menu_->addAction(action);
    view_.addAction(action);
    return action;
}

void ImageMenu::setFileWindows(const std::vector<WindowSetting>& fileWindows) {
    for (const QPointer<QAction>& action : presetActions_)
        delete action.data();
    presetActions_.clear();
    presets_ = windowPresets(fileWindows);
    for (std::size_t k = 0; k < presets_.size(); ++k) {
        const WindowPreset& preset = presets_[k];
        QList<QKeySequence> keys;
        if (k < 9)
            keys << QKeySequence(Qt::Key_1 + static_cast<int>(k));
        QAction* action = addAction(preset.title, keys, [this, level = preset.level, width = preset.width] {
            renderer_.setWindow(level, width);
        });
        // Presets come first in the menu, before the fitted view and the slice commands.
        menu_->removeAction(action);
        menu_->insertAction(presetsEnd_, action);
        presetActions_.emplace_back(action);
    }
}
