#pragma once

#include "app/CPlayWndRegistry.h"

#include <QList>

// How the device tree's commands step through the 75 windows of a live page. No step ever names a
// window of index 75 or above: a step past the last window goes round to window 0.
class CDeviceTreeWindowStep
{
public:
    enum { Windows = CPlayWndRegistry::PREVIEW_WINDOWS };

    struct Placement
    {
        int channel;
        int window; // index on the page, 0 to 74
        bool operator==(const Placement &other) const { return channel == other.channel && window == other.window; }
    };

    static int WindowId(int page, int index) { return page * 1000 + index; }
    static bool IsWindow(int index) { return index >= 0 && index < Windows; }
    // The window after `index` (the first one after the last).
    static int Next(int index);
    // The window before `index` (the last one before the first).
    static int Previous(int index);

    // "Open all": channel i of `channels` goes into the windows from `active` on, going round
    // within the `count` windows shown, and stops where it began. `nextActive` is the window after
    // the last one filled. A count outside 1 to 75 is taken as the nearest of the two.
    static QList<Placement> OpenAll(int active, int count, int channels, int *nextActive);
    // "Open all on one stream": channel i into window active + i, without going round; channels
    // that would fall past the last window are left out. `nextActive` is the window after the last.
    static QList<Placement> OpenInRow(int active, int channels, int *nextActive);
};
