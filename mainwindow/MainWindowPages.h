#pragma once

class FatherTabWidget;

// The pages other than Live View that the registry makes for the main window: the device list, the
// users page and the event page. The event page is made at once, so that alarms are listed before its tab is
// opened. GUI thread; called by the window before its first page is asked for.
void RegisterMainWindowPages(FatherTabWidget *window);
