#include "pages/liveview/CDeviceFacts.h"

#include "engine/CDeviceRef.h"

namespace {
QString Text(const char *field, int size)
{
    return QString::fromUtf8(field, int(qstrnlen(field, size)));
}
}

bool CDeviceFacts::Read(int deviceId)
{
    const CDeviceRef device(deviceId);
    if (!device)
        return false;
    {
        DEVICE_INFO::FieldLock fields(*device.get());
        id = device->ID;
        label = Text(device->DevName, sizeof device->DevName);
        if (label.isEmpty())
            label = Text(device->Adress, sizeof device->Adress);
        groupId = device->OrgID;
        devType = device->DevType;
        fac = device->DevFac;
        connectType = device->bIp;
        totalChannel = device->TotalChannel;
        extraChannels = device->LoginInfo40;
        alarmOutputs = device->LoginInfo08;
        talkChannels = device->LoginInfo20;
        loginHandle = device->loginHandle;
        stateCode = device->loginState;
        loginFlag = device->LoginInfo32;
        statusCode = device->LoginInfo36;
        treeItem = device->treeItem;
    }
    return true;
}

void CDeviceFacts::RecordTreeItem(int deviceId, void *item)
{
    const CDeviceRef device(deviceId);
    if (!device)
        return;
    DEVICE_INFO::FieldLock fields(*device.get());
    device->treeItem = item;
}
