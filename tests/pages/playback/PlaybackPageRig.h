#pragma once
// A playback page on the device simulator: short recordings on the simulator's device
// (PlaybackFixture), the playback controller posting through a logic bus to the real router, and a
// pump in the GUI thread that hands the replies and notifications to the page as the main window's
// dispatcher does. The controller's forwarders reach the page's slots as the main window's signals
// would. Used by the page's simulator test and its screenshot program.

#include <QDir>
#include <QSet>
#include <QTimer>
#include <cstring>
#include <functional>

#include "app/CAppContext.h"
#include "engine/PlaybackFixture.h"
#include "model/UserRights.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/PageRigTools.h"
#include "pages/playback/CPlayBackWidget.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CPlaybackHandle.h"
#include "video/CPlaybackHost.h"
#include "video/RecordingBus.h"

class PlaybackPageRig : public CPlaybackHost
{
public:
    PlaybackFixture fx;
    CPlayBackWidget *page = nullptr;
    QList<Inner_Msg_t> dispatched;

    // channels of the simulator's device; snapshots and clips go under `dataDir`.
    bool Setup(int channels, const QString &dataDir)
    {
        if (!fx.SetupPlayback(channels))
            return false;
        // The bus's callback copies what the router answers into the GUI inbox.
        m_logic.router.onPost = [this](const Inner_Msg_t &msg) {
            if (msg.kind == MSG_KIND_REQUEST)
                m_unanswered << msg.seq;
        };
        m_logic.router.SetNext(fx.router);
        // The device's record lists all the simulator's channels.
        if (DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(fx.device)) {
            device->TotalChannel = channels;
            device->Release();
        }
        CPlaybackHandle::GetInstance()->SetHost(this);
        CPlaybackHandle::GetInstance()->SetBus(&m_logic.bus);
        CAppContext *context = CAppContext::GetInstance();
        context->m_strPicturePath = dataDir + QStringLiteral("/pictures");
        context->m_strHandleRecordPath = dataDir + QStringLiteral("/records");
        context->m_strRemoteRecordPath = dataDir + QStringLiteral("/downloads");
        // The built-in administrator: every channel in the panels' trees.
        context->m_mapChannelRights = UserRights::AdminChannelMap();
        page = new CPlayBackWidget;
        QObject::connect(&m_pump, &QTimer::timeout, [this] { Pump(); });
        m_pump.start(5);
        return true;
    }

    void Teardown()
    {
        if (page) {
            // The stops go to the playback module; the page takes their answers before it goes.
            const QSet<int> before = m_unanswered;
            CPlaybackHandle::GetInstance()->CloseAllWindows();
            const QSet<int> stops = m_unanswered - before;
            const bool answered = QTest::qWaitFor(
                [&] {
                    Pump();
                    return !m_unanswered.intersects(stops);
                },
                60000);
            if (!answered)
                qWarning("playback stops not answered");
        }
        m_pump.stop();
        delete page;
        page = nullptr;
        CPlaybackHandle::GetInstance()->SetHost(nullptr);
        CPlaybackHandle::GetInstance()->SetBus(nullptr);
        m_logic.router.SetNext(nullptr);
        fx.Teardown();
        CPlaybackHandle::ReleaseInstance();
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

    // The device's clock put at `at`: its recordings go with it, and so do the searches below.
    bool SetDeviceClock(const QDateTime &at)
    {
        return SetClockOffset(at.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch());
    }
    bool ResetDeviceClock() { return m_clockOffset == 0 || SetClockOffset(0); }

    // The channel's recordings of the last day by the device's clock, searched past the page (the
    // query panels' searches go to the page).
    bool Search(int channel, RecordResultCopy *found)
    {
        const int query = ++m_nextQuery;
        RecordQueryInfo q;
        std::memset(&q, 0, sizeof q);
        q.nRequestId = query;
        q.dwDeviceId = uint32_t(fx.device);
        q.nChannel = channel;
        q.tEnd = int32_t(QDateTime::currentSecsSinceEpoch() + m_clockOffset);
        q.tStart = q.tEnd - 86400;
        q.nPageSize = 320;
        PlaybackFixture::Store()->SetRecordQuery(query, &q);
        Inner_Msg_t msg;
        msg.msgId = MSG_PB_QUERY_FILE;
        msg.kind = MSG_KIND_REQUEST;
        PbQuery::queryId(msg) = query;
        m_ownQueries << query;
        m_logic.bus.Post(&msg);
        Inner_Msg_t reply;
        const int seq = msg.seq;
        const bool answered =
            WaitDispatched([seq](const Inner_Msg_t &m) { return m.kind == MSG_KIND_REPLY && m.seq == seq; }, &reply);
        return answered && reply.result == 0 && PlaybackFixture::Store()->GetRecordResult(query, found) == 0;
    }

    // The channel's recordings of the last day (a search under a new query id), and a time playback
    // of their last `seconds` in window `wnd`; false when the channel has none.
    bool LastSpan(int channel, int seconds, int wnd, TimePlaybackInfo *span, RecordResultCopy *found = nullptr)
    {
        RecordResultCopy day;
        if (!Search(channel, &day) || day.files.empty())
            return false;
        span->deviceId = fx.device;
        span->channel = channel;
        span->rangeEnd = day.files.back().tEnd;
        span->rangeStart = span->rangeEnd - seconds;
        span->playFrom = span->rangeStart;
        span->windowIndex = wnd;
        if (found)
            *found = day;
        return true;
    }

    // The reply to the last request of `msgId` posted from now on; its result (1 when none came).
    int ReplyResult(int msgId, int timeoutMs = 60000)
    {
        Inner_Msg_t m;
        if (!WaitDispatched([msgId](const Inner_Msg_t &x) { return x.kind == MSG_KIND_REPLY && x.msgId == msgId; }, &m,
                            timeoutMs))
            return 1;
        return m.result;
    }

    // The main window's part.
    void EnableRefresWnd(int wnd, bool enable, int type) override
    {
        if (type == 2 && page)
            QMetaObject::invokeMethod(page, [this, wnd, enable] { page->slot_OnRefreshWnd(wnd, enable); });
    }
    void SetToolBtnEnable(bool a, bool b) override
    {
        if (page)
            QMetaObject::invokeMethod(page, [this, a, b] { page->slot_SetToolBtnEnable(a, b); });
    }
    void FlushDownLoadStatus(int id, int status, const QString &text) override
    {
        if (page)
            page->FlushDownLoadStatus(ulong(id), status, text);
    }
    void ResetWndBtnStatus(int wnd) override
    {
        if (page)
            page->ResetWndBtnStatus(wnd);
    }

    // The dispatcher's playback part.
    void Pump()
    {
        CAppContext *context = CAppContext::GetInstance();
        Inner_Msg_t msg;
        while (context->PopGuiMessage(&msg) == 0) {
            dispatched << msg;
            if (msg.kind == MSG_KIND_REPLY)
                m_unanswered.remove(msg.seq);
            if (!page)
                continue;
            if (msg.kind == MSG_KIND_REPLY) {
                Inner_Msg_t request;
                if (m_logic.bus.TakePendingRequest(msg.seq, &request) == 0 && msg.msgId >= MSG_PB_QUERY_FILE
                    && msg.msgId <= MSG_PB_SEEK
                    && !(msg.msgId == MSG_PB_QUERY_FILE && m_ownQueries.contains(int(PbQuery::queryId(request)))))
                    page->OnLogicMsgAck(request, msg);
            } else if (msg.kind == MSG_KIND_NOTIFY && msg.msgId == MSG_NTF_PLAYBACK) {
                // The download list's progress arrives queued.
                page->OnLogicMsgNotify(msg);
            }
        }
    }

private:
    bool SetClockOffset(qint64 seconds)
    {
        if (fx.SimControl(QByteArrayLiteral("clock device=live-0 offset=") + QByteArray::number(seconds)) != 0)
            return false;
        m_clockOffset = seconds;
        return true;
    }

    RecordingBus m_logic;
    QTimer m_pump;
    qint64 m_clockOffset = 0; // the device's clock minus the host's, seconds
    int m_nextQuery = 50000;
    QSet<int> m_ownQueries;
    QSet<int> m_unanswered; // requests posted whose reply the pump has not handed on yet
};
