#pragma once

#include "engine/ICloudDeviceSink.h"

class FatherTabWidget;

// The login module's cloud imports reach the main window's group and device operations here.
class CMainWindowCloudSink : public ICloudDeviceSink
{
public:
    explicit CMainWindowCloudSink(FatherTabWidget *window) : m_window(window) {}

    int AddGroupOrg(int parentId, const QString &name) override;
    int AddDevice(DEVICE_INFO info) override;
    int UpdateDevice(DEVICE_INFO info) override;
    int DelDevice(DEVICE_INFO info) override;
    // A toast, shown on the window's thread.
    void Tell(const QString &text) override;

    // Makes a sink for `window` the login module's one; null removes it (once the modules stopped).
    static void Install(FatherTabWidget *window);

private:
    FatherTabWidget *m_window;
};
