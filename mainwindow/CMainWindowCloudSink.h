#pragma once

#include "engine/ICloudDeviceSink.h"

#include "mainwindow/CDeviceRemoval.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <mutex>

class CDeviceChanges;

// The login module's cloud flows reach the changes of groups and devices here, as an account's
// (no right is asked). Their changes are made on the window's thread, one slice per turn of its
// event loop, so that the window answers while thousands of cameras come and go; the removals of
// one flow are one removal, told once.
class CMainWindowCloudSink : public QObject, public ICloudDeviceSink
{
public:
    // The most one slice of changes takes before the window's events come again.
    enum { SLICE_MS = 10 };

    explicit CMainWindowCloudSink(CDeviceChanges *changes);
    ~CMainWindowCloudSink() override;

    int AddGroupOrg(int parentId, const QString &name, int cloud) override;
    int AddDevice(DEVICE_INFO info) override;
    int UpdateDevice(DEVICE_INFO info) override;
    void RemoveDevices(const QList<int> &deviceIds, bool noLongerHeld) override;
    void EndRemovals() override;
    void Tell(const QString &text) override;
    void Run(std::unique_ptr<CCloudAccountChanges> changes) override;

    // Makes a sink for these changes the login module's one; null removes it (once the modules
    // stopped), with the changes not made yet: the next sign-in makes them.
    static void Install(CDeviceChanges *changes);

private:
    void RunSlice();

    CDeviceChanges *m_changes;
    std::unique_ptr<CDeviceRemoval::Pass> m_removal; // the window's thread
    QTimer m_slices;                                 // the window's thread
    bool m_inSlice = false;                          // a slice that runs an event loop (a box) is not entered again
    std::mutex m_mutex;
    std::deque<std::unique_ptr<CCloudAccountChanges>> m_queue;
};
