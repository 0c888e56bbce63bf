#pragma once

// Fills the interface documents "Main" (the 2D viewer, the initial window) and "Sub" (the
// About window).
void registerStoryboards();
