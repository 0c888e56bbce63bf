/*
 * Keeps named registries of scenes, whose factories build a window controller and load its window
 * with the scene's content factory.
 */
#include "kit/ui/Storyboard.h"

#include "kit/ui/ViewController.h"

namespace kit {

Storyboard& Storyboard::named(const QString& name) {
    // operator[] creates an empty document the first time a name is asked for.
    static QMap<QString, Storyboard> documents;
    return documents[name];
}

void Storyboard::addScene(const QString& identifier, ControllerFactory controller,
                          WindowController::ContentFactory content) {
    scenes_.insert(identifier, Scene{std::move(controller), std::move(content)});
}

std::shared_ptr<WindowController> Storyboard::instantiateControllerWithIdentifier(const QString& identifier) const {
    const auto scene = scenes_.constFind(identifier);
    // An identifier with no scene gives null, and no factory is called.
    if (scene == scenes_.cend())
        return nullptr;
    std::shared_ptr<WindowController> controller = scene->controller();
    controller->loadWindow(scene->content);
    return controller;
}

std::shared_ptr<WindowController> Storyboard::instantiateInitialController() const {
    return instantiateControllerWithIdentifier(initial_);
}

}  // namespace kit
