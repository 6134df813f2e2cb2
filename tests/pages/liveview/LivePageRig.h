#pragma once
// A live-view page on the device simulator: the simulator's devices logged in through the Pelmark
// adapter (LiveFixture), the live-view controller posting through a logic bus to the real router,
// and a pump in the GUI thread that hands the replies and notifications to the controller as the
// main window's pump does. The controller's window forwarders reach the page's slots as the main
// window's broadcasts would. Used by the page's simulator test, its screenshot program and its
// benchmark.

#include <QDir>
#include <QThread>
#include <QTimer>
#include <functional>

#include "app/CAppContext.h"
#include "decode/CWndInfo.h"
#include "engine/LiveFixture.h"
#include "model/CStorageIndex.h"
#include "pages/PageRigTools.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CLiveViewHost.h"
#include "video/CRealPlayHandle.h"
#include "video/RecordingBus.h"

class LivePageRig : public CLiveViewHost, public CLivePageHost
{
public:
    LiveFixture fx;
    CLiveViewWidget *page = nullptr;
    // Every message the pump handed on, in order.
    QList<Inner_Msg_t> dispatched;

    // channels of each of `devices` simulated devices; the picture and record folders go under `dataDir`.
    bool Setup(int channels, int devices, const QString &dataDir, int pageIndex = 0)
    {
        CWndInfo::SetRetryIntervalMs(20);
        if (!fx.Setup(channels, devices))
            return false;
        // The bus's callback copies what the router answers into the GUI inbox.
        m_logic.router.SetNext(fx.router);
        CRealPlayHandle::GetInstance()->SetHost(this);
        CRealPlayHandle::GetInstance()->SetBus(&m_logic.bus);
        CLiveViewWidget::SetPageHost(this);
        CAppContext *context = CAppContext::GetInstance();
        context->m_strPicturePath = dataDir + QStringLiteral("/pictures");
        context->m_strHandleRecordPath = dataDir + QStringLiteral("/records");
        QDir().mkpath(context->m_strHandleRecordPath);
        CStorageIndex::GetInstance()->Open(dataDir);
        page = new CLiveViewWidget(pageIndex);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { Pump(); });
        m_pump.start(5);
        return true;
    }

    void Teardown()
    {
        m_pump.stop();
        if (page) {
            page->slot_closeAllWnd();
            if (!QTest::qWaitFor([] { return LiveFixture::LivePortsInUse() == 0; }, 30000))
                qWarning("play ports still in use after closing the page's windows");
            Pump();
        }
        delete page;
        page = nullptr;
        CLiveViewWidget::SetPageHost(nullptr);
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
        m_logic.router.SetNext(nullptr);
        fx.Teardown();
        CRealPlayHandle::ReleaseInstance();
        CStorageIndex::ReleaseInstance();
    }

    int WindowId(int index) const { return page->PageIndex() * 1000 + index; }

    // The operator's open of a channel in window `index` (as the device tree asks for it).
    void Open(int device, int channel, int index, int stream = 1)
    {
        CRealPlayHandle::GetInstance()->OpenChannel(device, channel, stream, WindowId(index),
                                                    CRealPlayHandle::KIND_LIVE, 1, 0, 0, 0, 0);
    }

    quint64 Frames(int index) const { return PageRigTools::Frames(page->Grid(), index); }

    bool WaitFrames(int index, quint64 count, int timeoutMs = 60000)
    {
        return PageRigTools::WaitFrames(page->Grid(), index, count, timeoutMs);
    }

    // Waits until the pump handed on a message that `match` accepts, and takes it.
    bool WaitDispatched(const std::function<bool(const Inner_Msg_t &)> &match, Inner_Msg_t *out = nullptr,
                        int timeoutMs = 60000)
    {
        return PageRigTools::TakeSeen(dispatched, match, out, timeoutMs);
    }

    // The main window's part.
    int PostLogicMsg(Inner_Msg_t *msg) override { return m_logic.bus.Post(msg); }
    QObject *MainWindow() override { return nullptr; }
    void updateView() override {}
    // Forwarders reach the page in the GUI thread, as the main window's queued signals do: the
    // controller calls them from the pump and the tour threads as well.
    void ResetWnd(int wnd, int type) override
    {
        OnPage([=] {
            if (type == 0)
                page->slot_resetWnd(wnd);
        });
    }
    void EnableRefresWnd(int wnd, bool enable, int type) override
    {
        OnPage([=] {
            if (type == 0)
                page->slot_OnRefreshWnd(wnd, enable);
        });
    }
    void SetWndTitle(int wnd, int type, const QString &title) override
    {
        OnPage([=] { page->slot_SetWindTitle(wnd, type, title); });
    }
    void SetFunctionParam(int wnd, int value) override
    {
        OnPage([=] { page->slo_SetFunctionParam(wnd, value); });
    }
    void setActiceWnd(int wnd) override
    {
        OnPage([=] { page->slo_setActiceWnd(wnd); });
    }
    void ChangeShowWnd(int count) override
    {
        OnPage([=] { page->slot_ChangeShowWnd(count); });
    }

    void Pump()
    {
        CAppContext *context = CAppContext::GetInstance();
        Inner_Msg_t msg;
        while (context->PopGuiMessage(&msg) == 0) {
            dispatched << msg;
            if (msg.kind == MSG_KIND_REPLY) {
                Inner_Msg_t request;
                if (m_logic.bus.TakePendingRequest(msg.seq, &request) == 0)
                    CRealPlayHandle::GetInstance()->OnLogicReply(&request, &msg);
            } else if (msg.kind == MSG_KIND_NOTIFY) {
                CRealPlayHandle::GetInstance()->OnLogicNotify(&msg);
            }
        }
    }

private:
    void OnPage(const std::function<void()> &call)
    {
        if (!page)
            return;
        if (QThread::currentThread() == page->thread())
            call();
        else
            QMetaObject::invokeMethod(page, call, Qt::QueuedConnection);
    }

    RecordingBus m_logic;
    QTimer m_pump;
};
