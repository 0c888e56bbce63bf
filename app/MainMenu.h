#pragma once

class QMenuBar;

// Fills a window's menu bar with the application's commands. Each command sends its action
// up the responder chain from the window whose menu was used.
void buildMainMenu(QMenuBar& menuBar);
