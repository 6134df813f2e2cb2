/*
 * Copies one device's record into plain members under the record's FieldLock, then, with the lock
 * released, asks the data center whether the device has a talk-audio format. RecordTreeItem writes
 * the other way, storing a tree item pointer under the same lock.
 */
#include "pages/liveview/CDeviceFacts.h"

#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "video/LiveWindowWalk.h"

// For an unknown device, false is returned and the members keep their old values.
bool CDeviceFacts::Read(int deviceId)
{
    const CDeviceRef device(deviceId);
    if (!device)
        return false;
    {
        DEVICE_INFO::FieldLock fields(*device.get());
        id = device->ID;
        label = LiveWindowWalk::DeviceLabel(device.get());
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
    // A talk starts only with a format from the device's talk-audio table; any entry serves (a type
    // the table lacks takes its first entry).
    VG_TALK_PARAM format = {};
    // The data center is asked only when the device has talk channels, and a result of 0 counts as
    // a format found.
    talkFormat = talkChannels > 0 && CDataCenter::GetInstance()->FindTalkAudioFormat(deviceId, 0, &format) == 0;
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
