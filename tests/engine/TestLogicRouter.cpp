/*
 * Checks how CLogicMdl routes messages between the GUI and its five modules by building every
 * module as a Probe that records each request, notification and reply into one shared Recorder.
 * The GUI callback records into the same Recorder under MODULE_GUI. A test posts a message from
 * the GUI or a module, calls Drain, and then inspects what each party saw. Routing is by id range
 * (152–199 realplay, 202–249 login, 252–349 configure, 352–399 talk, 402–499 playback); ids in the
 * gaps reach nobody. init builds a fresh Recorder, factory and router for each test, and cleanup
 * deletes the router before the factory and Recorder because Probe destructors still write into
 * the Recorder.
 */
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include "engine/CConfigureMdl.h"
#include "engine/CDevTalkMdl.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/CModuleFactory.h"
#include "engine/CPlayBackMdl.h"
#include "engine/CRealPlayMdl.h"
#include "msg/LogicMsgIds.h"
#include "msg/MsgParam.h"

namespace {
// Written into param[1] so sentinels can be told apart from the test's own messages and erased by
// Drain.
enum { SENTINEL_MARK = 424242 };
// One sentinel id in each module's range: a module that has seen its sentinel has handled everything
// the router forwarded to it before.
const struct
{
    int module, msgId;
} kSentinels[] = {{MODULE_REALPLAY, MSG_REALPLAY_OPEN},
                  {MODULE_LOGIN_DEVICE, 202},
                  {MODULE_CONFIGURE, 252},
                  {MODULE_TALK, 352},
                  {MODULE_PLAYBACK, 402}};
const int kWaitMs = 20000;

// Field by field: the record's tail padding is not copied reliably, so a byte compare may differ
// where no field does.
bool SameMessage(const Inner_Msg_t &a, const Inner_Msg_t &b)
{
    return a.msgId == b.msgId && a.kind == b.kind && a.seq == b.seq && a.result == b.result
        && std::equal(std::begin(a.param), std::end(a.param), std::begin(b.param))
        && std::memcmp(a.text, b.text, sizeof a.text) == 0 && a.parkKey == b.parkKey;
}

struct Seen
{
    int module; // receiving module, MODULE_GUI for the callback
    char how;   // 'q' request, 'n' notification, 'r' reply
    // Copied so the record does not depend on the caller's envelope after Add returns.
    Inner_Msg_Envelope_t env;
};

// What every module and the GUI callback saw, and how the test modules answer.
struct Recorder
{
    std::mutex mutex;
    std::vector<Seen> seen;
    int requestResult = 0;    // result of requests the modules do not treat specially
    int loginResult = 0;      // result of the login module's answer to 202
    bool loggedIn = false;    // the device state the configuration module checks
    int reRunResult = 3;      // result of 261 once the device is logged in
    std::vector<int> deleted; // module ids in the order of deletion, negative when something still ran

    // Locked because the modules call in from their own threads while the test thread reads.
    void Add(int module, char how, const Inner_Msg_Envelope_t *env)
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back({module, how, *env});
    }
    // A negative module or id acts as a wildcard. Copies are returned, so callers can iterate
    // without holding the lock.
    std::vector<Seen> Matching(int module, int msgId)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Seen> out;
        for (const Seen &s : seen)
            if ((module < 0 || s.module == module) && (msgId < 0 || s.env.msg.msgId == msgId))
                out.push_back(s);
        return out;
    }
    int Count(int module, int msgId) { return int(Matching(module, msgId).size()); }
    // True only when each of the five modules has seen a notification carrying SENTINEL_MARK.
    bool SentinelsArrived()
    {
        for (const auto &sentinel : kSentinels) {
            bool arrived = false;
            for (const Seen &s : Matching(sentinel.module, sentinel.msgId))
                arrived = arrived || s.env.msg.param[1] == SENTINEL_MARK;
            if (!arrived)
                return false;
        }
        return true;
    }
};

template <class Base>
class Probe : public Base
{
public:
    Probe(CLogicMdl *router, Recorder *rec, int id) : Base(router), m_router(router), m_rec(rec), m_id(id) {}
    // Records the id as positive only when the router, this module and every other module have
    // finished, and as negative otherwise. The deletion test can then check both the order and
    // that nothing still ran.
    ~Probe() override
    {
        CLogicMdl *r = m_router;
        const bool allStopped = r->isFinished() && this->isFinished()
            && (!r->RealPlayMdl() || r->RealPlayMdl()->isFinished())
            && (!r->LoginDeviceMdl() || r->LoginDeviceMdl()->isFinished())
            && (!r->ConfigureMdl() || r->ConfigureMdl()->isFinished())
            && (!r->DevTalkMdl() || r->DevTalkMdl()->isFinished())
            && (!r->PlayBackMdl() || r->PlayBackMdl()->isFinished());
        std::lock_guard<std::mutex> lock(m_rec->mutex);
        m_rec->deleted.push_back(allStopped ? m_id : -m_id);
    }

protected:
    // A nonzero return becomes the result of one reply to the sender, while 0 produces none. The
    // special cases below therefore return 0 after answering or parking themselves.
    int OnRequest(const Inner_Msg_Envelope_t *env) override
    {
        m_rec->Add(m_id, 'q', env);
        // Results 0 and 1 mark the device as logged in. The module answers explicitly with
        // loginResult and returns 0, so the router adds no second reply.
        if (m_id == MODULE_LOGIN_DEVICE && env->msg.msgId == MSG_LOGIN_DEVICE) {
            if (m_rec->loginResult == 0 || m_rec->loginResult == 1)
                m_rec->loggedIn = true;
            Inner_Msg_Envelope_t reply;
            CProcessBase::MakeReply(env, &reply, m_rec->loginResult);
            this->SendMessage(&reply);
            return 0;
        }
        // Before login, the request is parked and nothing is answered yet. Once released after a
        // successful login, it is run again and answers reRunResult, 3 by default.
        if (m_id == MODULE_CONFIGURE && env->msg.msgId == MSG_PTZ_FUNCTION) {
            if (!m_rec->loggedIn) {
                this->ParkForLogin(env, m_id);
                return 0;
            }
            return m_rec->reRunResult;
        }
        return m_rec->requestResult;
    }
    int OnNotify(const Inner_Msg_Envelope_t *env) override
    {
        m_rec->Add(m_id, 'n', env);
        return 0;
    }
    int OnReply(const Inner_Msg_Envelope_t *reply, const Inner_Msg_Envelope_t *request) override
    {
        m_rec->Add(m_id, 'r', reply);
        // Releasing parked requests on the login reply reruns them after a success. After a
        // failure (-2), the GUI gets -1 without a rerun, as the parked-request test shows.
        if (request->msg.msgId == MSG_LOGIN_DEVICE)
            this->ReleaseParkedAfterLogin(reply);
        return 0;
    }

private:
    CLogicMdl *m_router;
    Recorder *m_rec;
    int m_id;
};

struct ProbeFactory : CModuleFactory
{
    Recorder *rec;
    explicit ProbeFactory(Recorder *r) : rec(r) {}
    CRealPlayMdl *CreateRealPlay(CLogicMdl *r) override { return new Probe<CRealPlayMdl>(r, rec, MODULE_REALPLAY); }
    CLoginDeviceMdl *CreateLoginDevice(CLogicMdl *r) override
    {
        return new Probe<CLoginDeviceMdl>(r, rec, MODULE_LOGIN_DEVICE);
    }
    CConfigureMdl *CreateConfigure(CLogicMdl *r) override { return new Probe<CConfigureMdl>(r, rec, MODULE_CONFIGURE); }
    CDevTalkMdl *CreateDevTalk(CLogicMdl *r) override { return new Probe<CDevTalkMdl>(r, rec, MODULE_TALK); }
    CPlayBackMdl *CreatePlayBack(CLogicMdl *r) override { return new Probe<CPlayBackMdl>(r, rec, MODULE_PLAYBACK); }
};

int GuiCallback(const Inner_Msg_Envelope_t *env, void *user)
{
    // Replies are marked 'r' and everything else the GUI receives is marked 'n'.
    static_cast<Recorder *>(user)->Add(MODULE_GUI, env->msg.kind == MSG_KIND_REPLY ? 'r' : 'n', env);
    return 0;
}

Inner_Msg_t Message(int id, int kind, int seq = 0)
{
    Inner_Msg_t m;
    m.msgId = id;
    m.kind = kind;
    m.seq = seq;
    return m;
}
}

class TestLogicRouter : public QObject
{
    Q_OBJECT

    Recorder *rec = nullptr;
    ProbeFactory *factory = nullptr;
    CLogicMdl *router = nullptr;

    // Every module has handled what the router took before the sentinels when its sentinel arrives,
    // and the modules' answers have passed the router when a second round comes back.
    void Drain()
    {
        // The sentinels are erased after each round; otherwise the second round's SentinelsArrived
        // would be true at once and the test counts would include them.
        for (int round = 0; round < 2; ++round) {
            for (const auto &sentinel : kSentinels) {
                Inner_Msg_t s = Message(sentinel.msgId, MSG_KIND_NOTIFY);
                s.param[1] = SENTINEL_MARK;
                router->PostGuiMessage(&s);
            }
            QTRY_VERIFY_WITH_TIMEOUT(rec->SentinelsArrived(), kWaitMs);
            std::lock_guard<std::mutex> lock(rec->mutex);
            for (auto it = rec->seen.begin(); it != rec->seen.end();)
                it = (it->env.msg.param[1] == SENTINEL_MARK) ? rec->seen.erase(it) : it + 1;
        }
    }

private slots:
    void init()
    {
        rec = new Recorder;
        factory = new ProbeFactory(rec);
        // The router creates its modules through the factory, so each one is a Probe tied to rec.
        router = new CLogicMdl(factory);
        router->SetGuiCallback(GuiCallback, rec);
    }

    void cleanup()
    {
        delete router;
        router = nullptr;
        delete factory;
        delete rec;
    }

    void idsReachTheModuleOfTheirRange_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<int>("module");
        // Both ends of each module's range are checked.
        const int ends[][2] = {{152, MODULE_REALPLAY},     {199, MODULE_REALPLAY},  {202, MODULE_LOGIN_DEVICE},
                               {249, MODULE_LOGIN_DEVICE}, {252, MODULE_CONFIGURE}, {349, MODULE_CONFIGURE},
                               {352, MODULE_TALK},         {399, MODULE_TALK},      {402, MODULE_PLAYBACK},
                               {499, MODULE_PLAYBACK}};
        for (auto &e : ends)
            QTest::addRow("%d", e[0]) << e[0] << e[1];
    }

    void idsReachTheModuleOfTheirRange()
    {
        QFETCH(int, msgId);
        QFETCH(int, module);
        Inner_Msg_t m = Message(msgId, MSG_KIND_NOTIFY);
        DeviceMsg::device(m) = 5;
        router->PostGuiMessage(&m);
        Drain();
        const auto got = rec->Matching(-1, msgId);
        QCOMPARE(int(got.size()), 1);
        QCOMPARE(got[0].module, module);
        QCOMPARE(got[0].how, 'n');
        QCOMPARE(got[0].env.srcModule, int(MODULE_GUI));
        QCOMPARE(got[0].env.dstModule, module);
        QCOMPARE(DeviceMsg::device(got[0].env.msg), intptr_t(5));
    }

    void gapIdsStayWithTheRouter_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<int>("kind");
        for (int id : {0, 151, 200, 201, 250, 251, 350, 351, 400, 401, 500, 1000}) {
            QTest::addRow("%d request", id) << id << int(MSG_KIND_REQUEST);
            QTest::addRow("%d notification", id) << id << int(MSG_KIND_NOTIFY);
        }
        // The offline id fans out only as a notification; as a request it reaches nothing.
        QTest::addRow("101 request") << int(MSG_DEVICE_OFFLINE) << int(MSG_KIND_REQUEST);
    }

    void gapIdsStayWithTheRouter()
    {
        QFETCH(int, msgId);
        QFETCH(int, kind);
        // Set to -1 so any module that did get the request would produce a reply; a total count of
        // 0 then proves nothing was delivered.
        rec->requestResult = -1;
        Inner_Msg_t m = Message(msgId, kind, 1);
        DeviceMsg::device(m) = 12;
        router->PostGuiMessage(&m);
        Drain();
        QCOMPARE(rec->Count(-1, -1), 0); // no module, no answer, no fan-out
    }

    void handlerResultGivesExactlyOneReply_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("result");
        QTest::newRow("155 -1") << 155 << int(MODULE_REALPLAY) << -1;
        QTest::newRow("266 -5") << 266 << int(MODULE_CONFIGURE) << -5;
        QTest::newRow("203 as request") << 203 << int(MODULE_LOGIN_DEVICE) << -1;
        QTest::newRow("407 positive") << 407 << int(MODULE_PLAYBACK) << 2;
        // A result of 0 yields no reply at all.
        QTest::newRow("353 zero") << 353 << int(MODULE_TALK) << 0;
    }

    void handlerResultGivesExactlyOneReply()
    {
        QFETCH(int, msgId);
        QFETCH(int, module);
        QFETCH(int, result);
        rec->requestResult = result;
        Inner_Msg_t m = Message(msgId, MSG_KIND_REQUEST, 31);
        DeviceMsg::channel(m) = 2;
        DeviceMsg::device(m) = 12;
        // The reply must carry the request's text, channel, device and sequence number back to the
        // GUI.
        std::strcpy(m.text[0], "abc");
        router->PostGuiMessage(&m);
        Drain();
        QCOMPARE(rec->Count(module, msgId), 1);
        const auto replies = rec->Matching(MODULE_GUI, msgId);
        if (result == 0) {
            QCOMPARE(int(replies.size()), 0);
            return;
        }
        QCOMPARE(int(replies.size()), 1);
        const Inner_Msg_Envelope_t &r = replies[0].env;
        QCOMPARE(r.msg.kind, int(MSG_KIND_REPLY));
        QCOMPARE(r.msg.result, result);
        QCOMPARE(r.msg.seq, 31);
        QCOMPARE(DeviceMsg::channel(r.msg), intptr_t(2));
        QCOMPARE(DeviceMsg::device(r.msg), intptr_t(12));
        QCOMPARE(QByteArray(r.msg.text[0]), QByteArray("abc"));
        QCOMPARE(r.srcModule, module);
        QCOMPARE(r.dstModule, int(MODULE_GUI));
    }

    void unknownOrReusedSequenceNumberIsDropped()
    {
        // The configuration module asks the login module; its answer comes back once.
        CProcessBase *cfg = router->ConfigureMdl();
        // The login module answers with 1, which counts as logged in.
        rec->loginResult = 1;
        Inner_Msg_Envelope_t req;
        req.msg = Message(MSG_LOGIN_DEVICE, MSG_KIND_REQUEST);
        req.srcModule = MODULE_CONFIGURE;
        req.dstModule = MODULE_LOGIN_DEVICE;
        QCOMPARE(cfg->SendMessage(&req), 0);
        Drain();
        const auto first = rec->Matching(MODULE_CONFIGURE, MSG_LOGIN_DEVICE);
        QCOMPARE(int(first.size()), 1);
        QCOMPARE(first[0].how, 'r');
        QCOMPARE(first[0].env.msg.seq, req.msg.seq);

        Inner_Msg_Envelope_t again = first[0].env;
        // The reply's sequence number was already consumed by the first delivery, so the router
        // drops this copy. The stray one below has a number that was never sent and is dropped
        // too.
        router->PostMessage(&again); // reused
        Inner_Msg_Envelope_t stray = again;
        stray.msg.seq = req.msg.seq + 100; // never sent
        router->PostMessage(&stray);
        Drain();
        QCOMPARE(rec->Count(MODULE_CONFIGURE, MSG_LOGIN_DEVICE), 1);
    }

    void deviceOfflineFansOutToLiveAndTalk()
    {
        Inner_Msg_t m = Message(MSG_DEVICE_OFFLINE, MSG_KIND_NOTIFY, 8);
        DeviceMsg::channel(m) = 3;
        DeviceMsg::device(m) = 12;
        // Channel 3, param[9], the text and sequence number 8 are all compared against a fresh
        // message holding only the id, the notify kind and device 12.
        m.param[9] = 99;
        std::strcpy(m.text[0], "not passed on");
        router->PostGuiMessage(&m);
        Drain();
        QCOMPARE(rec->Count(-1, -1), 2);
        const auto live = rec->Matching(MODULE_REALPLAY, MSG_REALPLAY_DEVICE_OFFLINE);
        const auto talk = rec->Matching(MODULE_TALK, MSG_TALK_DEVICE_OFFLINE);
        QCOMPARE(int(live.size()), 1);
        QCOMPARE(int(talk.size()), 1);
        for (const Seen &s : {live[0], talk[0]}) {
            Inner_Msg_Envelope_t expected;
            expected.msg.msgId = s.env.msg.msgId;
            expected.msg.kind = MSG_KIND_NOTIFY;
            DeviceMsg::device(expected.msg) = 12;
            QCOMPARE(s.how, 'n');
            QCOMPARE(s.env.srcModule, int(MODULE_ROUTER));
            QCOMPARE(s.env.dstModule, s.module);
            QVERIFY(SameMessage(s.env.msg, expected.msg));
        }
    }

    void messagesForModuleFiveOrZeroAreDropped_data()
    {
        QTest::addColumn<int>("dst");
        // None of these destinations is delivered to, and the messages are not redirected either.
        QTest::newRow("5") << int(MODULE_UNUSED);
        QTest::newRow("0") << int(MODULE_ROUTER);
        QTest::newRow("-3") << -3;
        QTest::newRow("8") << 8;
    }

    void messagesForModuleFiveOrZeroAreDropped()
    {
        QFETCH(int, dst);
        Inner_Msg_Envelope_t env;
        env.msg = Message(MSG_REALPLAY_OPEN, MSG_KIND_NOTIFY);
        env.srcModule = MODULE_REALPLAY;
        env.dstModule = dst;
        router->PostMessage(&env);
        Drain();
        QCOMPARE(rec->Count(-1, -1), 0);
    }

    void parkedRequestIsReleasedByTheLoginReply_data()
    {
        QTest::addColumn<int>("loginResult");
        QTest::addColumn<int>("expected");
        // Expected GUI results: after a successful login the rerun answers 3, and after a failed
        // one the GUI gets -1.
        QTest::newRow("logged in now") << 0 << 3;
        QTest::newRow("was logged in") << 1 << 3;
        QTest::newRow("login failed") << -2 << -1;
    }

    void parkedRequestIsReleasedByTheLoginReply()
    {
        QFETCH(int, loginResult);
        QFETCH(int, expected);
        rec->loginResult = loginResult;
        Inner_Msg_t m = Message(MSG_PTZ_FUNCTION, MSG_KIND_REQUEST, 57);
        DeviceMsg::device(m) = 12;
        router->PostGuiMessage(&m);
        // The GUI reply comes only after the login round trip and the rerun, so it is awaited
        // before Drain.
        QTRY_COMPARE_WITH_TIMEOUT(rec->Count(MODULE_GUI, MSG_PTZ_FUNCTION), 1, kWaitMs);
        Drain();

        // The login module saw one 202 for the device, from module 4 with a parking key.
        const auto logins = rec->Matching(MODULE_LOGIN_DEVICE, MSG_LOGIN_DEVICE);
        QCOMPARE(int(logins.size()), 1);
        QCOMPARE(logins[0].env.srcModule, int(MODULE_CONFIGURE));
        QCOMPARE(DeviceMsg::device(logins[0].env.msg), intptr_t(12));
        // The login request carries parking key 1, which ties it to the parked request.
        QCOMPARE(logins[0].env.msg.parkKey, 1);
        // The login reply went back to the configuration module and not to the GUI.
        QCOMPARE(rec->Count(MODULE_GUI, MSG_LOGIN_DEVICE), 0);

        const auto replies = rec->Matching(MODULE_GUI, MSG_PTZ_FUNCTION);
        QCOMPARE(int(replies.size()), 1);
        QCOMPARE(replies[0].env.msg.result, expected);
        QCOMPARE(replies[0].env.msg.seq, 57);
        QCOMPARE(replies[0].env.srcModule, int(MODULE_CONFIGURE));
        // Run again after a successful login: the handler saw the request twice.
        QCOMPARE(rec->Count(MODULE_CONFIGURE, MSG_PTZ_FUNCTION), expected == -1 ? 1 : 2);
    }

    void deletingStopsEverythingThenDeletesLoginLast()
    {
        // cleanup's later delete of the null router does nothing.
        delete router;
        router = nullptr;
        // Login is deleted last, and every id is positive, so all threads had finished before any
        // module was deleted.
        const std::vector<int> expected = {MODULE_REALPLAY, MODULE_CONFIGURE, MODULE_TALK, MODULE_PLAYBACK,
                                           MODULE_LOGIN_DEVICE};
        QCOMPARE(rec->deleted, expected);
    }

    void noGuiCallbackDropsQuietly()
    {
        // Without a callback, replies meant for the GUI are dropped, yet the module still handles
        // the request.
        router->SetGuiCallback(nullptr, nullptr);
        rec->requestResult = -1;
        Inner_Msg_t m = Message(155, MSG_KIND_REQUEST, 4);
        router->PostGuiMessage(&m);
        Drain();
        QCOMPARE(rec->Count(MODULE_GUI, -1), 0);
        QCOMPARE(rec->Count(MODULE_REALPLAY, 155), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogicRouter)
#include "TestLogicRouter.moc"
