#pragma once

#include "video/CLiveViewHost.h"

class FatherTabWidget;

// The live-view controller's way into the main window: its message entry and the forwarders the
// main window has; the others stay without effect until the pages behind them exist.
class CMainWindowLiveHost : public CLiveViewHost
{
public:
    explicit CMainWindowLiveHost(FatherTabWidget *window) : m_window(window) {}

    int PostLogicMsg(Inner_Msg_t *msg) override;
    void SetWndTitle(int wnd, int type, const QString &title) override;
    void SetWndMessage(int wnd, int type, const QString &text) override;
    void showTipMessage(const QString &text, bool show, int type) override;
    void InsertOperateInfo(const Inner_Msg_t &record) override;

    // The alarm video dialog.
    void ResetWnd(int wnd, int type) override;
    void EnableRefresWnd(int wnd, bool enable, int type) override;
    bool HasAlarmVideoDlg() override;
    void showAlarmVideoDlg() override;
    void ShowAlarmLinkVideo(const AlarmPopupRecord &record) override;

private:
    FatherTabWidget *m_window;
};
