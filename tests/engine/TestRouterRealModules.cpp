// The router with the program's own five modules: every GUI request gets its answer.
#include <QtTest>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/CLogicMdl.h"
#include "msg/LogicMsgIds.h"
#include "msg/MsgParam.h"

namespace {
const int kWaitMs = 30000;

// What reached the GUI callback.
struct GuiInbox
{
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Inner_Msg_Envelope_t> seen;

    static int Callback(const Inner_Msg_Envelope_t *env, void *user)
    {
        auto *self = static_cast<GuiInbox *>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->seen.push_back(*env);
        }
        self->arrived.notify_all();
        return 0;
    }

    // Waits until the reply with this sequence number has come; false when it never does.
    bool WaitForReply(int seq)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
            for (const Inner_Msg_Envelope_t &e : seen)
                if (e.msg.kind == MSG_KIND_REPLY && e.msg.seq == seq)
                    return true;
            return false;
        });
    }

    std::vector<Inner_Msg_Envelope_t> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Inner_Msg_Envelope_t> out;
        out.swap(seen);
        return out;
    }
};
}

class TestRouterRealModules : public QObject
{
    Q_OBJECT

    GuiInbox inbox;
    CLogicMdl *router = nullptr;
    int seq = 0;

    int Post(int msgId, int kind)
    {
        Inner_Msg_t m;
        m.msgId = msgId;
        m.kind = kind;
        m.seq = kind == MSG_KIND_REQUEST ? ++seq : 0;
        DeviceMsg::channel(m) = 3;
        DeviceMsg::device(m) = 12;
        std::strcpy(m.text[0], "kept");
        router->PostGuiMessage(&m);
        return m.seq;
    }

    // A request to the same module behind the message under test: once its reply is in, every
    // answer to what went before it has passed too (each hop is first in, first out).
    bool DrainThrough(int msgId)
    {
        const int last = Post(msgId, MSG_KIND_REQUEST);
        return inbox.WaitForReply(last);
    }

private slots:
    void initTestCase()
    {
        router = new CLogicMdl();
        router->SetGuiCallback(&GuiInbox::Callback, &inbox);
    }

    void cleanupTestCase()
    {
        delete router;
        router = nullptr;
    }

    void init() { inbox.Take(); }

    void requestsOfUnservedModulesAreAnsweredMinusOne_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<int>("module");
        const int cases[][2] = {{MSG_PTZ_GET_PRESET, MODULE_CONFIGURE}, {MSG_PTZ_FUNCTION, MODULE_CONFIGURE},
                                {MSG_CFG_GET, MODULE_CONFIGURE},        {MSG_UPGRADE, MODULE_CONFIGURE},
                                {MSG_MOUSE_CLICK, MODULE_CONFIGURE},    {349, MODULE_CONFIGURE},
                                {MSG_TALK_START, MODULE_TALK},          {399, MODULE_TALK},
                                {MSG_PB_QUERY_FILE, MODULE_PLAYBACK},   {MSG_PB_START, MODULE_PLAYBACK},
                                {MSG_PB_SPEED, MODULE_PLAYBACK},        {499, MODULE_PLAYBACK}};
        for (const auto &c : cases)
            QTest::addRow("%d", c[0]) << c[0] << c[1];
    }

    void requestsOfUnservedModulesAreAnsweredMinusOne()
    {
        QFETCH(int, msgId);
        QFETCH(int, module);
        const int sent = Post(msgId, MSG_KIND_REQUEST);
        QVERIFY(DrainThrough(msgId));
        const std::vector<Inner_Msg_Envelope_t> got = inbox.Take();
        QCOMPARE(int(got.size()), 2); // the answer under test and the one to the drain request
        const Inner_Msg_Envelope_t &r = got[0];
        QCOMPARE(r.msg.msgId, msgId);
        QCOMPARE(r.msg.kind, int(MSG_KIND_REPLY));
        QCOMPARE(r.msg.seq, sent);
        QCOMPARE(r.msg.result, -1);
        QCOMPARE(DeviceMsg::channel(r.msg), intptr_t(3));
        QCOMPARE(r.msg.param[MSG_PARAM_DEVICE], intptr_t(12));
        QCOMPARE(QByteArray(r.msg.text[0]), QByteArray("kept"));
        QCOMPARE(r.srcModule, module);
        QCOMPARE(r.dstModule, int(MODULE_GUI));
    }

    // Stopping a talk when none runs is done at once, as a request and as a notification alike.
    void talkStopWithoutATalkIsAnsweredZero_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("request") << int(MSG_KIND_REQUEST);
        QTest::newRow("notification") << int(MSG_KIND_NOTIFY);
    }

    void talkStopWithoutATalkIsAnsweredZero()
    {
        QFETCH(int, kind);
        Post(MSG_TALK_STOP, kind);
        QVERIFY(DrainThrough(MSG_TALK_STOP));
        const std::vector<Inner_Msg_Envelope_t> got = inbox.Take();
        QCOMPARE(int(got.size()), 2);
        QCOMPARE(got[0].msg.msgId, int(MSG_TALK_STOP));
        QCOMPARE(got[0].msg.kind, int(MSG_KIND_REPLY));
        QCOMPARE(got[0].msg.result, 0);
        QCOMPARE(got[0].srcModule, int(MODULE_TALK));
    }

    void notificationsToThemAreNotAnswered_data()
    {
        QTest::addColumn<int>("msgId");
        for (int id : {int(MSG_SEARCH_DEVICE), int(MSG_SYNC_TIME), int(MSG_PB_STOP)})
            QTest::addRow("%d", id) << id;
    }

    void notificationsToThemAreNotAnswered()
    {
        QFETCH(int, msgId);
        Post(msgId, MSG_KIND_NOTIFY);
        QVERIFY(DrainThrough(msgId));
        std::vector<Inner_Msg_Envelope_t> got = inbox.Take();
        // A search tells its start (and each adapter's end) in notices of its own, never in a reply.
        int notices = 0;
        for (auto it = got.begin(); it != got.end();)
            if (it->msg.msgId == MSG_NTF_SEARCH_RESULT && it->msg.kind == MSG_KIND_NOTIFY) {
                ++notices;
                it = got.erase(it);
            } else {
                ++it;
            }
        QCOMPARE(notices, msgId == MSG_SEARCH_DEVICE ? 1 : 0);
        QCOMPARE(int(got.size()), 1);
        QCOMPARE(got[0].msg.kind, int(MSG_KIND_REPLY));
    }
};

QTEST_GUILESS_MAIN(TestRouterRealModules)
#include "TestRouterRealModules.moc"
