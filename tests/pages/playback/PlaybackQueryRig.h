#pragma once
// The device query panel, the results dialog and the download list on the simulator, with what
// the playback page and the main window do between them and the engine: posts go to the router,
// replies and notifications come back through Pump, which hands them on as the page's answer
// handlers do (search answers chained through the panel, downloads' progress and failures to the
// list).

#include <QTest>
#include <map>

#include "app/AppMetaTypes.h"
#include "app/CAppContext.h"
#include "engine/LogicMsgIds.h"
#include "model/CPlaybackStore.h"
#include "model/UserRights.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "video/CPlaybackHandle.h"
#include "video/CPlaybackHost.h"
#include "PlaybackFixture.h"

class PlaybackQueryRig : public CPlaybackHost
{
public:
    PlaybackFixture fx;
    QWidget page;
    CPlaybackMenuwnd *panel = nullptr;
    CSeachResultsDialog *results = nullptr;
    CDownloadDialog *downloads = nullptr;
    std::map<int, Inner_Msg_t> pending;
    int seq = 500000;
    QList<int> failedAnswers; // request ids whose search failed
    QList<Inner_Msg_t> downloadFailures;

    bool Setup()
    {
        RegisterAppMetaTypes();
        if (!fx.SetupPlayback())
            return false;
        CPlaybackHandle::GetInstance()->SetHost(this);
        // The built-in administrator: every channel may be played back.
        CAppContext::GetInstance()->m_mapChannelRights = UserRights::AdminChannelMap();
        panel = new CPlaybackMenuwnd(&page, CPlaybackMenuwnd::ModeDevice);
        results = new CSeachResultsDialog(&page);
        results->SetQueryCursor(panel->GetQueryCursor());
        downloads = new CDownloadDialog(nullptr);
        results->SetTaskReceiver([this](DownloadTask *task) { return downloads->AddDownloadTask(task); });
        QObject::connect(panel, &CPlaybackMenuwnd::sig_Searched, results, &CSeachResultsDialog::slot_onSearched);
        QObject::connect(panel, &CPlaybackMenuwnd::sig_chanelListChange, results,
                         &CSeachResultsDialog::slot_chanelListChange);
        QObject::connect(results, &CSeachResultsDialog::sig_ShowDevQueryResult, panel,
                         &CPlaybackMenuwnd::slot_ShowLastQueryResult);
        return true;
    }

    void Teardown()
    {
        delete downloads;
        downloads = nullptr;
        CPlaybackHandle::GetInstance()->SetHost(nullptr);
        CPlaybackHandle::ReleaseInstance();
        fx.Teardown();
    }

    int PostLogicMsg(Inner_Msg_t *msg) override
    {
        if (msg->kind == MSG_KIND_REQUEST) {
            msg->seq = ++seq;
            pending[msg->seq] = *msg;
        }
        fx.router->PostGuiMessage(msg);
        return 0;
    }
    void FlushDownLoadStatus(int sessionId, int status, const QString &text) override
    {
        downloads->FlushDownLoadStatus(ulong(sessionId), status, text);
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
                if (request.msgId == MSG_PB_QUERY_FILE)
                    OnSearchAnswer(request, m);
                else if (request.msgId == MSG_PB_START || request.msgId == MSG_PB_STOP)
                    CPlaybackHandle::GetInstance()->OnLogicReply(&request, &m);
                continue;
            }
            const int mode = int(m.param[1]);
            if (m.param[0] == 3 && (mode == 2 || mode == 3))
                downloads->DownLoadPose(ulong(m.param[6]), int(m.param[7]), ulong(m.param[8]));
            else if (m.param[0] == 7 && (mode == 2 || mode == 3)) {
                downloadFailures << m;
                downloads->FlushDownLoadStatus(ulong(m.param[6]), 4, QString());
            }
        }
        return any;
    }

    // The page's handling of a search answer, as far as the panel and the dialog take part.
    void OnSearchAnswer(const Inner_Msg_t &request, const Inner_Msg_t &reply)
    {
        const int id = int(request.param[0]);
        CPlaybackStore *store = CPlaybackStore::GetInstance();
        RecordQueryInfo query;
        if (store->GetRecordQuery(id, &query) == 0) {
            if (id != panel->LastRequestId()) {
                store->RemoveRecordQuery(id);
                store->RemoveRecordResult(id);
                panel->EmitEnableSearch(true);
                return;
            }
            RecordResultCopy found;
            if (reply.result != 0) {
                failedAnswers << id;
            } else if (store->GetRecordResult(id, &found) == 0 && found.total > 0
                       && panel->GetQueryRequestId(0, false) == id) {
                results->slot_InsertRecords(CSeachResultsDialog::HandOver(found.files));
            }
        }
        panel->QueryNext();
    }

    // Pumps until `done` holds.
    bool PumpUntil(std::function<bool()> done, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] {
            Pump();
            return done();
        }, timeoutMs);
    }

    // The day to search: the one of the last 24 hours that holds more of the simulator's hourly
    // recordings.
    static QDate SearchDay()
    {
        const QDateTime now = QDateTime::currentDateTime();
        return now.time().hour() >= 12 ? now.date() : now.date().addDays(-1);
    }
};
