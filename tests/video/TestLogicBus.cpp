#include <QtTest>
#include <atomic>
#include <mutex>
#include <vector>

#include "app/CAppContext.h"
#include "app/ILogicRouter.h"
#include "msg/LogicMsgIds.h"
#include "video/CConfigureHandle.h"
#include "video/CLiveViewHost.h"
#include "video/CLogicBus.h"
#include "video/CRealPlayHandle.h"
#include "video/ILogicSink.h"

namespace {
// A router as the engine's: it keeps the GUI's callback and copies what the GUI posts.
class RecordingRouter : public ILogicRouter
{
public:
    void SetGuiCallback(GuiMsgCallback callback, void *user) override
    {
        m_callback = callback;
        m_user = user;
    }
    void PostGuiMessage(const Inner_Msg_t *message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(*message);
    }
    std::vector<Inner_Msg_t> Posted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posted;
    }
    // A message for the GUI, from the router's own thread in the program.
    void Answer(const Inner_Msg_t &msg)
    {
        Inner_Msg_Envelope_t envelope;
        envelope.msg = msg;
        m_callback(&envelope, m_user);
    }

private:
    GuiMsgCallback m_callback = nullptr;
    void *m_user = nullptr;
    std::mutex m_mutex;
    std::vector<Inner_Msg_t> m_posted;
};

// A host that counts what reaches it: with a bus, nothing should.
class CountingHost : public CLiveViewHost
{
public:
    int PostLogicMsg(Inner_Msg_t *) override
    {
        ++posts;
        return 0;
    }
    std::atomic<int> posts{0};
};

class NullSink : public ILogicSink
{
public:
    void PtzAnswer(const Inner_Msg_t &, Inner_Msg_t &) override {}
    void NetConfigAnswer(int, const LOGININFO &, const VG_NET_CONFIGURE &) override {}
    void NetConfigOverNetAnswer(int, const LOGININFO &, const VG_CONFIG_NET_COMMON &) override {}
    void UpgradeAnswer(int) override {}
    void SearchAnswer(int result, int count, int adapter) override { searches += result + count + adapter + 1; }
    void CloudAnswer(int, int) override {}
    void CloudDeviceState(int) override {}
    void OlvarLoginAnswer(int, int) override {}
    void DeviceUpdated(long) override {}
    void Volume(int) override {}
    void Colour(int, int, int, int) override {}
    void ReplayChange(int, bool) override {}
    void ReplayPosition(int, int, long) override {}
    void Tip(const QString &, bool, int) override {}
    void WindowMessage(int, int, const QString &) override {}
    void OperationLog(const Inner_Msg_t &) override {}
    void AlarmLog(const Inner_Msg_t &) override {}
    std::atomic<int> searches{0};
};
} // namespace

class TestLogicBus : public QObject
{
    Q_OBJECT

private slots:
    void requestsAreKeptAndPostedToTheRouter()
    {
        NullSink sink;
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
        QCOMPARE(CAppContext::GetInstance()->TakePendingRequest(request.seq, &pending), 0);
        QCOMPARE(bus.TakeRouter(), static_cast<ILogicRouter *>(&router));
        bus.Post(&request);
        QCOMPARE(int(router.Posted().size()), 1);
    }

    // What the router hands the GUI reaches the routes and the sink through the pump, in order.
    void thePumpDispatchesWhatTheRouterAnswers()
    {
        NullSink sink;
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

    // The controllers post through the bus they are given, not through the window that hosts them.
    void controllersPostThroughTheBus()
    {
        NullSink sink;
        CLogicBus bus(&sink);
        RecordingRouter router;
        bus.SetRouter(&router);
        CountingHost host;
        CRealPlayHandle::GetInstance()->SetHost(&host);
        CRealPlayHandle::GetInstance()->SetBus(&bus);
        CConfigureHandle::GetInstance()->SetHost(&host);
        CConfigureHandle::GetInstance()->SetBus(&bus);
        Inner_Msg_t close;
        close.msgId = MSG_REALPLAY_CLOSE;
        close.kind = MSG_KIND_REQUEST;
        CRealPlayHandle::GetInstance()->PostLogicMsg(&close);
        CConfigureHandle::GetInstance()->GetChannelName(7);
        QCOMPARE(host.posts.load(), 0);
        const std::vector<Inner_Msg_t> posted = router.Posted();
        QCOMPARE(int(posted.size()), 2);
        QCOMPARE(posted[0].msgId, int(MSG_REALPLAY_CLOSE));
        QCOMPARE(posted[1].msgId, int(MSG_CFG_GET_CHANNEL_NAME));
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
        CConfigureHandle::GetInstance()->SetBus(nullptr);
        CRealPlayHandle::GetInstance()->PostLogicMsg(&close);
        QCOMPARE(host.posts.load(), 1); // without a bus, the host's entry
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CConfigureHandle::GetInstance()->SetHost(nullptr);
        bus.TakeRouter();
        CRealPlayHandle::ReleaseInstance();
        CConfigureHandle::ReleaseInstance();
    }
};

QTEST_MAIN(TestLogicBus)
#include "TestLogicBus.moc"
