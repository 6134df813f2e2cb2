#pragma once
// Where the login module's cloud flows put their groups and devices: the main window, which
// stores them, announces them, logs the devices in and removes them with what refers to them.
#include "engine/CCloudAccountChanges.h"
#include "model/DEVICE_INFO.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class ICloudDeviceSink
{
public:
    virtual ~ICloudDeviceSink() = default;

    // Adds a group under `parentId` with the cloud mark `cloud` (0 none): the new group's id, or
    // 0 or less when refused (a group of that name exists).
    virtual int AddGroupOrg(int parentId, const QString &name, int cloud) = 0;
    virtual int AddDevice(DEVICE_INFO info) = 0;
    virtual int UpdateDevice(DEVICE_INFO info) = 0;
    // Removes the devices by id the way every removal of a device goes (each logged): those the
    // account no longer holds, or (`noLongerHeld` false) those deleted from it. The calls of one
    // flow make one removal: what refers to the devices goes, and the operator is told once, at
    // EndRemovals.
    virtual void RemoveDevices(const QList<int> &deviceIds, bool noLongerHeld) = 0;
    virtual void EndRemovals() = 0;
    // Tells the operator why a flow changed nothing (its devices or its group would not fit in the
    // list); from any thread.
    virtual void Tell(const QString &text) = 0;
    // Makes the changes after those handed before, on the thread that owns the device list's
    // views; called on the login module's thread, returns at once. The operations above are
    // called by the changes there; ZQ imports call the first three on the login module's thread.
    virtual void Run(std::unique_ptr<CCloudAccountChanges> changes) = 0;

    // The main window sets its sink after the modules start and clears it after they stop.
    static void Set(ICloudDeviceSink *sink) { s_sink.store(sink); }
    static ICloudDeviceSink *Get() { return s_sink.load(); }

private:
    static inline std::atomic<ICloudDeviceSink *> s_sink{nullptr};
};
