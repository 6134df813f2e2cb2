/*
 * Window arithmetic for the tree's commands: stateless functions over page indices 0 to Windows -
 * 1.
 */
#include "pages/liveview/CDeviceTreeWindowStep.h"

#include <algorithm>

int CDeviceTreeWindowStep::Next(int index)
{
    return IsWindow(index + 1) ? index + 1 : 0;
}

int CDeviceTreeWindowStep::Previous(int index)
{
    // Previous(0) gives 74 on a 75-window page, just as Next(74) gives 0.
    return IsWindow(index - 1) ? index - 1 : Windows - 1;
}

QList<CDeviceTreeWindowStep::Placement> CDeviceTreeWindowStep::OpenAll(int active, int count, int channels,
                                                                       int *nextActive)
{
    count = std::clamp(count, 1, int(Windows));
    int n = IsWindow(active) ? active : 0;
    // Example: active 0, count 4, 6 channels puts channels 0 to 3 into windows 0 to 3, wraps n to
    // 0, which equals start, and stops with nextActive 0.
    const int start = (n / count) * count;
    QList<Placement> out;
    for (int i = 0; i < channels; ++i) {
        out.append({i, n});
        n = n + 1 < count ? n + 1 : 0;
        if (n == start)
            break;
    }
    if (nextActive)
        *nextActive = n;
    return out;
}

QList<CDeviceTreeWindowStep::Placement> CDeviceTreeWindowStep::OpenInRow(int active, int channels, int *nextActive)
{
    const int first = IsWindow(active) ? active : 0;
    QList<Placement> out;
    for (int i = 0; i < channels && IsWindow(first + i); ++i)
        out.append({i, first + i});
    if (nextActive)
        *nextActive = IsWindow(first + channels) ? first + channels : 0;
    return out;
}
