#pragma once

#include <QString>
#include <mutex>

#include "app/CAppContext.h"
#include "model/DEVICE_INFO.h"

// Walks over the window records of the live-view controller, with the ids and window types under
// which the main window names them.
namespace LiveWindowWalk {

// Every live record, page by page and index by index, with its id page * 1000 + index.
template <class Fn>
void Live(Fn fn)
{
    CAppContext *context = CAppContext::GetInstance();
    for (int page = 0; page < CPlayWndRegistry::PREVIEW_PAGES; ++page)
        for (int index = 0; index < CPlayWndRegistry::PREVIEW_WINDOWS; ++index)
            fn(context->GetPreviewWnd(page, index), page * 1000 + index);
}

// Every live record (window type 0), then every alarm record (type 1, named by its index).
template <class Fn>
void LiveAndAlarm(Fn fn)
{
    Live([&](CPlayWndInfo *wnd, int id) { fn(wnd, id, 0); });
    CAppContext *context = CAppContext::GetInstance();
    std::lock_guard<std::mutex> lock(context->AlarmWndMutex());
    for (int index = 0; index < CPlayWndRegistry::ALARM_WINDOWS; ++index)
        fn(context->GetAlarmWnd(index), index, 1);
}

// Cameras (device types 2 and 3) show in the device tree as one item.
inline bool IsIpc(int devType)
{
    return devType == 2 || devType == 3;
}

// The device's name, or its address when it has none.
inline QString DeviceLabel(const DEVICE_INFO *device)
{
    const QString name = QString::fromUtf8(device->DevName, int(qstrnlen(device->DevName, sizeof device->DevName)));
    return name.isEmpty() ? QString::fromUtf8(device->Adress, int(qstrnlen(device->Adress, sizeof device->Adress)))
                          : name;
}

} // namespace LiveWindowWalk
