#pragma once

class AppDelegate;

// What the platform does at launch: fills the interface documents, gives every window the
// menu bar, makes `delegate` the application's delegate, opens the initial window of
// "Main" and tells the delegate. The caller then runs the event loop.
void launchApplication(AppDelegate& delegate);
