#pragma once
// Where the login module's cloud imports put their groups and devices: the main window, which
// stores them, announces them and logs the devices in. Called on the login module's thread.
#include "model/DEVICE_INFO.h"

#include <QString>
#include <atomic>

class ICloudDeviceSink
{
public:
    virtual ~ICloudDeviceSink() = default;

    // Adds a group under `parentId`; refused (-1) when a group of that name exists.
    virtual int AddGroupOrg(int parentId, const QString &name) = 0;
    virtual int AddDevice(DEVICE_INFO info) = 0;
    virtual int UpdateDevice(DEVICE_INFO info) = 0;
    virtual int DelDevice(DEVICE_INFO info) = 0;
    // Tells the operator what an import did of its own accord (devices it removed).
    virtual void Tell(const QString &text) = 0;

    // The main window sets its sink after the modules start and clears it after they stop.
    static void Set(ICloudDeviceSink *sink) { s_sink.store(sink); }
    static ICloudDeviceSink *Get() { return s_sink.load(); }

private:
    static inline std::atomic<ICloudDeviceSink *> s_sink{nullptr};
};
