/*
 * Forwards the playback controller's window calls straight to the main window, and its status
 * calls to the playback page only while one exists. Without a page, status updates and button
 * resets are dropped.
 */
#include "mainwindow/CMainWindowPlaybackHost.h"

#include "mainwindow/FatherTabWidget.h"
#include "mainwindow/MainWindowPlaybackPage.h"
#include "pages/playback/CPlayBackWidget.h"

void CMainWindowPlaybackHost::EnableRefresWnd(int wnd, bool enable, int type)
{
    m_window->EnableRefresWnd(wnd, enable, type);
}

void CMainWindowPlaybackHost::SetToolBtnEnable(bool a, bool b)
{
    m_window->SetToolBtnEnable(a, b);
}

void CMainWindowPlaybackHost::showTipMessage(const QString &text, bool show, int type)
{
    m_window->showTipMessage(text, show, type);
}

void CMainWindowPlaybackHost::FlushDownLoadStatus(int sessionId, int status, const QString &text)
{
    if (CPlayBackWidget *page = ExistingPlaybackPage())
        page->FlushDownLoadStatus(ulong(sessionId), status, text);
}

void CMainWindowPlaybackHost::WithWindowLock(const std::function<void()> &work)
{
    // Without a playback page there is no lock to take, so the work runs at once rather than being
    // skipped.
    if (CPlayBackWidget *page = ExistingPlaybackPage())
        page->WithWindowLock(work);
    else
        work();
}

void CMainWindowPlaybackHost::ResetWndBtnStatus(int wnd)
{
    if (CPlayBackWidget *page = ExistingPlaybackPage())
        page->ResetWndBtnStatus(wnd);
}
