#include "pages/liveview/CLiveWindowRestore.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "engine/CDeviceRef.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewRules.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "video/CChannelGate.h"
#include "video/CRealPlayHandle.h"

bool CLiveWindowRestore::Restore(int page, const QList<ViewWndRecord> &windows, int limit, const QString &message)
{
    CAppContext *context = CAppContext::GetInstance();
    CDataCenter *center = CDataCenter::GetInstance();
    CLivePageHost *host = CLiveViewWidget::PageHost();
    CRealPlayHandle *live = CRealPlayHandle::GetInstance();
    bool opened = false;
    int walked = 0;
    for (const ViewWndRecord &w : windows) {
        if (limit >= 0 && walked++ >= limit)
            break;
        if (w.PlayStatus.isEmpty() || w.WndNo.isEmpty() || w.DevID.isEmpty() || w.ChannelNo.isEmpty()
            || w.RealPlayType.isEmpty() || w.PlayStatus.toInt() != 1)
            continue;
        // A number beyond 32 bits would stand, in its low bits, for another device or window.
        bool read[3] = {false, false, false};
        const int devId = w.DevID.toInt(&read[0]);
        const int index = w.WndNo.toInt(&read[1]);
        const int channel = w.ChannelNo.toInt(&read[2]);
        if (!read[0] || !read[1] || !read[2])
            continue;
        CDeviceRef device(devId);
        if (!device)
            continue;
        // Out-of-range window numbers have no record.
        CPlayWndInfo *wnd = context->GetPreviewWnd(page, index);
        if (!wnd)
            continue;
        // The page reads the window id (page * 1000 + index), so the texts reach this page.
        const int wndId = CLiveViewRules::WindowId(page, index);
        const int openParam = w.NerverFocus.isEmpty() ? 0 : int(w.NerverFocus.toLongLong());
        if (!CChannelGate::Allows(devId, channel, UserRights::Preview)) {
            // Opened as a tour opens it: the gate refuses, without a login, and the window says why
            // until another channel is opened in it. The windows after it are restored all the same.
            live->OpenChannel(devId, channel, w.RealPlayType.toInt(), wndId, CRealPlayHandle::KIND_LIVE, 0, 0, 0, 0,
                              openParam);
            continue;
        }
        if (host)
            host->SetWndMessage(wndId, 0, message);
        const QString caption = center->GetChannelDisplayName(devId, channel);
        live->AddAutoLogin(devId);
        if (host)
            host->SetWndTitle(wndId, 0, caption);
        wnd->m_nDeviceId = devId;
        wnd->m_nChannel = channel;
        wnd->m_nWndKind = CRealPlayHandle::KIND_LIVE;
        wnd->m_nStreamType = w.RealPlayType.toInt();
        wnd->m_nPlayState = 1;
        wnd->m_nMode = 1;
        wnd->m_bReopen = true;
        wnd->m_nOpenParam = openParam;
        opened = true;
    }
    return opened;
}
