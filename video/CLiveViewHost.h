#pragma once

#include <QString>

#include "app/AlarmPopupRecord.h"
#include "msg/InnerMsg.h"

// What the live-view controller asks of the main window: the forwarders through which the
// controller reaches the pages, the device tree and the dialogs; its messages go to the logic bus it
// is given (CRealPlayHandle::SetBus). The main window gives the controller one
// (CRealPlayHandle::SetHost); the calls come from the GUI, tour and pump threads, so an
// implementation reaches its widgets through queued signals. Forwarders it has no use for may stay
// as they are.
class CLiveViewHost
{
public:
    virtual ~CLiveViewHost() = default;

    // Video windows; type 0 live (named page * 1000 + index), 1 alarm pop-up, 2 playback,
    // 4 configuration preview, 5 e-map (named by their index).
    virtual void ResetWnd(int /*wnd*/, int /*type*/) {}
    virtual void EnableRefresWnd(int /*wnd*/, bool /*enable*/, int /*type*/) {}
    virtual void SetWndTitle(int /*wnd*/, int /*type*/, const QString & /*title*/) {}
    virtual void SetWndMessage(int /*wnd*/, int /*type*/, const QString & /*text*/) {}
    virtual void SetFunctionParam(int /*wnd*/, int /*value*/) {}
    virtual void setActiceWnd(int /*wnd*/) {}
    virtual void ChangeShowWnd(int /*count*/) {}
    virtual void startReconnectTimer() {}
    virtual void showTipMessage(const QString & /*text*/, bool /*show*/, int /*type*/) {}

    // Device tree and logs.
    virtual void SetChannelImage(int /*devId*/, int /*channel*/, int /*state*/, bool /*isIpc*/, bool /*alarm*/) {}
    virtual void SetDevImage(int /*devId*/, int /*state*/, bool /*isIpc*/) {}
    virtual void LoginDevice(int /*devId*/, int /*value*/) {}
    virtual void LogoutDevice(int /*devId*/, int /*groupId*/, bool /*flag*/) {}
    virtual void CreateDevChannelItem(void * /*treeItem*/, int /*devId*/, int /*channels*/, int /*alarms*/,
                                      bool /*isIpc*/)
    {
    }
    virtual void InsertOperateInfo(const Inner_Msg_t & /*record*/) {}
    virtual void OnLogicMsgNotify(const Inner_Msg_t & /*msg*/) {}

    // The alarm pop-up video dialog, when the main window has one: brought up, and opening the video
    // that an alarm's linkage names.
    virtual bool HasAlarmVideoDlg() { return false; }
    virtual void showAlarmVideoDlg() {}
    virtual void ShowAlarmLinkVideo(const AlarmPopupRecord & /*record*/) {}
    // The e-map dialog, when the main window has one: brought up; the mark of a device's channel
    // (type 0 alarm input, 1 video channel) starts (status 1) or stops (0) blinking; every blinking
    // mark of the device stops.
    virtual bool HasEmapDlg() { return false; }
    virtual void ShowEmap() {}
    virtual void SendEmapAlarm(int /*devId*/, int /*channel*/, int /*type*/, int /*status*/) {}
    virtual void SendAllAlarmMiss(int /*devId*/) {}
};
