#pragma once

#include "video/CPlaybackHost.h"

class FatherTabWidget;

// The playback controller's way into the main window: the window forwarders
// and the playback page's status forwarders (the page when it exists, else nothing).
class CMainWindowPlaybackHost : public CPlaybackHost
{
public:
    explicit CMainWindowPlaybackHost(FatherTabWidget *window) : m_window(window) {}

    void EnableRefresWnd(int wnd, bool enable, int type) override;
    void SetToolBtnEnable(bool a, bool b) override;
    void showTipMessage(const QString &text, bool show, int type) override;
    void FlushDownLoadStatus(int sessionId, int status, const QString &text) override;
    void ResetWndBtnStatus(int wnd) override;
    void WithWindowLock(const std::function<void()> &work) override;

private:
    FatherTabWidget *m_window;
};
