/*
 * Implements the tour runner's window operations on the first live page. Each operation looks up
 * the page-0 window record by index and acts through the CRealPlayHandle singleton. One handler
 * lives behind a mutex-guarded global: the first GetInstance creates it, ReleaseInstance deletes
 * it. The handler owns the CProcessMonitorProject runner, built with this handler as its argument.
 * A window counts as busy when it has no record, or when it is non-idle and is anything but a tour
 * window in play state 1.
 */
#include "video/CProjectCommandHandler.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "model/XMLChannel.h"
#include "video/CProcessMonitorProject.h"
#include "video/CRealPlayHandle.h"

#include <QString>
#include <mutex>

namespace {
std::mutex g_handlerMutex;
CProjectCommandHandler *g_handler = nullptr;

// Only page 0 is read, so a tour index is a window position on the first live page.
CPlayWndInfo *Record(int index)
{
    return CAppContext::GetInstance()->GetPreviewWnd(0, index);
}
} // namespace

CProjectCommandHandler::CProjectCommandHandler() : m_runner(new CProcessMonitorProject(this))
{
}

CProjectCommandHandler::~CProjectCommandHandler()
{
    // The runner is stopped here, before the unique_ptr member deletes it.
    m_runner->Stop();
}

CProjectCommandHandler *CProjectCommandHandler::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    if (!g_handler)
        g_handler = new CProjectCommandHandler;
    return g_handler;
}

void CProjectCommandHandler::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    // Deletion happens under the same mutex that creation uses, so a later GetInstance builds a
    // fresh handler and runner.
    delete g_handler;
    g_handler = nullptr;
}

bool CProjectCommandHandler::IsWindowBusy(int index)
{
    const CPlayWndInfo *wnd = Record(index);
    if (!wnd)
        return true;
    if (wnd->m_nPlayState == 0)
        return false;
    // For example, state 1 with KIND_TOUR is free for the tour to replace, while state 1 with
    // KIND_LIVE is busy, and so is any other non-zero state.
    return !(wnd->m_nPlayState == 1 && wnd->m_nWndKind == CRealPlayHandle::KIND_TOUR);
}

int CProjectCommandHandler::SetWindowCount(int count)
{
    CRealPlayHandle *handle = CRealPlayHandle::GetInstance();
    // Windows 0 to count-1 are closed, and the layout is changed on every pass. A count of 0 or
    // less closes nothing and leaves the layout as it is.
    for (int i = 0; i < count; ++i) {
        handle->CloseWindow(i, CRealPlayHandle::KIND_LIVE);
        handle->ChangeShowWnd(count);
    }
    return 0;
}

std::string CProjectCommandHandler::GetWindowContent(int index)
{
    const CPlayWndInfo *wnd = Record(index);
    if (!wnd)
        return std::string();
    // For example, device 5 and channel 3 give "5:3". An idle record still reports its stored ids.
    return QStringLiteral("%1:%2").arg(wnd->m_nDeviceId).arg(wnd->m_nChannel).toStdString();
}

int CProjectCommandHandler::OpenInWindow(XMLChannel *channel, int index)
{
    const CPlayWndInfo *wnd = Record(index);
    if (!wnd || !channel)
        return -1;
    // The open is skipped only when the window already plays exactly this source. The open uses
    // m_nIndex as the window id, which decodes to page 0. The return is 0 whether or not an open
    // went out.
    if (!(wnd->m_nPlayState != 0 && wnd->IsSource(channel->id, channel->no)))
        CRealPlayHandle::GetInstance()->OpenChannel(channel->id, channel->no, channel->subStream, wnd->m_nIndex,
                                                    CRealPlayHandle::KIND_TOUR, 1, 0, 0, 0, 0);
    return 0;
}

int CProjectCommandHandler::CloseTourWindow(int devId, int channel, int index)
{
    const CPlayWndInfo *wnd = Record(index);
    if (!wnd)
        return 0;
    if (wnd->m_nPlayState == 0) {
        // Not playing yet: its open may still wait for the device's login, and must not come after.
        CRealPlayHandle::GetInstance()->DropParkedOpens(index, CRealPlayHandle::KIND_TOUR);
        return 0;
    }
    // A window the operator gave exactly this channel stays.
    if (wnd->m_nPlayState == 1 && wnd->m_nWndKind != CRealPlayHandle::KIND_TOUR && wnd->IsSource(devId, channel))
        return 0;
    // KIND_LIVE finds the same record as KIND_TOUR, and the close message takes the record's own
    // kind. Tour windows, windows in other play states, and operator windows on another channel
    // are all closed.
    CRealPlayHandle::GetInstance()->CloseWindow(index, CRealPlayHandle::KIND_LIVE);
    return 0;
}
