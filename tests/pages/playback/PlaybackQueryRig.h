#pragma once
// The playback page's Device panel, results dialog and download list on the simulator: the page's
// posts go through a logic bus to the router, and the replies and notifications come back through Pump, which hands
// them to the page as the main window's dispatcher does, in the GUI thread.

#include <QTest>
#include <map>

#include "PlaybackFixture.h"
#include "PlaybackTestTools.h"
#include "app/AppMetaTypes.h"
#include "app/CAppContext.h"
#include "model/UserRights.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "video/CPlaybackHandle.h"
#include "video/CPlaybackHost.h"
#include "video/RecordingBus.h"

class PlaybackQueryRig : public CPlaybackHost
{
public:
    PlaybackFixture fx;
    CPlayBackWidget *page = nullptr;
    CPlaybackMenuwnd *panel = nullptr;
    CSeachResultsDialog *results = nullptr;
    CDownloadDialog *downloads = nullptr;
    std::map<int, Inner_Msg_t> pending;
    QList<Inner_Msg_t> downloadFailures;
    int downloadPositions = 0; // position reports of downloads, however small

    bool Setup()
    {
        RegisterAppMetaTypes();
        if (!fx.SetupPlayback())
            return false;
        // The page's requests are kept here as well, and the router's answers stay with the fixture.
        m_logic.router.onPost = [this](const Inner_Msg_t &msg) {
            if (msg.kind == MSG_KIND_REQUEST)
                pending[msg.seq] = msg;
            fx.router->PostGuiMessage(&msg);
        };
        CPlaybackHandle::GetInstance()->SetHost(this);
        CPlaybackHandle::GetInstance()->SetBus(&m_logic.bus);
        // The built-in administrator: every channel may be played back.
        CAppContext::GetInstance()->m_mapChannelRights = UserRights::AdminChannelMap();
        page = new CPlayBackWidget;
        panel = page->DevicePanel();
        results = page->ResultsDialog();
        downloads = page->DownloadDialog();
        return true;
    }

    void Teardown()
    {
        if (page) {
            // A finished download's Play opens its file in a window, which is still playing.
            CPlaybackHandle::GetInstance()->CloseAllWindows();
            PumpUntil([this] { return pending.empty(); });
        }
        // The page leaves its download list to the process.
        delete downloads;
        downloads = nullptr;
        delete page;
        page = nullptr;
        CPlaybackHandle::GetInstance()->SetHost(nullptr);
        CPlaybackHandle::GetInstance()->SetBus(nullptr);
        CPlaybackHandle::ReleaseInstance();
        fx.Teardown();
    }

    void FlushDownLoadStatus(int sessionId, int status, const QString &text) override
    {
        if (page)
            page->FlushDownLoadStatus(ulong(sessionId), status, text);
    }
    void ResetWndBtnStatus(int wnd) override
    {
        if (page)
            page->ResetWndBtnStatus(wnd);
    }

    // One pass over what came back from the engine; true when something was handled.
    bool Pump()
    {
        bool any = false;
        Inner_Msg_t m;
        auto mine = [&](const Inner_Msg_t &x) {
            return (x.kind == MSG_KIND_REPLY && pending.count(x.seq)) || x.msgId == MSG_NTF_PLAYBACK;
        };
        while (fx.Take(mine, &m)) {
            any = true;
            if (m.kind == MSG_KIND_REPLY) {
                const Inner_Msg_t request = pending[m.seq];
                pending.erase(m.seq);
                page->OnLogicMsgAck(request, m);
                continue;
            }
            const int mode = int(PlaybackNotify::mode(m));
            if (PlaybackNotify::event(m) == 7 && (mode == 2 || mode == 3))
                downloadFailures << m;
            if (PlaybackNotify::event(m) == 3 && (mode == 2 || mode == 3))
                ++downloadPositions;
            page->OnLogicMsgNotify(m);
        }
        return any;
    }

    // Pumps until `done` holds.
    bool PumpUntil(std::function<bool()> done, int timeoutMs = 30000)
    {
        return QTest::qWaitFor(
            [&] {
                Pump();
                return done();
            },
            timeoutMs);
    }

private:
    RecordingBus m_logic;
};
