/*
 * Drives the live-view controller (CRealPlayHandle) against a LiveFixture of simulated devices and
 * its router, through a TestHost that keeps every post and every forwarder call. Pump drains the
 * GUI inbox the router answers into: each reply is paired with the request the bus kept under its
 * sequence number and passed to OnLogicReply, and each notice goes to OnLogicNotify. Tests that go
 * through the router wait on PumpUntil. The later tests detach the router with SendTo(nullptr) and
 * feed the handlers messages they build themselves. cleanup closes any live window still open and
 * waits for the live module to hold no session, so each test starts without streams.
 */
#include <QtTest>
#include <functional>

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "app/OperationErrorTexts.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"
#include "decode/CWndInfo.h"
#include "engine/CDeviceRef.h"
#include "engine/CRealPlaySession.h"
#include "engine/LiveFixture.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CStorageIndex.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "msg/AlarmMsgFields.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LiveMsgFields.h"
#include "msg/LoginMsgFields.h"
#include "msg/TalkMsgFields.h"
#include "video/CLiveViewHost.h"
#include "video/CProcessMonitorProject.h"
#include "video/CProjectCommandHandler.h"
#include "video/CRealPlayHandle.h"
#include "video/RecordingBus.h"

namespace {
// Main and Sub are passed as stream types, and the Kind values as window kinds, to OpenChannel,
// CloseWindow and the built messages.
const int Main = 1, Sub = 2, KindLive = 1, KindAlarm = 2, KindTour = 3;

// The main window as the controller sees it: every post to its bus is kept and, with a router, sent
// on as the main window's bus does; every forwarder call is kept as a line of text.
class TestHost : public CLiveViewHost, public KeptBusPosts
{
public:
    // Each forwarder override appends one line naming the call and its integer arguments; tests
    // compare whole lists, so the order and number of calls count as well as their content.
    QStringList calls;
    // The first text of each operate record; tests check only its ending against a translated tip,
    // as the record's text may start with more.
    QStringList operateLogs;
    QMap<int, QString> messages; // the last text each window was given
    // The texts given to showTipMessage, in order; the call itself is also noted in `calls`.
    QStringList tips;

    // The router the posts go on to (null: kept only); its answers reach the GUI inbox.
    void SendTo(ILogicRouter *router) { m_logic.router.SetNext(router); }
    void ResetWnd(int wnd, int type) override { calls << QStringLiteral("ResetWnd %1 %2").arg(wnd).arg(type); }
    void SetWndTitle(int wnd, int type, const QString &title) override
    {
        calls << QStringLiteral("SetWndTitle %1 %2 %3").arg(wnd).arg(type).arg(title);
    }
    // The call line holds only the window and type; the text is kept apart in `messages`, so rows
    // can compare the wording alone.
    void SetWndMessage(int wnd, int type, const QString &text) override
    {
        calls << QStringLiteral("SetWndMessage %1 %2").arg(wnd).arg(type);
        messages[wnd] = text;
    }
    void showTipMessage(const QString &text, bool, int) override
    {
        calls << QStringLiteral("showTipMessage");
        tips << text;
    }
    void InsertOperateInfo(const Inner_Msg_t &record) override { operateLogs << QString::fromUtf8(record.text[0]); }
    void startReconnectTimer() override { calls << QStringLiteral("startReconnectTimer"); }
    // Answers yes, and the alarmLinkage rows expect showAlarmVideoDlg among the calls once an
    // alarm starts with its linkage open.
    bool HasAlarmVideoDlg() override { return true; }
    void showAlarmVideoDlg() override { calls << QStringLiteral("showAlarmVideoDlg"); }
    void ShowAlarmLinkVideo(const AlarmPopupRecord &record) override
    {
        calls << QStringLiteral("ShowAlarmLinkVideo %1 %2").arg(record.deviceId).arg(record.channel);
    }
    // Answers yes, like HasAlarmVideoDlg; the "motion starts" row expects ShowEmap and then
    // SendEmapAlarm.
    bool HasEmapDlg() override { return true; }
    void ShowEmap() override { calls << QStringLiteral("ShowEmap"); }
    void SendEmapAlarm(int devId, int channel, int type, int status) override
    {
        calls << QStringLiteral("SendEmapAlarm %1 %2 %3 %4").arg(devId).arg(channel).arg(type).arg(status);
    }

    // The posts with id `msgId`, in the order they were posted.
    QList<Inner_Msg_t> Posted(int msgId) const
    {
        QList<Inner_Msg_t> out;
        for (const Inner_Msg_t &m : posted)
            if (m.msgId == msgId)
                out << m;
        return out;
    }
    // The ids of all posts in order; tests compare this with an exact list, so an extra or missing
    // post fails the comparison.
    QList<int> PostedIds() const
    {
        QList<int> ids;
        for (const Inner_Msg_t &m : posted)
            ids << m.msgId;
        return ids;
    }
    // Clears every record but leaves the router as it was; tests call it between phases so later
    // checks see only what came after.
    void Clear()
    {
        posted.clear();
        calls.clear();
        operateLogs.clear();
        messages.clear();
        tips.clear();
    }
};

// Whether FakeSpace reports the drive as full; toggleRecordRefusals sets it per row and init sets
// it back to false before each test.
std::atomic<bool> g_full{false};
// Replaces the disk space probe: a drive of 2^40 bytes with 2^36 bytes free, or 0 bytes free while
// g_full is set. It returns true every time, so the probe never reports a failure.
bool FakeSpace(const QString &, uint64_t *total, uint64_t *freeBytes)
{
    *total = 1ull << 40;
    *freeBytes = g_full ? 0 : 1ull << 36;
    return true;
}

// A zeroed record search for one device and channel between `from` and `to`, of one record type.
// The page size of 4 matches the four-entry result arrays the tests pass to Search, and `picture`
// switches the search to picture entries.
RecordQueryInfo Query(int device, int channel, int type, int32_t from, int32_t to, bool picture = false)
{
    RecordQueryInfo q;
    std::memset(&q, 0, sizeof q);
    q.bPicture = picture ? 1 : 0;
    q.dwDeviceId = uint32_t(device);
    q.nChannel = channel;
    q.tStart = from;
    q.tEnd = to;
    q.nRecordType = type;
    q.nPageSize = 4;
    return q;
}

// Writes `bytes` bytes of 'x' and returns false if the open fails or the write is short. The sizes
// are chosen for the index's kilobyte sizes: 1025 bytes index as 1, 3000 as 2, 4096 as 4.
bool WriteFile(const QString &path, int bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(bytes, 'x')) == bytes;
}
} // namespace

class TestRealPlayHandle : public QObject
{
    Q_OBJECT

    LiveFixture fx;
    TestHost host;
    QTemporaryDir m_dir;
    // Page 0 preview windows 0 to 2, registered in initTestCase; open and close requests carry
    // their addresses, and LiveFixture::Frames counts the pictures drawn in them.
    LiveTestWindow m_windows[3];
    // Registered as alarm window 4, the window the parked alarm open is shown in.
    LiveTestWindow m_alarmWindow;
    // Every message Pump took from the GUI inbox, in order. Searches run over the whole list, so
    // tests clear it before waiting on a message an earlier step may already have brought.
    QList<Inner_Msg_t> m_dispatched;

    CRealPlayHandle *Handle() const { return CRealPlayHandle::GetInstance(); }
    // Preview window `index` of page 0, the page the registered widgets belong to.
    static CPlayWndInfo *Live(int index) { return CAppContext::GetInstance()->GetPreviewWnd(0, index); }

    // Takes what the logic layer sent the GUI and hands it to the controller, as the main window's
    // dispatcher does in its pump thread.
    void Pump()
    {
        CAppContext *context = CAppContext::GetInstance();
        Inner_Msg_t msg;
        // PopGuiMessage returns 0 while the inbox still holds a message, so one Pump drains all
        // that is there now.
        while (context->PopGuiMessage(&msg) == 0) {
            m_dispatched << msg;
            if (msg.kind == MSG_KIND_REPLY) {
                Inner_Msg_t request;
                // A reply reaches OnLogicReply only together with the request the bus kept under
                // its sequence number; a reply without such a request is only recorded in
                // m_dispatched.
                if (host.Bus()->TakePendingRequest(msg.seq, &request) == 0)
                    Handle()->OnLogicReply(&request, &msg);
            } else if (msg.kind == MSG_KIND_NOTIFY) {
                Handle()->OnLogicNotify(&msg);
            }
        }
    }
    // Pumps and tests `done` again and again, processing events between tries, until it holds or
    // 30 seconds pass; it returns false on the timeout.
    bool PumpUntil(const std::function<bool()> &done)
    {
        return QTest::qWaitFor(
            [&] {
                Pump();
                return done();
            },
            30000);
    }
    // The first dispatched message that `match` accepts.
    bool Dispatched(const std::function<bool(const Inner_Msg_t &)> &match, Inner_Msg_t *out = nullptr)
    {
        for (const Inner_Msg_t &m : m_dispatched)
            if (match(m)) {
                if (out)
                    *out = m;
                return true;
            }
        return false;
    }
    // Waits until a message with this id and kind has been dispatched. Because it searches
    // m_dispatched from the start, a message dispatched before the call also counts.
    bool WaitDispatched(int msgId, int kind, Inner_Msg_t *out = nullptr)
    {
        return PumpUntil(
            [&] { return Dispatched([&](const Inner_Msg_t &m) { return m.msgId == msgId && m.kind == kind; }, out); });
    }
    // Waits for the open-result notice of window index `wndId`; `out` gets the notice, whose
    // result field gives the outcome of the open.
    bool OpenResultFor(int wndId, Inner_Msg_t *out = nullptr)
    {
        return PumpUntil([&] {
            return Dispatched(
                [&](const Inner_Msg_t &m) {
                    return m.msgId == MSG_NTF_OPEN_RESULT && OpenResultNotify::windowId(m) == wndId;
                },
                out);
        });
    }
    // Closes the window and waits for the module's answer.
    void CloseLive(int index)
    {
        m_dispatched.clear();
        Handle()->CloseWindow(index, KindLive);
        QVERIFY(WaitDispatched(MSG_REALPLAY_CLOSE, MSG_KIND_REPLY));
    }
    // Opens `channel` of `device` on the main stream in live window `index` and returns the open's
    // result. It returns 1 when no result comes within the wait, so a caller comparing with 0
    // fails in both cases.
    int OpenDirect(int device, int channel, int index)
    {
        Handle()->OpenChannel(device, channel, Main, index, KindLive, 1, 0, 0, 0, 0);
        Inner_Msg_t result;
        if (!OpenResultFor(index, &result))
            return 1;
        return int(OpenResultNotify::result(result));
    }
    // The live module's notice of a stream an adapter event closed.
    static Inner_Msg_t StreamClosed(int device, int channel, int deviceLost)
    {
        Inner_Msg_t msg;
        msg.msgId = MSG_NTF_STREAM_EVENT;
        msg.kind = MSG_KIND_NOTIFY;
        StreamNotify::closed(msg) = 1;
        StreamNotify::code(msg) = -1;
        StreamNotify::deviceLost(msg) = deviceLost;
        StreamNotify::device(msg) = device;
        StreamNotify::channel(msg) = channel;
        return msg;
    }
    // The login module's notice of a lost connection (login handle 77).
    static Inner_Msg_t DeviceLost(int device)
    {
        Inner_Msg_t msg;
        msg.msgId = MSG_NTF_DEVICE_DISCONNECT;
        msg.kind = MSG_KIND_NOTIFY;
        DisconnectNotify::device(msg) = device;
        DisconnectNotify::lostHandle(msg) = 77;
        return msg;
    }
    // The live module's answer to the open of live window `wndId` of channel 2 of `device`.
    static Inner_Msg_t OpenResult(int device, int wndId, int result)
    {
        Inner_Msg_t msg;
        msg.msgId = MSG_NTF_OPEN_RESULT;
        msg.kind = MSG_KIND_NOTIFY;
        OpenResultNotify::channel(msg) = 2;
        OpenResultNotify::result(msg) = result;
        OpenResultNotify::windowId(msg) = wndId;
        OpenResultNotify::device(msg) = device;
        OpenResultNotify::windowKind(msg) = KindLive;
        return msg;
    }
    // A stored device of the simulator whose password no longer matches, logged out.
    int DeviceWithWrongPassword()
    {
        // The simulator's second stored device; 0 is returned when the data center does not find
        // it, which callers treat as a failure.
        const int id = fx.simDevices.value(1);
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(id);
        if (!d)
            return 0;
        // Logged out at the simulator first so the stored login handle is no longer live, then
        // cleared and given a password the simulator refuses.
        fx.Sim()->Logout(d->loginHandle);
        d->loginHandle = 0;
        qstrncpy(d->PassWord, "not-the-password", sizeof d->PassWord);
        // Every FindDevice in this file is followed by Release once the fields are written.
        d->Release();
        // With the login state at 0 the next open of this device goes out as a login request with
        // the open parked behind it.
        CDataCenter::GetInstance()->SetDeviceLoginState(id, 0);
        return id;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CWndInfo::SetRetryIntervalMs(20);
        // The fixture must be up before the host can send on to its router.
        QVERIFY(fx.Setup(4, 2));
        host.SendTo(fx.router);
        // The controller posts through TestHost's bus, so every request is kept in `posted` and,
        // while a router is set, also sent on.
        Handle()->SetHost(&host);
        Handle()->SetBus(host.Bus());
        SetDiskSpaceProbe(FakeSpace);
        CAppContext *context = CAppContext::GetInstance();
        // Recordings and pictures go into the temporary folder; FakeSpace answers for the drive
        // they are on.
        context->m_strHandleRecordPath = m_dir.filePath("records");
        context->m_strPicturePath = m_dir.filePath("pictures");
        // Registers the three live widgets as page 0 windows 0 to 2, and the alarm widget as alarm
        // window 4.
        for (int i = 0; i < 3; ++i)
            context->SetPreviewWndWidget(&m_windows[i], m_windows[i].Handle(), i, 0);
        context->SetAlarmWndWidget(&m_alarmWindow, m_alarmWindow.Handle(), 4);
        // The storage index lives in the temporary folder, so Search sees only what this run
        // indexed.
        CStorageIndex::GetInstance()->Open(m_dir.path());
    }
    void cleanupTestCase()
    {
        for (int i = 0; i < 3; ++i)
            CAppContext::GetInstance()->SetPreviewWndWidget(nullptr, 0, i, 0);
        CAppContext::GetInstance()->SetAlarmWndWidget(nullptr, 0, 4);
        // Detached before Teardown, so anything posted while the fixture goes down stays in the
        // host.
        host.SendTo(nullptr);
        fx.Teardown();
        CProjectCommandHandler::ReleaseInstance();
        CRealPlayHandle::ReleaseInstance();
        CStorageIndex::ReleaseInstance();
        SetDiskSpaceProbe(nullptr);
    }
    void init()
    {
        g_full = false;
        // Reattached before each test because the handler-only tests detach the router.
        host.SendTo(fx.router);
        CAppContext::GetInstance()->m_bOverwrite = false;
    }
    void cleanup()
    {
        // Each open live window is closed and its close reply awaited, one window at a time.
        for (int i = 0; i < 3; ++i)
            if (Live(i)->m_nMode == 1)
                CloseLive(i);
        // The live module must hold no session before the next test; the last Pump then drains
        // what the closes still brought, before the records are cleared.
        QTRY_COMPARE_WITH_TIMEOUT(fx.router->RealPlayMdl()->SessionCount(), 0, 30000);
        Pump();
        host.Clear();
        m_dispatched.clear();
    }

    // The tour row expects the login request to carry the tour-window flag 1; the live row expects
    // 0.
    void openOfALoggedOutDeviceLogsInFirst_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tourFlag");
        QTest::newRow("live window") << KindLive << 0;
        QTest::newRow("tour window") << KindTour << 1;
    }
    void openOfALoggedOutDeviceLogsInFirst()
    {
        QFETCH(int, kind);
        QFETCH(int, tourFlag);
        // Marked logged out so OpenChannel posts a login instead of the open.
        CDataCenter::GetInstance()->SetDeviceLoginState(fx.offDevice, 0);
        Handle()->OpenChannel(fx.offDevice, 2, Main, 2, kind, 1, 0, 0, 0, 1);
        // Only the login goes out: the open waits in the controller under the login's park key,
        // and window 2 is left unchanged until the login reply.
        QCOMPARE(host.PostedIds(), QList<int>{MSG_LOGIN_DEVICE});
        const Inner_Msg_t login = host.posted.first();
        QCOMPARE(int(LoginRequest::tourWindow(login)), tourFlag);
        QCOMPARE(int(LoginRequest::device(login)), fx.offDevice);
        QVERIFY(login.parkKey > 0);
        QCOMPARE(Live(2)->m_nMode, 0); // untouched while the login runs

        Inner_Msg_t result;
        // The login reply makes the controller post the parked open; the module's result for
        // window 2 must be 0.
        QVERIFY(OpenResultFor(2, &result));
        QCOMPARE(int(OpenResultNotify::result(result)), 0);
        QCOMPARE(host.PostedIds(), (QList<int>{MSG_LOGIN_DEVICE, MSG_REALPLAY_OPEN}));
        const Inner_Msg_t open = host.posted.last();
        QCOMPARE(int(LiveOpen::channel(open)), 2);
        QCOMPARE(int(LiveOpen::streamType(open)), Main);
        QCOMPARE(int(LiveOpen::windowKind(open)), kind);
        QCOMPARE(int(LiveOpen::windowId(open)), 2);
        QCOMPARE(int(LiveOpen::openParam(open)), 1);
        // The open sent after the login keeps the parked values, down to the address of window 2's
        // widget.
        QCOMPARE(LiveOpen::window(open), reinterpret_cast<intptr_t>(&m_windows[2]));
        // The parked open was taken when the login reply came, so its key finds nothing any more.
        QCOMPARE(Handle()->TakeParked(login.parkKey, nullptr), -1);
        QVERIFY(Live(2)->IsSource(fx.offDevice, 2));
        QCOMPARE(Live(2)->m_nMode, 1);
        QVERIFY(host.calls.contains(QStringLiteral("SetWndTitle 2 0 Live:")
                                    + CDataCenter::GetInstance()->GetChannelName(fx.offDevice, 2)));
        QCOMPARE(host.operateLogs.size(), 1);
        QVERIFY(host.operateLogs.first().endsWith(CInitLanguage::GetInstance()->translate("Tip.Login success")));
        // A drawn frame shows the stream really plays, not only that the window state was set.
        QVERIFY(QTest::qWaitFor([&] { return LiveFixture::Frames(&m_windows[2]) > 0; }, 30000));

        CloseLive(2);
        // Logged out again for the next row: no window is open, so the logout goes straight out.
        host.Clear();
        Handle()->LogoutDevice(fx.offDevice);
        // With no window of the device open, the logout is posted at once, followed by a talk stop
        // for the device.
        QCOMPARE(host.PostedIds(), (QList<int>{MSG_LOGOUT_DEVICE, MSG_TALK_STOP}));
        QVERIFY(PumpUntil([&] { return CDataCenter::GetInstance()->GetDeviceLoginState(fx.offDevice) == 0; }));
    }

    // The alarm video dialog parks the open of a logged-out device's channel behind its login, with
    // the stay time along; the login reply opens it in the alarm window.
    void parkedAlarmOpenGoesOutAfterTheLogin()
    {
        CDataCenter::GetInstance()->SetDeviceLoginState(fx.offDevice, 0);
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetAlarmWnd(4);
        // The open the alarm video dialog would park: stream Sub on channel 1, capture type 12,
        // alarm window 4, and 30 in openParam as the stay time.
        Inner_Msg_t open;
        open.msgId = MSG_REALPLAY_OPEN;
        open.kind = MSG_KIND_NOTIFY;
        LiveOpen::channel(open) = 1;
        LiveOpen::streamType(open) = Sub;
        LiveOpen::windowKind(open) = KindAlarm;
        LiveOpen::captureType(open) = 12;
        LiveOpen::window(open) = reinterpret_cast<intptr_t>(wnd->m_pWnd);
        LiveOpen::windowHandle(open) = wnd->m_hWnd;
        LiveOpen::device(open) = fx.offDevice;
        LiveOpen::windowId(open) = 4;
        LiveOpen::openParam(open) = 30;
        Inner_Msg_t login;
        login.msgId = MSG_LOGIN_DEVICE;
        login.kind = MSG_KIND_REQUEST;
        LoginRequest::device(login) = fx.offDevice;
        // The test posts the login itself with the key ParkRequest returned, so the login reply
        // finds the parked open.
        login.parkKey = Handle()->ParkRequest(open);
        host.Bus()->Post(&login);

        Inner_Msg_t result;
        QVERIFY(PumpUntil([&] {
            return Dispatched(
                [&](const Inner_Msg_t &m) {
                    return m.msgId == MSG_NTF_OPEN_RESULT && OpenResultNotify::windowId(m) == 4
                        && OpenResultNotify::windowKind(m) == KindAlarm;
                },
                &result);
        }));
        QCOMPARE(int(OpenResultNotify::result(result)), 0);
        QCOMPARE(host.PostedIds(), (QList<int>{MSG_LOGIN_DEVICE, MSG_REALPLAY_OPEN}));
        const Inner_Msg_t sent = host.posted.last();
        QCOMPARE(int(LiveOpen::windowKind(sent)), KindAlarm);
        QCOMPARE(int(LiveOpen::captureType(sent)), 12);
        QCOMPARE(int(LiveOpen::windowId(sent)), 4);
        // The open that goes out carries 0 in openParam; the 30 seconds of stay time end up in the
        // window's m_nShowSeconds instead.
        QCOMPARE(int(LiveOpen::openParam(sent)), 0);
        QVERIFY(wnd->IsSource(fx.offDevice, 1));
        QCOMPARE(wnd->m_nMode, 1);
        QCOMPARE(wnd->m_nWndKind, KindAlarm);
        QCOMPARE(wnd->m_nShowSeconds, 30);
        // The window records when it was opened, which with m_nShowSeconds bounds its stay.
        QVERIFY(wnd->m_nOpenTime != 0);
        QVERIFY(QTest::qWaitFor([&] { return LiveFixture::Frames(&m_alarmWindow) > 0; }, 30000));

        m_dispatched.clear();
        Handle()->CloseWindow(4, KindAlarm);
        QVERIFY(WaitDispatched(MSG_REALPLAY_CLOSE, MSG_KIND_REPLY));
        QCOMPARE(wnd->m_nMode, 0);
        host.Clear();
        Handle()->LogoutDevice(fx.offDevice);
        QVERIFY(PumpUntil([&] { return CDataCenter::GetInstance()->GetDeviceLoginState(fx.offDevice) == 0; }));
    }

    void failedLoginDropsTheOpen()
    {
        // The device's password is now wrong, so the login reply fails.
        const int wrong = DeviceWithWrongPassword();
        QVERIFY(wrong > 0);
        Handle()->OpenChannel(wrong, 0, Main, 1, KindLive, 1, 0, 0, 0, 0);
        QCOMPARE(host.PostedIds(), QList<int>{MSG_LOGIN_DEVICE});
        const int key = host.posted.first().parkKey;
        Inner_Msg_t reply;
        QVERIFY(WaitDispatched(MSG_LOGIN_DEVICE, MSG_KIND_REPLY, &reply));
        // A failed login posts nothing more: the parked open is dropped, window 1 stays empty and
        // one operate record ends with the login error text.
        QVERIFY(reply.result < 0);
        QCOMPARE(host.PostedIds(), QList<int>{MSG_LOGIN_DEVICE});
        QCOMPARE(Handle()->TakeParked(key, nullptr), -1);
        QCOMPARE(Live(1)->m_nMode, 0);
        QCOMPARE(host.operateLogs.size(), 1);
        QVERIFY(host.operateLogs.first().endsWith(CInitLanguage::GetInstance()->translate("Tip.Login error")));
    }

    // An open waiting for its device's login is dropped when its window is closed or given a channel
    // of a logged-in device meanwhile: the login reply opens no stream in it.
    void openWaitingForTheLoginIsDroppedWithItsWindow_data()
    {
        QTest::addColumn<int>("meanwhile");
        QTest::newRow("tour stopped") << 0;
        QTest::newRow("window closed") << 1;
        QTest::newRow("window given another channel") << 2;
    }
    void openWaitingForTheLoginIsDroppedWithItsWindow()
    {
        QFETCH(int, meanwhile);
        // Logged out, whatever a failed row left.
        Handle()->LogoutDevice(fx.offDevice);
        QVERIFY(PumpUntil([&] { return CDeviceRef(fx.offDevice)->loginHandle == 0; }));
        CDataCenter::GetInstance()->SetDeviceLoginState(fx.offDevice, 0);
        host.Clear();
        XMLMonitorScheme scheme;
        CProcessMonitorProject runner(CProjectCommandHandler::GetInstance(), &scheme);
        // Row 0 lets a monitor plan put the device's channel 2 into window 0 on its first tick;
        // the other rows open it there directly. Either way one login is posted and window 0 is
        // not yet live.
        if (meanwhile == 0) {
            XMLPlan *plan = scheme.AddPlan("p");
            auto *task = new XMLTask(0, "t", 1, 60);
            task->GetWindow(0)->AddChannel(fx.offDevice, 2, Main, 10, -1);
            plan->AddTask(task);
            runner.SetProject(plan, true);
            runner.Tick(CProcessMonitorProject::NowMs());
        } else {
            Handle()->OpenChannel(fx.offDevice, 2, Main, 0, KindLive, 1, 0, 0, 0, 0);
        }
        const QList<Inner_Msg_t> logins = host.Posted(MSG_LOGIN_DEVICE);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(Live(0)->m_nMode, 0);
        // What happens meanwhile: the plan is stopped, window 0 is closed, or window 0 is given
        // channel 1 of the logged-in fx.device.
        if (meanwhile == 0)
            runner.Stop();
        else if (meanwhile == 1)
            Handle()->CloseWindow(0, KindLive);
        else
            Handle()->OpenChannel(fx.device, 1, Main, 0, KindLive, 1, 0, 0, 0, 0);
        // Counted after the meanwhile step, because row 2 posts its own open for fx.device; the
        // login reply must add no open to this count.
        const int opensBefore = host.Posted(MSG_REALPLAY_OPEN).size();

        Inner_Msg_t reply;
        QVERIFY(WaitDispatched(MSG_LOGIN_DEVICE, MSG_KIND_REPLY, &reply));
        QCOMPARE(reply.result, 0);
        QCOMPARE(Handle()->TakeParked(logins.first().parkKey, nullptr), -1);
        QCOMPARE(host.Posted(MSG_REALPLAY_OPEN).size(), opensBefore);
        // Row 2's window shows fx.device channel 1 with one session; in the other rows window 0
        // stays empty with no session.
        if (meanwhile == 2) {
            QVERIFY(OpenResultFor(0));
            QVERIFY(Live(0)->IsSource(fx.device, 1));
            QCOMPARE(fx.router->RealPlayMdl()->SessionCount(), 1);
        } else {
            QCOMPARE(Live(0)->m_nMode, 0);
            QCOMPARE(fx.router->RealPlayMdl()->SessionCount(), 0);
        }

        host.Clear();
        Handle()->LogoutDevice(fx.offDevice);
        QVERIFY(PumpUntil([&] { return CDataCenter::GetInstance()->GetDeviceLoginState(fx.offDevice) == 0; }));
    }

    void staleOpenResultClosesTheStreamOnce()
    {
        // fx.device is logged in, so the open goes straight out with no login before it.
        Handle()->OpenChannel(fx.device, 0, Main, 0, KindLive, 1, 0, 0, 0, 0);
        QCOMPARE(host.PostedIds(), QList<int>{MSG_REALPLAY_OPEN});
        // The window is given another channel before the result comes.
        Live(0)->m_nChannel = 3;
        Inner_Msg_t result;
        QVERIFY(OpenResultFor(0, &result));
        QCOMPARE(int(OpenResultNotify::result(result)), 0);
        // The result arrives for channel 0 while the window now names channel 3, so the controller
        // closes the stream it opened, once, with device, channel 0 and window 0's widget address.
        QCOMPARE(host.PostedIds(), (QList<int>{MSG_REALPLAY_OPEN, MSG_REALPLAY_CLOSE}));
        const Inner_Msg_t close = host.posted.last();
        QCOMPARE(int(LiveClose::channel(close)), 0);
        QCOMPARE(int(LiveClose::device(close)), fx.device);
        QCOMPARE(LiveClose::window(close), reinterpret_cast<intptr_t>(&m_windows[0]));
        Inner_Msg_t closed;
        QVERIFY(WaitDispatched(MSG_REALPLAY_CLOSE, MSG_KIND_REPLY, &closed));
        QCOMPARE(closed.result, 0);
        QCOMPARE(fx.router->RealPlayMdl()->SessionCount(), 0);
        QCOMPARE(host.Posted(MSG_REALPLAY_CLOSE).size(), 1);
        // A stale result sets no window title.
        QVERIFY(host.calls.filter("SetWndTitle").isEmpty());
        // The window was changed by hand, so cleanup would not see it as live; it is reset here.
        Live(0)->Reset();
    }

    void recordingsAndSnapshotsEnterTheIndex()
    {
        QCOMPARE(OpenDirect(fx.device, 1, 0), 0);
        // ToggleRecord returns 0 when it posts the start; m_bRecording is set only after the
        // module's reply.
        QCOMPARE(Handle()->ToggleRecord(0), 0);
        QCOMPARE(host.Posted(MSG_REALPLAY_START_RECORD).size(), 1);
        QVERIFY(WaitDispatched(MSG_REALPLAY_START_RECORD, MSG_KIND_REPLY));
        QVERIFY(Live(0)->m_bRecording);
        CRealPlaySession *session = fx.router->RealPlayMdl()->FindSession(CDataCenter::ChannelKey(fx.device, 1));
        // The file the live module writes, named by its session for fx.device channel 1; the index
        // entry must name this same path.
        const QString file = QString::fromUtf8(session->RecordDir() + '/' + session->RecordFile());
        // Recording goes on until the file passes 8192 bytes, so the stop closes a file with
        // content.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(file).size() > 8192; }, 30000));
        QCOMPARE(Handle()->ToggleRecord(0), 0);
        QCOMPARE(host.Posted(MSG_REALPLAY_STOP_RECORD).size(), 1);
        // Stopping posts the stop request; the recording flag clears once the record-file notice
        // is handled.
        QVERIFY(WaitDispatched(MSG_NTF_RECORD_FILE, MSG_KIND_NOTIFY));
        QVERIFY(!Live(0)->m_bRecording);

        // A snapshot is of a picture shown: the first one may still be decoding.
        QVERIFY(QTest::qWaitFor([&] { return LiveFixture::Frames(&m_windows[0]) > 0; }, 60000));
        QVERIFY(Handle()->CapturePicture(0, "", 0));
        Inner_Msg_t shot;
        QVERIFY(WaitDispatched(MSG_NTF_SNAPSHOT, MSG_KIND_NOTIFY, &shot));
        QCOMPARE(shot.result, 0);

        // The search spans every time from 0 to INT32_MAX and must find the one recording, with
        // its size in kilobytes: the file's bytes divided by 1024.
        RecordQueryInfo q = Query(fx.device, 1, 4, 0, INT32_MAX);
        VG_Record_File_Info found[4];
        QCOMPARE(CStorageIndex::GetInstance()->Search(q, found, 4), 1);
        QCOMPARE(QString::fromUtf8(found[0].szFileName), file);
        QCOMPARE(qint64(found[0].dwFileSize), QFileInfo(file).size() / 1024);
        q.bPicture = 1;
        // The snapshot is indexed as a picture of type MANUAL_CAPTURE under the path the snapshot
        // notice gave in its first text.
        q.nRecordType = CRealPlayHandle::MANUAL_CAPTURE;
        QCOMPARE(CStorageIndex::GetInstance()->Search(q, found, 4), 1);
        QCOMPARE(QByteArray(found[0].szFileName), QByteArray(shot.text[0]));
        QCOMPARE(int(found[0].bPicture), 1);
    }

    // The cases below feed the controller's handlers directly; nothing goes to the router.
    void toggleRecordRefusals_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<int>("result");
        QTest::newRow("no folder") << QString() << false << false << int(CRealPlayHandle::RECORD_NO_FOLDER);
        QTest::newRow("full drive") << "records" << true << false << int(CRealPlayHandle::RECORD_DISK_FULL);
        QTest::newRow("full after recycling") << "records" << true << true << int(CRealPlayHandle::RECORD_DISK_FULL);
    }
    void toggleRecordRefusals()
    {
        QFETCH(QString, folder);
        QFETCH(bool, full);
        QFETCH(bool, overwrite);
        QFETCH(int, result);
        // No router: a refusal is checked by the absence of any post.
        host.SendTo(nullptr);
        CAppContext *context = CAppContext::GetInstance();
        const QString kept = context->m_strHandleRecordPath;
        // An empty folder row clears the record path; the other rows point it at a folder in the
        // temporary directory.
        context->m_strHandleRecordPath = folder.isEmpty() ? QString() : m_dir.filePath(folder);
        context->m_bOverwrite = overwrite;
        g_full = full;
        Live(1)->m_nMode = 1;
        Live(1)->m_nDeviceId = fx.device;
        Live(1)->m_nChannel = 3;
        // The "full after recycling" row turns overwrite on, yet FakeSpace still reports 0 bytes
        // free, so the refusal stays RECORD_DISK_FULL.
        QCOMPARE(Handle()->ToggleRecord(1), result);
        QCOMPARE(host.posted.size(), 0);
        // A recording channel is stopped whatever the drive says.
        CDataCenter::GetInstance()->SetChannelRecording(CDataCenter::ChannelKey(fx.device, 3), 1);
        QCOMPARE(Handle()->ToggleRecord(1), 0);
        QCOMPARE(host.PostedIds(), QList<int>{MSG_REALPLAY_STOP_RECORD});
        QCOMPARE(host.posted.first().parkKey, 1);
        CDataCenter::GetInstance()->SetChannelRecording(CDataCenter::ChannelKey(fx.device, 3), 0);
        // The record path is put back for the later tests that record.
        context->m_strHandleRecordPath = kept;
        Live(1)->Reset();
    }

    void switchStreamByLayout_data()
    {
        QTest::addColumn<int>("autoStream");
        QTest::addColumn<bool>("replay");
        QTest::addColumn<int>("showMode");
        QTest::addColumn<bool>("posted");
        // Only the first row posts a switch: auto stream on, no instant replay, and show mode 2
        // with the channel on stream 2. Show mode 5 asks for the stream already open, autoStream 0
        // keeps the stream as opened, and an instant replay blocks the switch.
        QTest::newRow("sub stream, large windows") << 1 << false << 2 << true;
        QTest::newRow("already the stream the layout wants") << 1 << false << 5 << false;
        QTest::newRow("opened without following the layout") << 0 << false << 2 << false;
        QTest::newRow("instant replay on the channel") << 1 << true << 2 << false;
    }
    void switchStreamByLayout()
    {
        QFETCH(int, autoStream);
        QFETCH(bool, replay);
        QFETCH(int, showMode);
        QFETCH(bool, posted);
        host.SendTo(nullptr);
        CDataCenter *center = CDataCenter::GetInstance();
        const std::string key = CDataCenter::ChannelKey(fx.device, 3);
        ChannelStreamState state;
        state.isOpen = 1;
        state.streamType = 2;
        state.autoStream = autoStream;
        center->SetChannelStreamState(key, state);
        center->SetInstantReplayState(key, replay ? 1 : 0, 0);
        CAppContext::GetInstance()->m_nLiveShowMode = showMode;
        // Page 1 window 4, which SwitchStreamByLayout is asked about as window 1004.
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPreviewWnd(1, 4);
        wnd->m_nMode = 1;
        wnd->m_nDeviceId = fx.device;
        wnd->m_nChannel = 3;
        Handle()->SwitchStreamByLayout(1004);
        QCOMPARE(host.Posted(MSG_REALPLAY_SWITCH_STREAM).size(), posted ? 1 : 0);
        if (posted) {
            QCOMPARE(int(LiveSwitchStream::windowId(host.posted.first())), 1004);
            center->GetChannelStreamState(key, &state);
            QCOMPARE(state.switchIdle, 0); // no second switch until the module has answered
            // A second call before the module's answer posts nothing, so `posted` still holds the
            // one switch.
            Handle()->SwitchStreamByLayout(1004);
            QCOMPARE(host.posted.size(), 1);
        }
        // The channel's stream and replay state are cleared for the next row.
        center->SetChannelStreamState(key, ChannelStreamState());
        center->SetInstantReplayState(key, 0, 0);
        wnd->Reset();
    }

    // The talk module reads the codec from its audio-type field: the controller puts the audio type there.
    void talkCarriesTheAudioType()
    {
        host.SendTo(nullptr);
        Handle()->StartTalk(fx.device, 4);
        const QList<Inner_Msg_t> start = host.Posted(MSG_TALK_START);
        QCOMPARE(start.size(), 1);
        // The audio type 4 given to StartTalk travels in the request's audio-type field.
        QCOMPARE(int(TalkRequest::audioType(start.first())), 4);
        QCOMPARE(int(TalkRequest::device(start.first())), fx.device);
        // StartTalk makes fx.device the talking device at once, before any answer; StopTalk clears
        // it to 0.
        QCOMPARE(CAppContext::GetInstance()->m_nTalkDevice, fx.device);
        Handle()->StopTalk(fx.device);
        QCOMPARE(CAppContext::GetInstance()->m_nTalkDevice, 0);
        host.Clear();
    }

    // Logging out a device that does not talk leaves the other device's talk the talking one: the
    // menus keep offering to stop it. Its own logout ends it.
    void logoutKeepsAnotherDevicesTalk()
    {
        host.SendTo(nullptr);
        CAppContext *context = CAppContext::GetInstance();
        Handle()->StartTalk(fx.device, 2);
        Handle()->LogoutDevice(fx.fakeDevice);
        QCOMPARE(context->m_nTalkDevice, fx.device);
        // Logging out fakeDevice still posts a talk stop, for fakeDevice itself, while fx.device
        // remains the talking device.
        QCOMPARE(int(TalkRequest::device(host.Posted(MSG_TALK_STOP).last())), fx.fakeDevice);
        Handle()->LogoutDevice(fx.device);
        QCOMPARE(context->m_nTalkDevice, 0);
        QCOMPARE(int(TalkRequest::device(host.Posted(MSG_TALK_STOP).last())), fx.device);
        host.Clear();
    }

    // The talk module's answer to a start: a refused start is no longer the talking one, and the
    // operator is told; the answer for a start that another one replaced leaves the other alone.
    void talkStartAnswer_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("talking");
        QTest::addColumn<bool>("told");
        // "started" keeps the device talking without a tip; each failure is told once. In the last
        // row the failing answer belongs to fx.device's start while fakeDevice was started since,
        // so fakeDevice stays the talking one.
        QTest::newRow("started") << 0 << false << true << false;
        QTest::newRow("failed to start") << -3 << false << false << true;
        QTest::newRow("busy") << -2 << false << false << true;
        QTest::newRow("failed, another device chosen since") << -3 << true << true << true;
    }
    void talkStartAnswer()
    {
        QFETCH(int, result);
        QFETCH(bool, replaced);
        QFETCH(bool, talking);
        QFETCH(bool, told);
        host.SendTo(nullptr);
        host.Clear();
        CAppContext *context = CAppContext::GetInstance();
        Handle()->StartTalk(fx.device, 2);
        const Inner_Msg_t request = host.Posted(MSG_TALK_START).last();
        // The device expected to be talking after the answer when `talking` is set.
        const int expected = replaced ? fx.fakeDevice : fx.device;
        if (replaced)
            Handle()->StartTalk(fx.fakeDevice, 2);
        // The reply is a copy of the first start's request, so it answers fx.device's start even
        // in the replaced row.
        Inner_Msg_t reply = request;
        reply.kind = MSG_KIND_REPLY;
        reply.result = result;
        Handle()->OnLogicReply(&request, &reply);
        QCOMPARE(context->m_nTalkDevice, talking ? expected : 0);
        QCOMPARE(host.calls.count(QStringLiteral("showTipMessage")), told ? 1 : 0);
        // No StopTalk follows, so the talking device is cleared by hand.
        context->m_nTalkDevice = 0;
        host.Clear();
    }

    // The talk module ended the device's talk as the device went offline: the GUI's talk ends with
    // it (its menus offer to start one, sound may play) and the operator is told, unless the
    // operator had stopped it or chosen another device's talk meanwhile.
    void talkEndedAsItsDeviceWentOffline_data()
    {
        QTest::addColumn<int>("guiTalking"); // 0 none, 1 the device, 2 another device
        QTest::addColumn<bool>("told");
        QTest::newRow("the device's talk") << 1 << true;
        QTest::newRow("stopped meanwhile") << 0 << false;
        QTest::newRow("another device's talk chosen since") << 2 << false;
    }
    void talkEndedAsItsDeviceWentOffline()
    {
        QFETCH(int, guiTalking);
        QFETCH(bool, told);
        host.SendTo(nullptr);
        host.Clear();
        CAppContext *context = CAppContext::GetInstance();
        // 0 for no talk, fx.device for the device's own, fakeDevice for another device's.
        const int before = guiTalking == 1 ? fx.device : guiTalking == 2 ? fx.fakeDevice : 0;
        context->m_nTalkDevice = before;
        // QCOMPARE returns from the function when it fails, so the guard puts the talking device
        // back to 0 on every path.
        const auto idle = qScopeGuard([&] { context->m_nTalkDevice = 0; });
        Inner_Msg_t ended;
        ended.msgId = MSG_NTF_TALK_ENDED;
        ended.kind = MSG_KIND_NOTIFY;
        TalkRequest::device(ended) = fx.device;
        Handle()->OnLogicNotify(&ended);
        // Only the device's own talk ends; a stopped or different talk stays as it was, and none
        // of them posts anything.
        QCOMPARE(context->m_nTalkDevice, guiTalking == 1 ? 0 : before);
        QCOMPARE(host.tips.size(), told ? 1 : 0);
        if (told) {
            QVERIFY2(host.tips.first().contains(QStringLiteral("[Live]")), qPrintable(host.tips.first()));
            QVERIFY(host.tips.first().endsWith(
                CInitLanguage::GetInstance()->translate("Tip.Talk ended as the device went offline")));
        }
        QVERIFY(host.posted.isEmpty());
        host.Clear();
    }

    void imageParamsAndScreenClicks()
    {
        host.SendTo(nullptr);
        CAppContext *context = CAppContext::GetInstance();
        context->m_nCurrentLivePage = 0;
        context->m_nActiveWnd[0] = 1;
        Live(1)->m_nPlayState = 1;
        Live(1)->m_nMode = 1;
        Live(1)->m_nDeviceId = fx.device;
        Live(1)->m_nChannel = 4; // the channel after the device's four video channels: its screen
        // The values go to the active window 1: brightness 64 and contrast 65 in their fields, and
        // the third and fourth values in the message's parkKey and seq.
        QVERIFY(Handle()->SetImageParam(64, 65, 66, 67));
        const Inner_Msg_t colour = host.posted.last();
        QCOMPARE(colour.msgId, int(MSG_REALPLAY_SET_COLOR));
        QCOMPARE(int(LiveColor::brightness(colour)), 64);
        QCOMPARE(int(LiveColor::contrast(colour)), 65);
        QCOMPARE(colour.parkKey, 66);
        QCOMPARE(colour.seq, 67);

        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(fx.device);
        // Device resolution 1920 by 1080, the size clicks are scaled to.
        d->ResolutionWidth = 1920;
        d->ResolutionHeight = 1080;
        d->Release();
        host.Clear();
        // (352, 288) in a 704 by 576 window scales to 352 * 1920 / 704 = 960 and 288 * 1080 / 576
        // = 540. The second call gives a width of 0 and posts nothing.
        Handle()->SendMouseClick(1, 1, 0, QPoint(352, 288), 704, 576);
        Handle()->SendMouseClick(1, 1, 0, QPoint(352, 288), 0, 576);
        QCOMPARE(host.PostedIds(), QList<int>{MSG_MOUSE_CLICK});
        QCOMPARE(int(MouseClick::x(host.posted.first())), 960);
        QCOMPARE(int(MouseClick::y(host.posted.first())), 540);
        // On channel 2, one of the device's video channels, a click posts nothing, so `posted`
        // keeps only the first.
        Live(1)->m_nChannel = 2;
        Handle()->SendMouseClick(1, 1, 0, QPoint(352, 288), 704, 576);
        QCOMPARE(host.posted.size(), 1);
        Live(1)->Reset();
    }

    void alarmLinkage_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("alarmType");
        QTest::addColumn<QStringList>("calls");
        // A starting motion alarm with linkage open shows the alarm dialog, the linked video of
        // device 5 channel 2 and the map, then sends the map alarm; an ending alarm input only
        // sends the map alarm with status 0; with linkage off nothing is called.
        QTest::newRow("motion starts") << 1 << 1 << 1
                                       << QStringList{"showAlarmVideoDlg", "ShowAlarmLinkVideo 5 2", "ShowEmap",
                                                      "SendEmapAlarm 5 2 1 1"};
        QTest::newRow("alarm input ends") << 0 << 1 << 0 << QStringList{"SendEmapAlarm 5 2 0 0"};
        QTest::newRow("linkage off") << 1 << 0 << 1 << QStringList();
    }
    void alarmLinkage()
    {
        QFETCH(int, state);
        QFETCH(int, open);
        QFETCH(int, alarmType);
        QFETCH(QStringList, calls);
        host.SendTo(nullptr);
        CAppContext *context = CAppContext::GetInstance();
        context->m_bPopDialog = true;
        context->m_bPopEmap = true;
        // The linkage is shared: the record keeps one reference, this test another.
        auto linkage = std::make_shared<CAlarmLinkEvent>(alarmType);
        linkage->Open = int16_t(open);
        linkage->Emap = 1;
        AlarmLinkPolicy policy;
        policy.DevID = 5;
        QCOMPARE(linkage->AddPolicy(policy), 0);
        AlarmPopupRecord record;
        record.deviceId = 5;
        record.channel = 2;
        record.alarmType = alarmType;
        record.linkage = linkage;
        Inner_Msg_t msg;
        msg.msgId = MSG_NTF_ALARM_LINK;
        msg.kind = MSG_KIND_NOTIFY;
        AlarmLinkNotify::recordKey(msg) = context->AddAlarmRecord(&record);
        AlarmLinkNotify::start(msg) = state;
        // The local record drops its reference; after AddAlarmRecord, the only other holder left
        // is the stored record.
        record.linkage.reset();
        QCOMPARE(Handle()->OnLogicNotify(&msg), 0);
        QCOMPARE(host.calls, calls);
        QCOMPARE(linkage.use_count(), 1L); // the record's copy went with the handled alarm
        // The record is taken once.
        QCOMPARE(Handle()->OnLogicNotify(&msg), -1);
        // The pop flags are global, so they are turned off again for the later tests.
        context->m_bPopDialog = false;
        context->m_bPopEmap = false;
    }

    void closeDeviceReplyLogsOutWhateverWasOpen_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("windows closed") << 0;
        QTest::newRow("nothing was open any more") << -1;
    }
    void closeDeviceReplyLogsOutWhateverWasOpen()
    {
        QFETCH(int, result);
        host.SendTo(nullptr);
        Inner_Msg_t request;
        request.msgId = MSG_REALPLAY_CLOSE_DEVICE;
        LiveCloseDevice::logout(request) = 1;
        LiveCloseDevice::devFac(request) = LiveFixture::SimFac;
        LiveCloseDevice::device(request) = fx.device;
        LiveCloseDevice::loginHandle(request) = 77;
        Inner_Msg_t reply = request;
        reply.kind = MSG_KIND_REPLY;
        reply.result = result;
        // A reply of 0 or of -1 is followed by the logout: the request's device factory becomes
        // the logout mode, with the same device and login handle 77.
        Handle()->OnLogicReply(&request, &reply);
        QCOMPARE(host.PostedIds(), QList<int>{MSG_LOGOUT_DEVICE});
        const Inner_Msg_t logout = host.posted.first();
        QCOMPARE(int(LogoutRequest::mode(logout)), int(LiveFixture::SimFac));
        QCOMPARE(int(LogoutRequest::device(logout)), fx.device);
        QCOMPARE(int(LogoutRequest::loginHandle(logout)), 77);
    }

    void alreadyShownOpenResult_data()
    {
        QTest::addColumn<bool>("otherShows");
        QTest::newRow("another live window shows it") << true;
        QTest::newRow("no other window shows it") << false;
    }
    void alreadyShownOpenResult()
    {
        QFETCH(bool, otherShows);
        host.SendTo(nullptr);
        // Windows 0 and 1 show the same device, channel 2, on the main stream; the second row
        // moves window 1 to stream 2.
        for (int i : {0, 1}) {
            Live(i)->m_nMode = 1;
            Live(i)->m_nDeviceId = fx.device;
            Live(i)->m_nChannel = 2;
            Live(i)->m_nStreamType = Main;
        }
        if (!otherShows)
            Live(1)->m_nStreamType = 2;
        // A failing result of -14 for window 0; window 0 is emptied only when window 1 shows the
        // same stream, and in both rows exactly one message is set on window 0.
        const Inner_Msg_t result = OpenResult(fx.device, 0, -14);
        Handle()->OnLogicNotify(&result);
        QCOMPARE(Live(0)->m_nMode, otherShows ? 0 : 1);
        QCOMPARE(host.calls, QStringList{"SetWndMessage 0 0"});
        Live(0)->Reset();
        Live(1)->Reset();
    }

    // The stream of a lost device closes after the loss was told: the window waiting for the device
    // keeps its channel; a window that was not waiting is emptied.
    void closedStreamLeavesAWaitingWindow_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::newRow("waiting for its device") << true;
        QTest::newRow("playing") << false;
    }
    void closedStreamLeavesAWaitingWindow()
    {
        QFETCH(bool, waiting);
        host.SendTo(nullptr);
        Live(0)->ShowLive(fx.device, 2, Main, KindLive, 0);
        // m_bReopen marks the window as waiting for its device.
        Live(0)->m_bReopen = waiting;
        const Inner_Msg_t msg = StreamClosed(fx.device, 2, 0);
        Handle()->OnLogicNotify(&msg);
        QCOMPARE(Live(0)->IsSource(fx.device, 2), waiting);
        QCOMPARE(Live(0)->m_bReopen, waiting);
        // Only a window that was not waiting is reset.
        QCOMPARE(host.calls.contains("ResetWnd 0 0"), !waiting);
        Live(0)->Reset();
    }

    // The stream of a lost device closes and its notice comes before the loss's: the live window keeps
    // its channel through the loss and waits for the device, for the reconnect timer to open it again
    // on its return. A stream that failed alone empties the window.
    void closedStreamOfALostDeviceWaitsForIt_data()
    {
        QTest::addColumn<int>("lostAtClose");   // what the live module saw as it closed the stream
        QTest::addColumn<int>("stateAtNotice"); // the device's login state as the notice is handled
        QTest::addColumn<bool>("waiting");
        // In these rows login state 3 is a lost device and 2 one that is online; only the stream
        // that failed alone, with the device online and no loss seen at close, empties the window.
        QTest::newRow("lost as it closed") << 1 << 3 << true;
        QTest::newRow("lost after it closed, before its notice") << 0 << 3 << true;
        QTest::newRow("lost, and back before its notice") << 1 << 2 << true;
        QTest::newRow("failed alone") << 0 << 2 << false;
    }
    void closedStreamOfALostDeviceWaitsForIt()
    {
        QFETCH(int, lostAtClose);
        QFETCH(int, stateAtNotice);
        QFETCH(bool, waiting);
        host.SendTo(nullptr);
        CDataCenter *center = CDataCenter::GetInstance();
        Live(0)->ShowLive(fx.device, 2, Main, KindLive, 0);
        // The device's login state as the stream notice is handled, before the loss.
        center->SetDeviceLoginState(fx.device, stateAtNotice);
        const Inner_Msg_t closed = StreamClosed(fx.device, 2, lostAtClose);
        Handle()->OnLogicNotify(&closed);
        // A window kept for its device starts the reconnect timer as the notice is handled.
        QCOMPARE(host.calls.contains("startReconnectTimer"), waiting);

        // Then the loss.
        center->SetDeviceLoginState(fx.device, 3);
        const Inner_Msg_t lost = DeviceLost(fx.device);
        Handle()->OnLogicNotify(&lost);
        QCOMPARE(Live(0)->IsSource(fx.device, 2), waiting);
        QCOMPARE(Live(0)->m_bReopen, waiting);
        QCOMPARE(Live(0)->m_nWndKind, waiting ? KindLive : 0);
        center->SetDeviceLoginState(fx.device, 2);
        Live(0)->Reset();
    }

    // A device's connection is lost: its live window says so at once. While the window waits for
    // the device, a reopen that fails says the window reconnects, whatever the attempt's error
    // ("Unknown error!" for an unreachable camera); a window that does not wait shows the error.
    void lostDeviceWindowTellsOfTheLossAndTheReconnection_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("unreachable while waiting") << true << -1 << ReconnectingText();
        QTest::newRow("not online while waiting") << true << -3 << ReconnectingText();
        QTest::newRow("camera refused while waiting") << true << -12 << ReconnectingText();
        QTest::newRow("unreachable, not waiting") << false << -1 << Tr("toolFuction.Unknown error!");
        QTest::newRow("not online, not waiting") << false << -3 << DeviceOfflineText();
    }
    void lostDeviceWindowTellsOfTheLossAndTheReconnection()
    {
        QFETCH(bool, waiting);
        QFETCH(int, result);
        QFETCH(QString, text);
        host.SendTo(nullptr);
        CDataCenter *center = CDataCenter::GetInstance();
        Live(0)->ShowLive(fx.device, 2, Main, KindLive, 0);
        // Runs on every path out, failed comparisons included, so the device is online again and
        // window 0 is empty for the next row.
        const auto idle = qScopeGuard([&] {
            center->SetDeviceLoginState(fx.device, 2);
            Live(0)->Reset();
        });
        if (waiting) {
            // After the loss the window waits at once and shows the offline text; the device is
            // set online again before the failed reopen arrives.
            center->SetDeviceLoginState(fx.device, 3);
            const Inner_Msg_t lost = DeviceLost(fx.device);
            Handle()->OnLogicNotify(&lost);
            QVERIFY(Live(0)->m_bReopen);
            QCOMPARE(host.messages.value(0), DeviceOfflineText());
            center->SetDeviceLoginState(fx.device, 2);
        }
        // The failed reopen's result picks the text: while waiting every result reads as
        // reconnecting, otherwise -1 gives the unknown-error text and -3 the offline text.
        const Inner_Msg_t failed = OpenResult(fx.device, 0, result);
        Handle()->OnLogicNotify(&failed);
        QCOMPARE(host.messages.value(0), text);
        QCOMPARE(Live(0)->IsSource(fx.device, 2), waiting);
    }

    void closedRecordingFiles_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<bool>("stillRecording");
        // A 1024-byte file is neither indexed nor kept, while 1025 bytes is indexed as 1 kilobyte.
        // Reason 1 leaves the channel recording, the other reasons end it, and only reason 2
        // (drive full) shows a tip.
        QTest::newRow("a picture's worth") << 1025 << 1 << true << true;
        QTest::newRow("no picture in it") << 1024 << 0 << false << false;
        QTest::newRow("drive full") << 4096 << 2 << true << false;
        QTest::newRow("device offline") << 4096 << 3 << true << false;
    }
    void closedRecordingFiles()
    {
        QFETCH(int, bytes);
        QFETCH(int, reason);
        QFETCH(bool, indexed);
        QFETCH(bool, stillRecording);
        host.SendTo(nullptr);
        // Each row gets its own folder, named from its data tag without spaces.
        const QString dir = m_dir.filePath(QStringLiteral("closed%1").arg(QTest::currentDataTag()).remove(' '));
        QVERIFY(QDir().mkpath(dir));
        const QString name = QStringLiteral("09_Live_3_20240101_000000.h264");
        QVERIFY(WriteFile(dir + "/" + name, bytes));
        Inner_Msg_t msg;
        msg.msgId = MSG_NTF_RECORD_FILE;
        msg.kind = MSG_KIND_NOTIFY;
        RecordFileNotify::channel(msg) = 3;
        RecordFileNotify::reason(msg) = reason;
        RecordFileNotify::device(msg) = fx.device;
        // The file spans 5000 to 5100; the search at 5050 falls inside it.
        RecordFileNotify::start(msg) = 5000;
        RecordFileNotify::end(msg) = 5100;
        qstrncpy(msg.text[0], name.toUtf8().constData(), INNER_MSG_TEXT_LEN);
        qstrncpy(msg.text[1], dir.toUtf8().constData(), INNER_MSG_TEXT_LEN);
        Handle()->OnLogicNotify(&msg);
        QCOMPARE(bool(CDataCenter::GetInstance()->IsChannelRecording(CDataCenter::ChannelKey(fx.device, 3))),
                 stillRecording);
        // A file too short to be indexed is deleted, not left on the drive.
        QCOMPARE(QFileInfo::exists(dir + "/" + name), indexed);
        QCOMPARE(host.calls.contains("showTipMessage"), reason == 2);
        const RecordQueryInfo q = Query(fx.device, 3, 4, 5050, 5050);
        VG_Record_File_Info found[4];
        QCOMPARE(CStorageIndex::GetInstance()->Search(q, found, 4), indexed ? 1 : 0);
        if (indexed) {
            // Indexed sizes are whole kilobytes: 1025 / 1024 = 1 and 4096 / 1024 = 4.
            QCOMPARE(int(found[0].dwFileSize), bytes / 1024);
            QVERIFY(QFile::remove(dir + "/" + name));
        }
        // Cleared by hand because rows with reason 1 leave the channel recording.
        CDataCenter::GetInstance()->SetChannelRecording(CDataCenter::ChannelKey(fx.device, 3), 0);
    }

    void snapshotTypesInTheIndex_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("indexedAs");
        // A manual snapshot keeps its type 14; types 16 and 17 are both indexed as type 11.
        QTest::newRow("manual") << 14 << 14;
        QTest::newRow("video loss") << 16 << 11;
        QTest::newRow("shelter") << 17 << 11;
    }
    void snapshotTypesInTheIndex()
    {
        QFETCH(int, type);
        QFETCH(int, indexedAs);
        host.SendTo(nullptr);
        const QString path = m_dir.filePath(QStringLiteral("shot%1.jpg").arg(type));
        QVERIFY(WriteFile(path, 3000));
        Inner_Msg_t msg;
        msg.msgId = MSG_NTF_SNAPSHOT;
        msg.kind = MSG_KIND_NOTIFY;
        SnapshotNotify::channel(msg) = 2;
        SnapshotNotify::captureType(msg) = type;
        SnapshotNotify::device(msg) = fx.device;
        // Each row's time is 7000 plus its type, so every row's search finds only its own entry.
        SnapshotNotify::time(msg) = 7000 + type;
        qstrncpy(msg.text[0], path.toUtf8().constData(), INNER_MSG_TEXT_LEN);
        Handle()->OnLogicNotify(&msg);
        const RecordQueryInfo q = Query(fx.device, 2, indexedAs, 7000 + type, 7000 + type, true);
        VG_Record_File_Info found[4];
        QCOMPARE(CStorageIndex::GetInstance()->Search(q, found, 4), 1);
        QCOMPARE(QString::fromUtf8(found[0].szFileName), path);
        // 3000 bytes is indexed as 3000 / 1024 = 2 kilobytes.
        QCOMPARE(int(found[0].dwFileSize), 2);
    }
};

// Creates the application object and runs the slots in order; init and cleanup run around each
// test function, once for each data row.
QTEST_MAIN(TestRealPlayHandle)
#include "TestRealPlayHandle.moc"
