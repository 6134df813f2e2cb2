#pragma once

#include "video/CLiveViewHost.h"

class CAlarmVideoDlg;
class CEMapDlg;
class FatherTabWidget;

// The live-view controller's way into the main window: its forwarders; the
// alarm video and e-map dialogs stay without effect until the window hands them over.
class CMainWindowLiveHost : public CLiveViewHost
{
public:
    explicit CMainWindowLiveHost(FatherTabWidget *window) : m_window(window) {}

    // Before the pump starts, and with nulls before the window deletes them.
    void SetDialogs(CAlarmVideoDlg *alarmVideo, CEMapDlg *map);

    void SetWndTitle(int wnd, int type, const QString &title) override;
    void SetWndMessage(int wnd, int type, const QString &text) override;
    void showTipMessage(const QString &text, bool show, int type) override;
    void InsertOperateInfo(const Inner_Msg_t &record) override;
    void ResetWnd(int wnd, int type) override;
    void EnableRefresWnd(int wnd, bool enable, int type) override;
    void SetFunctionParam(int wnd, int value) override;
    void setActiceWnd(int wnd) override;
    void ChangeShowWnd(int count) override;
    void startReconnectTimer() override;
    void SetChannelImage(int devId, int channel, int state, bool isIpc, bool alarm) override;
    void SetDevImage(int devId, int state, bool isIpc) override;
    void LoginDevice(int devId, int value) override;
    void LogoutDevice(int devId, int groupId, bool flag) override;
    void CreateDevChannelItem(void *treeItem, int devId, int channels, int alarms, bool isIpc) override;
    void OnLogicMsgNotify(const Inner_Msg_t &msg) override;

    // The alarm video dialog.
    bool HasAlarmVideoDlg() override;
    void showAlarmVideoDlg() override;
    void ShowAlarmLinkVideo(const AlarmPopupRecord &record) override;

    // The e-map dialog; called from the pump thread.
    bool HasEmapDlg() override;
    void ShowEmap() override;
    void SendEmapAlarm(int devId, int channel, int type, int status) override;
    void SendAllAlarmMiss(int devId) override;

private:
    FatherTabWidget *m_window;
    CAlarmVideoDlg *m_pAlarmVideoDlg = nullptr;
    CEMapDlg *m_pEMapDlg = nullptr;
};
