#pragma once

#include "kit/ui/WindowController.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace kit {

// An interface document: its scenes, each a window controller with the content of its
// window, found by identifier. Documents are filled in when the application starts.
class Storyboard {
public:
    using ControllerFactory = std::function<std::shared_ptr<WindowController>()>;

    static Storyboard& named(const QString& name);

    void addScene(const QString& identifier, ControllerFactory controller,
                  WindowController::ContentFactory content = {});
    void setInitialControllerIdentifier(const QString& identifier) { initial_ = identifier; }

    // The controller with its window loaded; null when the document has no such scene.
    std::shared_ptr<WindowController> instantiateControllerWithIdentifier(const QString& identifier) const;
    std::shared_ptr<WindowController> instantiateInitialController() const;

private:
    struct Scene {
        ControllerFactory controller;
        WindowController::ContentFactory content;
    };
    QMap<QString, Scene> scenes_;
    QString initial_;
};

}  // namespace kit
