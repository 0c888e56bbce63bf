#pragma once

// Fills the interface documents "Main" (the 2D viewer, the initial window, and the 3D
// viewer) and "Sub" (the About window).
void registerStoryboards();
