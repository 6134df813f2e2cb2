#include <QtTest>
#include <atomic>
#include <mutex>
#include <vector>

#include "app/CAppContext.h"
#include "app/ILogicRouter.h"
#include "model/CDataCenter.h"
#include "model/CPlaybackStore.h"
#include "model/UserRights.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "video/CChannelGate.h"
#include "video/CConfigureHandle.h"
#include "video/CLiveViewHost.h"
#include "video/CLogicBus.h"
#include "video/CRealPlayHandle.h"
#include "video/ILogicSink.h"
#include "video/OneDeviceStore.h"
#include "video/RecordingBus.h"

namespace {
class CountingSink : public NullLogicSink
{
public:
    void SearchAnswer(int result, int count, int adapter) override { searches += result + count + adapter + 1; }
    void Tip(const QString &text, bool, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tips << text;
    }
    QStringList tips() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tips;
    }
    std::atomic<int> searches{0};

private:
    mutable std::mutex m_mutex;
    QStringList m_tips;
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

    QTemporaryDir m_dir;
    int m_device = 0; // a device of the data center

    // A device a message names: the data center's, one that is gone, or the data center's id with a
    // bit beyond an int set.
    static constexpr int Known = 0, Gone = 1, Wrapped = 2;
    intptr_t DeviceOf(int is) const
    {
        if (is == Gone)
            return m_device + 1000;
        return is == Wrapped ? intptr_t(m_device) + (intptr_t(1) << 32) : m_device;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_device = LoadOneDeviceStore(m_dir.path());
        QVERIFY(m_device > 0);
    }

    void cleanupTestCase() { CDataCenter::ReleaseInstance(); }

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
    // through the pump; other channels, and messages that open none, go on. What the gate cannot
    // place (a device that is gone, a channel no device has, a playback start without its record)
    // is refused, the administrator's too.
    void theBusRefusesChannelsOutsideTheUsersRights_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<int>("mode"); // a playback start's; -1 for other messages
        QTest::addColumn<int>("windowKind");
        QTest::addColumn<int>("device"); // Known, Gone or Wrapped
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("stored"); // a playback start's record is stored
        QTest::addColumn<bool>("admin");  // the built-in administrator, else a user with two channels
        QTest::addColumn<bool>("passes");
        // The user may see channel 0 of the device, and play back channel 1.
        const QList<QPair<int, const char *>> kinds = {
            {CRealPlayHandle::KIND_LIVE, "live"},         {CRealPlayHandle::KIND_ALARM, "alarm"},
            {CRealPlayHandle::KIND_TOUR, "tour"},         {CRealPlayHandle::KIND_PREVIEW, "configuration preview"},
            {CRealPlayHandle::KIND_EMAP, "e-map pop-up"},
        };
        const int live = CRealPlayHandle::KIND_LIVE;
        const int open = MSG_REALPLAY_OPEN, start = MSG_PB_START, replay = MSG_REPLAY_START;
        for (const auto &kind : kinds) {
            QTest::addRow("%s open, seen", kind.second)
                << open << -1 << kind.first << Known << 0 << true << false << true;
            QTest::addRow("%s open, played back only", kind.second)
                << open << -1 << kind.first << Known << 1 << true << false << false;
        }
        const QList<QPair<int, const char *>> modes = {
            {0, "file playback"}, {1, "time playback"}, {2, "file download"}, {3, "time download"}};
        for (const auto &mode : modes) {
            QTest::addRow("%s, played back", mode.second)
                << start << mode.first << 0 << Known << 1 << true << false << true;
            QTest::addRow("%s, seen only", mode.second)
                << start << mode.first << 0 << Known << 0 << true << false << false;
            QTest::addRow("%s without its record", mode.second)
                << start << mode.first << 0 << Known << 1 << false << false << false;
        }
        QTest::addRow("playback start of no mode") << start << 9 << 0 << Known << 1 << false << false << false;
        QTest::addRow("instant replay, played back") << replay << -1 << live << Known << 1 << true << false << true;
        QTest::addRow("instant replay, seen only") << replay << -1 << live << Known << 0 << true << false << false;
        QTest::addRow("a close opens nothing")
            << int(MSG_REALPLAY_CLOSE) << -1 << 1 << Known << 3 << true << false << true;
        QTest::addRow("administrator, live open") << open << -1 << live << Known << 3 << true << true << true;
        QTest::addRow("administrator, instant replay") << replay << -1 << live << Known << 3 << true << true << true;
        QTest::addRow("administrator, file playback without its record")
            << start << 0 << 0 << Known << 3 << false << true << false;
        QTest::addRow("administrator, live open of a device that is gone")
            << open << -1 << live << Gone << 0 << true << true << false;
        QTest::addRow("administrator, instant replay of a device that is gone")
            << replay << -1 << live << Gone << 0 << true << true << false;
        QTest::addRow("administrator, file playback of a device that is gone")
            << start << 0 << 0 << Gone << 0 << true << true << false;
        QTest::addRow("administrator, live open of a device id beyond an int")
            << open << -1 << live << Wrapped << 0 << true << true << false;
        QTest::addRow("administrator, instant replay of a device id beyond an int")
            << replay << -1 << live << Wrapped << 0 << true << true << false;
        QTest::addRow("administrator, live open of channel -1")
            << open << -1 << live << Known << -1 << true << true << false;
        QTest::addRow("administrator, live open of channel 1024")
            << open << -1 << live << Known << 1024 << true << true << false;
    }
    void theBusRefusesChannelsOutsideTheUsersRights()
    {
        QFETCH(int, msgId);
        QFETCH(int, mode);
        QFETCH(int, windowKind);
        QFETCH(int, device);
        QFETCH(int, channel);
        QFETCH(bool, stored);
        QFETCH(bool, admin);
        QFETCH(bool, passes);
        const intptr_t id = DeviceOf(device);
        const int key = int(id);
        CAppContext *context = CAppContext::GetInstance();
        const QMap<QString, QString> saved = context->m_mapChannelRights;
        context->m_mapChannelRights = admin
            ? UserRights::AdminChannelMap()
            : QMap<QString, QString>{{UserRights::ChannelKey(key, 0), "1"}, {UserRights::ChannelKey(key, 1), "2"}};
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
            if (stored && (mode == 0 || mode == 2)) {
                Series_Play_Info_t info;
                info.lDevID = key;
                info.nChannel = channel;
                CPlaybackStore::GetInstance()->SetFilePlayback(session, &info);
            } else if (stored) {
                TimePlaybackInfo info;
                info.deviceId = key;
                info.channel = channel;
                CPlaybackStore::GetInstance()->SetTimePlayback(session, &info);
            }
        } else if (msgId == MSG_REPLAY_START) {
            msg.kind = MSG_KIND_NOTIFY;
            ReplayStart::device(msg) = id;
            ReplayStart::channel(msg) = channel;
            ReplayStart::windowId(msg) = 3;
        } else {
            msg.kind = msgId == MSG_REALPLAY_OPEN ? MSG_KIND_NOTIFY : MSG_KIND_REQUEST;
            LiveOpen::device(msg) = id;
            LiveOpen::channel(msg) = channel;
            LiveOpen::windowKind(msg) = windowKind;
            LiveOpen::windowId(msg) = 3;
        }
        bus.Post(&msg);
        QCOMPARE(int(router.Posted().size()), passes ? 1 : 0);
        if (!passes && msgId == MSG_REPLAY_START) {
            // Told as a replay that cannot start is, in the words of a refused playback.
            QTRY_COMPARE_WITH_TIMEOUT(sink.tips(), QStringList{CChannelGate::RefusedText(UserRights::PlaybackKind)},
                                      60000);
        } else if (!passes) {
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
                QCOMPARE(OpenResultNotify::device(refusal), id);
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

    // What a tree lists, a menu offers and a restore opens reads the rule through the gate: a known
    // channel the user holds the right on.
    void theGateReadsTheUsersChannelRule_data()
    {
        QTest::addColumn<QString>("rights"); // of channel 2 of the device; "qirnu": the administrator
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("administrator") << "qirnu" << true << 2 << true;
        QTest::newRow("preview bit") << "1" << true << 2 << true;
        QTest::newRow("other bits only") << "6" << true << 2 << false;
        QTest::newRow("no entry") << "" << true << 2 << false;
        QTest::newRow("administrator, a device that is gone") << "qirnu" << false << 2 << false;
        QTest::newRow("administrator, channel -1") << "qirnu" << true << -1 << false;
    }
    void theGateReadsTheUsersChannelRule()
    {
        QFETCH(QString, rights);
        QFETCH(bool, known);
        QFETCH(int, channel);
        QFETCH(bool, allowed);
        const int device = known ? m_device : m_device + 1000;
        CAppContext *context = CAppContext::GetInstance();
        const QMap<QString, QString> saved = context->m_mapChannelRights;
        context->m_mapChannelRights.clear();
        if (rights == UserRights::AdminName())
            context->m_mapChannelRights = UserRights::AdminChannelMap();
        else if (!rights.isEmpty())
            context->m_mapChannelRights.insert(UserRights::ChannelKey(device, channel), rights);
        QCOMPARE(CChannelGate::Allows(device, channel, UserRights::Preview), allowed);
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
