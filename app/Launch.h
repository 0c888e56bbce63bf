#pragma once

class AppDelegate;

// What the platform does at launch: gives every window the menu bar, makes `delegate` the
// application's delegate and tells it, which opens the 2D viewer's window. The caller then
// runs the event loop.
void launchApplication(AppDelegate& delegate);
