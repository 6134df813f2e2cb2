#pragma once

#include "model/DEVICE_INFO.h"

#include <QByteArray>
#include <functional>

// The devices of the model as the device list file lists them, as they were when taken: only the
// fields the file holds, packed into one buffer that copies share, so that taking it on the GUI
// thread and handing it to the writer's thread cost little. Whole records (about 6 MB for 10,000
// devices, copied twice into fresh memory) held the window for about 100 ms.
class CDeviceListSnapshot
{
public:
    // Any thread; each record is read under its lock.
    static CDeviceListSnapshot Take();

    int Count() const { return m_count; }
    // Each device in the model's order: the fields the file holds, the others zero.
    void ForEach(const std::function<void(const DEVICE_INFO &)> &each) const;

private:
    QByteArray m_packed;
    int m_count = 0;
};
