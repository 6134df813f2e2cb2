#pragma once

#include <string>

class XMLChannel;

// What the tour runner asks of the live windows of the first live page (index = window id there).
class IMonitorProjectHandler
{
public:
    // The window is in use by something other than the tour.
    virtual bool IsWindowBusy(int index) = 0;
    virtual int SetWindowCount(int count) = 0;
    // "device:channel" of what the window holds; empty without a window.
    virtual std::string GetWindowContent(int index) = 0;
    virtual int OpenInWindow(XMLChannel *channel, int index) = 0;
    virtual int Reserved(int, int, int, int) = 0;
    virtual int CloseTourWindow(int devId, int channel, int index) = 0;

    virtual ~IMonitorProjectHandler() = default;
};
