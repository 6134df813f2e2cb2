#pragma once

#include <QString>
#include <functional>

// What the playback controller asks of the main window and the playback page: the forwarders through
// which it reaches their widgets; its messages go to the logic bus it is given
// (CPlaybackHandle::SetBus). Calls come from the GUI thread, the pump thread and the play library's
// thread, so an implementation reaches its widgets through queued signals. Forwarders it has no use
// for may stay as they are.
class CPlaybackHost
{
public:
    virtual ~CPlaybackHost() = default;

    virtual void EnableRefresWnd(int /*wnd*/, bool /*enable*/, int /*type*/) {}
    virtual void SetToolBtnEnable(bool /*a*/, bool /*b*/) {}
    virtual void showTipMessage(const QString & /*text*/, bool /*show*/, int /*type*/) {}
    // The playback page: a download's status line, and a window's buttons back to idle.
    virtual void FlushDownLoadStatus(int /*sessionId*/, int /*status*/, const QString & /*text*/) {}
    virtual void ResetWndBtnStatus(int /*wnd*/) {}
    // Runs `work` under the playback page's window lock, the one the page and the pump thread
    // hold while they read or write the playback windows' records.
    virtual void WithWindowLock(const std::function<void()> &work) { work(); }
};
