#pragma once

#include "video/LogicMsgRoutes.h"

class CPlayBackWidget;
class FatherTabWidget;

// The playback page of the main window: the registry makes it (tab type 7) following the window's
// signals, and the dispatcher hands it the replies 402-406, the playback notification and the
// decode-password notice of a playback window. GUI thread; registered by the window before its
// first page is asked for.
void RegisterMainWindowPlaybackPage(FatherTabWidget *window);
// The routes of the page, added to `routes`; a message finds no page when none exists yet and is
// then dropped.
void AddPlaybackRoutes(LogicMsgRoutes &routes);
// The page if the registry has made it; any thread.
CPlayBackWidget *ExistingPlaybackPage();
