#pragma once

#include "engine/ICloudDeviceSink.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <mutex>

class FatherTabWidget;

// The login module's cloud flows reach the main window's group and device operations here. Their
// changes are made on the window's thread, one slice per turn of its event loop, so that the
// window answers while thousands of cameras come and go.
class CMainWindowCloudSink : public QObject, public ICloudDeviceSink
{
public:
    // The most one slice of changes takes before the window's events come again.
    enum { SLICE_MS = 10 };

    explicit CMainWindowCloudSink(FatherTabWidget *window);

    int AddGroupOrg(int parentId, const QString &name, int cloud) override;
    int AddDevice(DEVICE_INFO info) override;
    int UpdateDevice(DEVICE_INFO info) override;
    void DelDevices(const std::vector<DEVICE_INFO> &devices) override;
    // A toast, shown on the window's thread.
    void Tell(const QString &text) override;
    void Run(std::unique_ptr<CCloudAccountChanges> changes) override;

    // Makes a sink for `window` the login module's one; null removes it (once the modules stopped),
    // with the changes not made yet: the next sign-in makes them.
    static void Install(FatherTabWidget *window);

private:
    void RunSlice();

    FatherTabWidget *m_window;
    QTimer m_slices;        // the window's thread
    bool m_inSlice = false; // a slice that runs an event loop (a box) is not entered again
    std::mutex m_mutex;
    std::deque<std::unique_ptr<CCloudAccountChanges>> m_queue;
};
