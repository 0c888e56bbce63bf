/*
 * Registers the interface documents windows are built from: two scenes in "Main", each pairing a
 * factory for a shared window controller with a factory for its uniquely owned content view
 * controller, and one window-only scene in "Sub".
 */
#include "app/Storyboards.h"

#include "app/WindowController2D.h"
#include "app/WindowController3D.h"
#include "app/WindowControllerAbout.h"
#include "kit/Storyboard.h"
#include "viewer2d/ViewController2D.h"
#include "viewer3d/ViewController3D.h"

void registerStoryboards() {
    kit::Storyboard& main = kit::Storyboard::named(QStringLiteral("Main"));
    main.addScene(
        QStringLiteral("WC2D"), [] { return std::make_shared<WindowController2D>(); },
        [] { return std::make_unique<ViewController2D>(); });
    main.addScene(
        QStringLiteral("WC3D"), [] { return std::make_shared<WindowController3D>(); },
        [] { return std::make_unique<ViewController3D>(); });
    // The initial identifier names the first scene added above, so "Main" opens on the 2D window.
    main.setInitialControllerIdentifier(QStringLiteral("WC2D"));
    kit::Storyboard::named(QStringLiteral("Sub"))
        .addScene(QStringLiteral("AboutWindow"), [] { return std::make_shared<WindowControllerAbout>(); });
}
