#pragma once

// Page kinds of the main window's tabs and of the page registry.
enum tab_type {
    TAB_NEWTAB = 0,
    TAB_LIVEVIEW = 2, // up to four pages
    TAB_EVENT = 5,
    TAB_PLAYBACK = 7,
    TAB_EMAP = 8,
    TAB_LOG = 9,
    TAB_DEVICECFG = 10,
    TAB_USER = 11,
    TAB_DEVICES = 12,
    TAB_TOURTASK = 13,
    TAB_EVENTCFG = 14,
    TAB_RECORDPLAN = 15
};
