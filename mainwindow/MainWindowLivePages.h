#pragma once

class FatherTabWidget;
class QWidget;

// The live-view pages of the main window: the registry makes them with their device trees, and
// each tree follows the window's model signals and carries its commands to the window.
// GUI thread; registered by the window before its first page is asked for.
void RegisterMainWindowLivePages(FatherTabWidget *window);
// Live page `index` (0..3) wired to `window`, made in `holder`; null for another index.
QWidget *CreateMainWindowLivePage(FatherTabWidget *window, int index, QWidget *holder = nullptr);
