#include <QtTest>
#include <atomic>
#include <mutex>
#include <vector>

#include "app/CAppContext.h"
#include "app/ILogicRouter.h"
#include "model/CPlaybackStore.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "video/CChannelGate.h"
#include "video/CConfigureHandle.h"
#include "video/CLiveViewHost.h"
#include "video/CLogicBus.h"
#include "video/CRealPlayHandle.h"
#include "video/ILogicSink.h"
#include "video/RecordingBus.h"

namespace {
class CountingSink : public NullLogicSink
{
public:
    void SearchAnswer(int result, int count, int adapter) override { searches += result + count + adapter + 1; }
    std::atomic<int> searches{0};
};

// What the pump hands on, in order: each run of log messages by their texts, and the searches.
class RunSink : public NullLogicSink
{
public:
    void SearchAnswer(int, int, int) override { add(QStringLiteral("search")); }
    void LogRecords(const std::vector<Inner_Msg_t> &msgs) override
    {
        QStringList texts;
        for (const Inner_Msg_t &msg : msgs)
            texts << QString::fromUtf8(msg.text[0]);
        add(texts.join(QLatin1Char(',')));
    }
    QStringList seen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    void add(const QString &what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen << what;
    }
    mutable std::mutex m_mutex;
    QStringList m_seen;
};

Inner_Msg_t logRecord(const char *text)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_NTF_LOG_RECORD;
    msg.kind = MSG_KIND_NOTIFY;
    qstrncpy(msg.text[0], text, INNER_MSG_TEXT_LEN);
    return msg;
}
} // namespace

class TestLogicBus : public QObject
{
    Q_OBJECT

private slots:
    void requestsAreKeptAndPostedToTheRouter()
    {
        CountingSink sink;
        CLogicBus bus(&sink);
        Inner_Msg_t early;
        early.msgId = MSG_REALPLAY_CLOSE;
        bus.Post(&early); // no router yet: goes nowhere
        RecordingRouter router;
        bus.SetRouter(&router);
        Inner_Msg_t request;
        request.msgId = MSG_REALPLAY_CLOSE;
        request.kind = MSG_KIND_REQUEST;
        bus.Post(&request);
        QVERIFY(request.seq != 0);
        QCOMPARE(int(router.Posted().size()), 1);
        QCOMPARE(router.Posted().front().seq, request.seq);
        Inner_Msg_t pending;
        QCOMPARE(bus.TakePendingRequest(request.seq, &pending), 0);
        QCOMPARE(bus.TakeRouter(), static_cast<ILogicRouter *>(&router));
        bus.Post(&request);
        QCOMPARE(int(router.Posted().size()), 1);
    }

    // What the router hands the GUI reaches the routes and the sink through the pump, in order.
    void thePumpDispatchesWhatTheRouterAnswers()
    {
        CountingSink sink;
        CLogicBus bus(&sink);
        RecordingRouter router;
        bus.SetRouter(&router);
        std::atomic<int> notices{0};
        LogicMsgRoutes routes;
        routes.liveNotify = [&notices](const Inner_Msg_t &msg) { notices += msg.msgId == MSG_NTF_OPEN_RESULT; };
        bus.SetRoutes(routes);
        bus.StartPump();
        Inner_Msg_t open;
        open.msgId = MSG_NTF_OPEN_RESULT;
        open.kind = MSG_KIND_NOTIFY;
        router.Answer(open);
        Inner_Msg_t search;
        search.msgId = MSG_NTF_SEARCH_RESULT;
        search.kind = MSG_KIND_NOTIFY;
        router.Answer(search);
        QTRY_COMPARE_WITH_TIMEOUT(sink.searches.load(), 1, 60000);
        QCOMPARE(notices.load(), 1);
        bus.StopPump();
        bus.TakeRouter();
    }

    // The log messages that wait one after another go on together, to be written at once; a
    // message of another kind between them keeps its place.
    void waitingLogRecordsGoOnTogether()
    {
        RunSink sink;
        CLogicBus bus(&sink);
        RecordingRouter router;
        bus.SetRouter(&router);
        Inner_Msg_t search;
        search.msgId = MSG_NTF_SEARCH_RESULT;
        search.kind = MSG_KIND_NOTIFY;
        for (const char *text : {"a", "b", "c"})
            router.Answer(logRecord(text));
        router.Answer(search);
        router.Answer(logRecord("d"));
        router.Answer(search);
        bus.StartPump();
        QTRY_COMPARE_WITH_TIMEOUT(sink.seen().size(), 4, 60000);
        bus.StopPump();
        QCOMPARE(sink.seen(), QStringList({"a,b,c", "search", "d", "search"}));
        bus.TakeRouter();
    }

    // A reply finds the request it answers in the bus, once: the pump's dispatcher takes it, and
    // neither a second take nor a repeated answer finds it again.
    void aReplyTakesItsRequestFromTheBusOnce()
    {
        CountingSink sink;
        CLogicBus bus(&sink);
        RecordingRouter router;
        bus.SetRouter(&router);
        std::mutex mutex;
        std::vector<std::pair<Inner_Msg_t, Inner_Msg_t>> answered;
        LogicMsgRoutes routes;
        routes.liveReply = [&](const Inner_Msg_t &request, const Inner_Msg_t &reply) {
            std::lock_guard<std::mutex> lock(mutex);
            answered.emplace_back(request, reply);
        };
        bus.SetRoutes(routes);
        bus.StartPump();
        Inner_Msg_t request;
        request.msgId = MSG_REALPLAY_SWITCH_STREAM;
        request.kind = MSG_KIND_REQUEST;
        request.param[0] = 3;
        bus.Post(&request);
        QVERIFY(request.seq != 0);
        // The number comes from the context's counter, which the playback controls draw from too.
        QCOMPARE(CAppContext::GetInstance()->NextSequence(), request.seq + 1);
        Inner_Msg_t reply;
        reply.msgId = MSG_REALPLAY_SWITCH_STREAM;
        reply.kind = MSG_KIND_REPLY;
        reply.seq = request.seq;
        router.Answer(reply);
        router.Answer(reply); // answered twice: the second finds no request
        Inner_Msg_t marker;
        marker.msgId = MSG_NTF_SEARCH_RESULT;
        marker.kind = MSG_KIND_NOTIFY;
        router.Answer(marker); // in order behind both answers
        QTRY_COMPARE_WITH_TIMEOUT(sink.searches.load(), 1, 60000);
        bus.StopPump();
        {
            std::lock_guard<std::mutex> lock(mutex);
            QCOMPARE(int(answered.size()), 1);
            QCOMPARE(answered[0].first.seq, request.seq);
            QCOMPARE(int(answered[0].first.param[0]), 3);
            QCOMPARE(answered[0].second.seq, request.seq);
        }
        Inner_Msg_t out;
        out.msgId = 99;
        QCOMPARE(bus.TakePendingRequest(request.seq, &out), -1);
        QCOMPARE(out.msgId, 99);
        bus.TakeRouter();
    }

    // Every message that opens a channel passes the channel gate on the bus: a channel the user has
    // no right on reaches no router, and the GUI gets the answer of a failed open with "no right"
    // through the pump; other channels, and messages that open none, go on.
    void theBusRefusesChannelsOutsideTheUsersRights_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<int>("mode"); // a playback start's; -1 for a live open
        QTest::addColumn<int>("windowKind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("passes");
        // The user may see channel 0 of device 7, and play back channel 1.
        const QList<QPair<int, const char *>> kinds = {
            {CRealPlayHandle::KIND_LIVE, "live"},         {CRealPlayHandle::KIND_ALARM, "alarm"},
            {CRealPlayHandle::KIND_TOUR, "tour"},         {CRealPlayHandle::KIND_PREVIEW, "configuration preview"},
            {CRealPlayHandle::KIND_EMAP, "e-map pop-up"},
        };
        for (const auto &kind : kinds) {
            QTest::addRow("%s open, seen", kind.second) << int(MSG_REALPLAY_OPEN) << -1 << kind.first << 0 << true;
            QTest::addRow("%s open, played back only", kind.second)
                << int(MSG_REALPLAY_OPEN) << -1 << kind.first << 1 << false;
        }
        const QList<QPair<int, const char *>> modes = {
            {0, "file playback"}, {1, "time playback"}, {2, "file download"}, {3, "time download"}};
        for (const auto &mode : modes) {
            QTest::addRow("%s, played back", mode.second) << int(MSG_PB_START) << mode.first << 0 << 1 << true;
            QTest::addRow("%s, seen only", mode.second) << int(MSG_PB_START) << mode.first << 0 << 0 << false;
        }
        QTest::addRow("a close opens nothing") << int(MSG_REALPLAY_CLOSE) << -1 << 1 << 3 << true;
    }
    void theBusRefusesChannelsOutsideTheUsersRights()
    {
        QFETCH(int, msgId);
        QFETCH(int, mode);
        QFETCH(int, windowKind);
        QFETCH(int, channel);
        QFETCH(bool, passes);
        CAppContext *context = CAppContext::GetInstance();
        const QMap<QString, QString> saved = context->m_mapChannelRights;
        context->m_mapChannelRights = {{QStringLiteral("7:0"), QStringLiteral("1")},
                                       {QStringLiteral("7:1"), QStringLiteral("2")}};
        CountingSink sink;
        CLogicBus bus(&sink);
        RecordingRouter router;
        bus.SetRouter(&router);
        std::mutex mutex;
        QList<Inner_Msg_t> answers;
        LogicMsgRoutes routes;
        routes.liveNotify = [&](const Inner_Msg_t &msg) {
            std::lock_guard<std::mutex> lock(mutex);
            answers << msg;
        };
        routes.playbackReply = [&](const Inner_Msg_t &request, const Inner_Msg_t &reply) {
            std::lock_guard<std::mutex> lock(mutex);
            answers << request << reply;
        };
        bus.SetRoutes(routes);
        bus.StartPump();

        Inner_Msg_t msg;
        msg.msgId = msgId;
        const int session = 4242;
        if (msgId == MSG_PB_START) {
            msg.kind = MSG_KIND_REQUEST;
            PbStart::session(msg) = session;
            PbStart::mode(msg) = mode;
            if (mode == 0 || mode == 2) {
                Series_Play_Info_t info;
                info.lDevID = 7;
                info.nChannel = channel;
                CPlaybackStore::GetInstance()->SetFilePlayback(session, &info);
            } else {
                TimePlaybackInfo info;
                info.deviceId = 7;
                info.channel = channel;
                CPlaybackStore::GetInstance()->SetTimePlayback(session, &info);
            }
        } else {
            msg.kind = msgId == MSG_REALPLAY_OPEN ? MSG_KIND_NOTIFY : MSG_KIND_REQUEST;
            LiveOpen::device(msg) = 7;
            LiveOpen::channel(msg) = channel;
            LiveOpen::windowKind(msg) = windowKind;
            LiveOpen::windowId(msg) = 3;
        }
        bus.Post(&msg);
        QCOMPARE(int(router.Posted().size()), passes ? 1 : 0);
        if (!passes) {
            QTRY_COMPARE_WITH_TIMEOUT(
                [&] {
                    std::lock_guard<std::mutex> lock(mutex);
                    return answers.size();
                }(),
                msgId == MSG_PB_START ? 2 : 1, 60000);
            std::lock_guard<std::mutex> lock(mutex);
            if (msgId == MSG_PB_START) {
                // The reply finds its request, which names the session and so the window or the line.
                QCOMPARE(int(PbStart::session(answers[0])), session);
                QCOMPARE(answers[1].result, int(CChannelGate::NoRight));
            } else {
                const Inner_Msg_t &refusal = answers[0];
                QCOMPARE(refusal.msgId, int(MSG_NTF_OPEN_RESULT));
                QCOMPARE(int(OpenResultNotify::result(refusal)), int(CChannelGate::NoRight));
                QCOMPARE(int(OpenResultNotify::device(refusal)), 7);
                QCOMPARE(int(OpenResultNotify::channel(refusal)), channel);
                QCOMPARE(int(OpenResultNotify::windowKind(refusal)), windowKind);
                QCOMPARE(int(OpenResultNotify::windowId(refusal)), 3);
            }
        }
        bus.StopPump();
        bus.TakeRouter();
        CPlaybackStore::GetInstance()->RemoveFilePlayback(session);
        CPlaybackStore::GetInstance()->RemoveTimePlayback(session);
        context->m_mapChannelRights = saved;
    }

    // The controllers post through the bus they are given, not through the window that hosts them.
    void controllersPostThroughTheBus()
    {
        CountingSink sink;
        CLogicBus bus(&sink);
        RecordingRouter router;
        bus.SetRouter(&router);
        CLiveViewHost host;
        CRealPlayHandle::GetInstance()->SetHost(&host);
        CRealPlayHandle::GetInstance()->SetBus(&bus);
        CConfigureHandle::GetInstance()->SetHost(&host);
        CConfigureHandle::GetInstance()->SetBus(&bus);
        Inner_Msg_t close;
        close.msgId = MSG_REALPLAY_CLOSE;
        close.kind = MSG_KIND_REQUEST;
        CRealPlayHandle::GetInstance()->PostLogicMsg(&close);
        CConfigureHandle::GetInstance()->GetChannelName(7);
        const std::vector<Inner_Msg_t> posted = router.Posted();
        QCOMPARE(int(posted.size()), 2);
        QCOMPARE(posted[0].msgId, int(MSG_REALPLAY_CLOSE));
        QCOMPARE(posted[1].msgId, int(MSG_CFG_GET_CHANNEL_NAME));
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
        CConfigureHandle::GetInstance()->SetBus(nullptr);
        CRealPlayHandle::GetInstance()->PostLogicMsg(&close);
        QCOMPARE(int(router.Posted().size()), 2); // without a bus, nowhere
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CConfigureHandle::GetInstance()->SetHost(nullptr);
        bus.TakeRouter();
        CRealPlayHandle::ReleaseInstance();
        CConfigureHandle::ReleaseInstance();
    }
};

QTEST_MAIN(TestLogicBus)
#include "TestLogicBus.moc"
