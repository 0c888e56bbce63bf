#pragma once

class QMenu;
class QMenuBar;

// Fills a window's menu bar with the application's commands. Each command sends its action
// up the responder chain from the window whose menu was used; Undo and Redo act, and show
// as enabled, only while a link of that chain can perform them.
void buildMainMenu(QMenuBar& menuBar);

// Puts a window's own menu into its menu bar, before the application's Window menu (at the
// end when there is none).
void insertBeforeWindowMenu(QMenuBar& menuBar, QMenu& menu);
