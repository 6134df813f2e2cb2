#pragma once

#include <QRect>
#include <QVector>

#include "platform/ddraw/MonitorDevice.h"

// The monitors of the desktop (QScreens), primary first.
class ScreenList
{
public:
    // GUI thread only (the screen list belongs to it); false elsewhere or without screens.
    static bool Capture(QVector<MonitorDevice> &out);
    // The monitor that shows most of `window`, else the nearest one; -1 for an empty list.
    static int MonitorOf(const QVector<MonitorDevice> &monitors, const QRect &window);
};
