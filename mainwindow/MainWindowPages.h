#pragma once

class FatherTabWidget;
struct LogicMsgRoutes;

// The pages other than Live View that the registry makes for the main window: the device list, the
// users page and the event page. The event page is made at once, so that alarms are listed before its tab is
// opened. GUI thread; called by the window before its first page is asked for.
void RegisterMainWindowPages(FatherTabWidget *window);

// The Device CFG page's replies (262, 263) go to its configuration host.
void AddDeviceConfigRoutes(LogicMsgRoutes &routes);
// Opens or activates the Device CFG tab on that device and shows its configuration window.
void OpenDeviceConfig(FatherTabWidget *window, long devId);
