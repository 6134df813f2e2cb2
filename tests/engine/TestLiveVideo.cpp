/*
 * Tests the live-video module end to end through the fixture's message router. It covers opening a
 * device channel into a test window and seeing moving pictures, refused opens and their result
 * codes, one stream shared by a live and an alarm window, closing by window, channel or device,
 * switching streams, swapping windows, local recording to files, and volume and colour queries.
 * Each open carries a fresh window id, and OpenIn waits for the open result of that id. Results
 * are read from the module's sessions, the data center's stream state and the decode manager's
 * ports. cleanup requires that each test leave no open stream, busy live port or session behind.
 */
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <memory>

#include "LiveFixture.h"
#include "decode/CDecodeChannel.h"
#include "decode/CWndInfo.h"
#include "engine/CRealPlaySession.h"
#include "msg/LiveMsgFields.h"

namespace {
// Window kinds and stream types as the tests pass them. The stream state's windowKinds reads 1 for
// a live window alone, 2 for an alarm window alone and 3 for both.
const int KindLive = 1, KindAlarm = 2, Main = 1, Sub = 2;

// Each open takes a fresh id, so one open's result is never mistaken for another's.
int g_windowId = 1000;

// The clock the sessions read while a recording test runs.
std::atomic<int32_t> g_now{0};
// Installed by the recording test through CRealPlaySession::SetClock, so record times and file
// names come from g_now.
int32_t TestNow()
{
    return g_now;
}
// Seconds since the epoch for a local date and time, so the file name, which shows local start
// time, matches in any time zone.
int32_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    return int32_t(QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch());
}
}

class TestLiveVideo : public QObject
{
    Q_OBJECT

    LiveFixture fx;

    CRealPlayMdl *Module() const { return fx.router->RealPlayMdl(); }
    // Sessions are kept under the data center's key for the device and channel pair.
    CRealPlaySession *Session(int device, int channel) const
    {
        return Module()->FindSession(CDataCenter::ChannelKey(device, channel));
    }
    ChannelStreamState State(int device, int channel) const
    {
        ChannelStreamState s;
        CDataCenter::GetInstance()->GetChannelStreamState(CDataCenter::ChannelKey(device, channel), &s);
        return s;
    }
    // Looks through every live port, since the window may have been attached to any of them.
    bool InAnyChannel(QObject *window) const
    {
        for (int i = 0; i < CDecodeChannelMgr::LivePorts; ++i)
            if (CDecodeChannelMgr::GetInstance()->GetChannel(i)->HasWindow(window))
                return true;
        return false;
    }
    // Frames keep arriving and the picture changes between two of them.
    static bool PictureMoves(LiveTestWindow *window)
    {
        // Waits for two frames first, so the compared picture is a decoded one and not the blank
        // start.
        if (!QTest::qWaitFor([&] { return LiveFixture::Frames(window) >= 2; }, 30000))
            return false;
        const QImage first = window->CurrentFrame();
        return QTest::qWaitFor([&] { return window->CurrentFrame() != first; }, 30000);
    }
    // Opens and waits for the result of notification 3.
    int OpenIn(int device, int channel, int streamType, int kind, LiveTestWindow *window, int windowId,
               DrawBackPair *drawBack = nullptr)
    {
        // The id lets OpenResult pick this open's notification 3 from among others.
        fx.Open(device, channel, streamType, kind, window, windowId, drawBack);
        return fx.OpenResult(windowId);
    }
    void CloseAndWait(int device, int channel, int kind, LiveTestWindow *window)
    {
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(device, channel, kind, window)), 0);
    }

private slots:
    void initTestCase()
    {
        CWndInfo::SetRetryIntervalMs(20);
        QVERIFY(fx.Setup());
    }
    void cleanupTestCase() { fx.Teardown(); }
    void cleanup()
    {
        // Clears any refusal code a test set, so one failing test does not make later opens fail.
        fx.Refuse(0);
        // Then requires that nothing the test opened is still alive, and empties the collected
        // messages.
        QTRY_COMPARE_WITH_TIMEOUT(fx.OpenStreams(), 0, 30000);
        QCOMPARE(LiveFixture::LivePortsInUse(), 0);
        QCOMPARE(Module()->SessionCount(), 0);
        fx.Clear();
    }

    void openShowsMovingPicturesOfTheStreamSize()
    {
        LiveTestWindow window;
        QSignalSpy sizes(&window, &LiveTestWindow::sig_VideoResize);
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 0, Main, KindLive, &window, id, new DrawBackPair{0, 0}), 0);
        QVERIFY(PictureMoves(&window));
        QTRY_VERIFY(!sizes.isEmpty());
        // The last resize reports the main stream's size, while the drawn frame is scaled to the
        // window's own size.
        QCOMPARE(sizes.last(), (QList<QVariant>{LiveFixture::MainWidth, LiveFixture::MainHeight}));
        QCOMPARE(window.CurrentFrame().size(), window.size());
        const ChannelStreamState s = State(fx.device, 0);
        QCOMPARE(s.isOpen, 1);
        QCOMPARE(s.streamType, Main);
        QCOMPARE(s.windowKinds, 1);
        // The decode port taken by the open must be freed by the close.
        const int port = Session(fx.device, 0)->DecodeIndex();
        QVERIFY(!CDecodeChannelMgr::GetInstance()->IsPortFree(port));

        CloseAndWait(fx.device, 0, KindLive, &window);
        QVERIFY(CDecodeChannelMgr::GetInstance()->IsPortFree(port));
        QCOMPARE(State(fx.device, 0).isOpen, 0);
        // The window is told it shows nothing any more.
        QTRY_COMPARE(sizes.last(), (QList<QVariant>{0, 0}));
    }

    void refusedOpens_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("sessionLeft");
        // which indexes the devices array of refusedOpens: 1 is offDevice, 2 orphanDevice (no
        // adapter loaded), 3 the unknown id 99999 and 4 the fake device.
        QTest::newRow("not logged in") << 1 << 0 << KindLive << -3 << false;
        QTest::newRow("unknown device") << 3 << 0 << KindLive << -7 << false;
        QTest::newRow("negative channel") << 4 << -1 << KindLive << -1 << false;
        QTest::newRow("channel beyond any device") << 4 << 1 << 1 << -1 << false;
        QTest::newRow("window kind 0") << 4 << 0 << 0 << -1 << false;
        QTest::newRow("window kind 40") << 4 << 0 << 40 << -1 << false;
        QTest::newRow("adapter not loaded") << 2 << 0 << KindLive << -1 << true;
    }
    void refusedOpens()
    {
        QFETCH(int, which);
        QFETCH(int, channel);
        QFETCH(int, kind);
        QFETCH(int, result);
        QFETCH(bool, sessionLeft);
        const int devices[] = {fx.device, fx.offDevice, fx.orphanDevice, 99999, fx.fakeDevice};
        const int device = devices[which];
        // For this row the channel becomes CRealPlayMdl::MaxDeviceChannel, which the module
        // refuses with -1.
        if (QByteArray(QTest::currentDataTag()) == "channel beyond any device")
            channel = CRealPlayMdl::MaxDeviceChannel;
        LiveTestWindow window;
        // Adapter start calls are counted before the open, so the check after it shows that no
        // refused open reached the adapter.
        const int calls = fx.StartCalls();
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(device, channel, Main, kind, &window, id, new DrawBackPair{0, 0}), result);
        QCOMPARE(fx.StartCalls(), calls);
        QCOMPARE(LiveFixture::LivePortsInUse(), 0);
        QVERIFY(!InAnyChannel(&window));
        // A session made for the attempt stays, without a stream; closing it ends it.
        QCOMPARE(Session(device, channel) != nullptr, sessionLeft);
        if (sessionLeft) {
            QCOMPARE(Session(device, channel)->StreamHandle(), 0);
            QCOMPARE(fx.ReplyResult(fx.CloseWindow(device, channel, kind, &window)), 0);
        }
    }

    void loginThroughTheLoginModuleThenOpen()
    {
        LiveTestWindow window;
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.offDevice, 0, Main, KindLive, &window, id), int(CRealPlayMdl::ResultNotLoggedIn));
        // The login goes through the login module. After its 0 reply, the same open succeeds with
        // the same window id.
        QCOMPARE(fx.ReplyResult(fx.Request(MSG_LOGIN_DEVICE, fx.offDevice, 0)), 0);
        QCOMPARE(OpenIn(fx.offDevice, 0, Main, KindLive, &window, id), 0);
        QVERIFY(PictureMoves(&window));
        CloseAndWait(fx.offDevice, 0, KindLive, &window);
        // The logout is a notification with no reply, so the test polls the data center's login
        // state instead, leaving offDevice logged out for later tests.
        fx.Post(MSG_LOGOUT_DEVICE, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) { m.param[MSG_PARAM_DEVICE] = fx.offDevice; });
        QTRY_VERIFY_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceLoginState(fx.offDevice) != 2, 30000);
    }

    void adapterRefusalIsMappedAndUndone_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("result");
        // Adapter codes and the open results they become. The last row shows an unlisted code, -4,
        // becoming -1.
        QTest::newRow("-11200") << -11200 << -11;
        QTest::newRow("-11202") << -11202 << -12;
        QTest::newRow("-11204") << -11204 << -13;
        QTest::newRow("-10005") << -10005 << -5;
        QTest::newRow("other") << -4 << -1;
    }
    void adapterRefusalIsMappedAndUndone()
    {
        QFETCH(int, code);
        QFETCH(int, result);
        fx.Refuse(code);
        LiveTestWindow window;
        const int id = ++g_windowId;
        // The open on the fake device, refusal set, returns the mapped code, and all it took is
        // given back: no window is attached, decode channel 0 is closed and port 0 is the first
        // free port again.
        QCOMPARE(OpenIn(fx.fakeDevice, 1, Main, KindLive, &window, id), result);
        QVERIFY(!InAnyChannel(&window));
        QVERIFY(!CDecodeChannelMgr::GetInstance()->GetChannel(0)->IsOpen());
        int port = -1;
        QCOMPARE(CDecodeChannelMgr::GetInstance()->GetFreePort(&port), 0);
        QCOMPARE(port, 0);
        QCOMPARE(State(fx.fakeDevice, 1).isOpen, 0);
        // The refusal is cleared before closing the session the attempt left.
        fx.Refuse(0);
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.fakeDevice, 1, KindLive, &window)), 0);
    }

    void everyLivePortBusyFailsWithoutTheAdapter()
    {
        CDecodeChannelMgr *manager = CDecodeChannelMgr::GetInstance();
        // Marks every live port busy so the open finds none free.
        for (int i = 0; i < CDecodeChannelMgr::LivePorts; ++i)
            manager->SetPortFree(i, 0);
        LiveTestWindow window;
        const int calls = fx.StartCalls();
        const int id = ++g_windowId;
        fx.Open(fx.fakeDevice, 2, Main, KindLive, &window, id, new DrawBackPair{0, 0});
        const int result = fx.OpenResult(id);
        // The ports are freed before any check, because a failing QCOMPARE returns from the test
        // and would otherwise leave them busy for later tests.
        for (int i = 0; i < CDecodeChannelMgr::LivePorts; ++i)
            manager->SetPortFree(i, 1);
        QCOMPARE(result, -1);
        QCOMPARE(fx.StartCalls(), calls);
        QVERIFY(!InAnyChannel(&window));
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(fx.fakeDevice, 2, KindLive, &window)), 0);
    }

    void twoWindowsShareOneStream()
    {
        LiveTestWindow live, alarm;
        const int liveId = ++g_windowId, alarmId = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 0, Main, KindLive, &live, liveId), 0);
        QCOMPARE(OpenIn(fx.device, 0, Main, KindAlarm, &alarm, alarmId), 0);
        // The alarm window joins the same stream, so one live port is used and windowKinds reads
        // 3.
        QCOMPARE(LiveFixture::LivePortsInUse(), 1);
        QCOMPARE(State(fx.device, 0).windowKinds, 3);
        QVERIFY(PictureMoves(&live));
        QVERIFY(PictureMoves(&alarm));

        CloseAndWait(fx.device, 0, KindLive, &live);
        QCOMPARE(LiveFixture::LivePortsInUse(), 1);
        QCOMPARE(State(fx.device, 0).windowKinds, 2);
        QCOMPARE(Session(fx.device, 0)->GetWindowCount(), 1);
        // The live window's frame count is taken after its close, and it must not grow while the
        // alarm window keeps showing pictures.
        const quint64 liveFrames = LiveFixture::Frames(&live);
        QVERIFY(PictureMoves(&alarm));
        QCOMPARE(LiveFixture::Frames(&live), liveFrames);

        CloseAndWait(fx.device, 0, KindAlarm, &alarm);
        QCOMPARE(LiveFixture::LivePortsInUse(), 0);
        // Closing the last window ends the session and frees its port.
        QVERIFY(!Session(fx.device, 0));
    }

    void secondOpenOfTheSameStreamIsAnswered()
    {
        LiveTestWindow first, second;
        const int firstId = ++g_windowId, secondId = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 0, Main, KindLive, &first, firstId), 0);
        // The same kind on the same channel is refused with ResultAlreadyShown, and the second
        // window is not attached.
        QCOMPARE(OpenIn(fx.device, 0, Main, KindLive, &second, secondId), int(CRealPlayMdl::ResultAlreadyShown));
        // The other stream type joins the running stream, but a live window is there already.
        QCOMPARE(OpenIn(fx.device, 0, Sub, KindLive, &second, secondId), int(CRealPlayMdl::ResultAlreadyShown));
        QCOMPARE(LiveFixture::LivePortsInUse(), 1);
        QVERIFY(!InAnyChannel(&second));
        CloseAndWait(fx.device, 0, KindLive, &first);
    }

    void streamSwitchesFromMainToSub()
    {
        LiveTestWindow window;
        QSignalSpy sizes(&window, &LiveTestWindow::sig_VideoResize);
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 3, Main, KindLive, &window, id), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            !sizes.isEmpty() && sizes.last() == (QList<QVariant>{LiveFixture::MainWidth, LiveFixture::MainHeight}),
            30000);
        const int port = Session(fx.device, 3)->DecodeIndex();

        // Each switch toggles the type: Main to Sub here and back to Main below. The session keeps
        // its decode port, and the window gets the sub stream's size.
        QCOMPARE(fx.ReplyResult(fx.Request(MSG_REALPLAY_SWITCH_STREAM, fx.device, 3)), 0);
        QCOMPARE(LiveFixture::LivePortsInUse(), 1);
        QCOMPARE(Session(fx.device, 3)->StreamType(), Sub);
        QCOMPARE(Session(fx.device, 3)->DecodeIndex(), port);
        QCOMPARE(State(fx.device, 3).streamType, Sub);
        QTRY_VERIFY_WITH_TIMEOUT(sizes.last() == (QList<QVariant>{LiveFixture::SubWidth, LiveFixture::SubHeight}),
                                 30000);
        QVERIFY(PictureMoves(&window));

        QCOMPARE(fx.ReplyResult(fx.Request(MSG_REALPLAY_SWITCH_STREAM, fx.device, 3)), 0);
        QCOMPARE(Session(fx.device, 3)->StreamType(), Main);
        CloseAndWait(fx.device, 3, KindLive, &window);
    }

    void failedSwitchTearsTheSessionDown()
    {
        LiveTestWindow window;
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.fakeDevice, 0, Main, KindLive, &window, id), 0);
        // The refusal is set after the open, so only the switch fails. Its reply carries -11202
        // unchanged, whereas an open maps -11202 to -12.
        fx.Refuse(-11202);
        QCOMPARE(fx.ReplyResult(fx.Request(MSG_REALPLAY_SWITCH_STREAM, fx.fakeDevice, 0)), -11202);
        // A failed switch ends the session and gives back the window and port 0; cleanup clears
        // the refusal.
        QVERIFY(!Session(fx.fakeDevice, 0));
        QCOMPARE(State(fx.fakeDevice, 0).isOpen, 0);
        QVERIFY(!InAnyChannel(&window));
        QVERIFY(CDecodeChannelMgr::GetInstance()->IsPortFree(0));
    }

    void switchWithoutAStreamOrAdapterFails()
    {
        // The open fails for want of an adapter and leaves a session without a stream.
        LiveTestWindow window;
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.orphanDevice, 0, Main, KindLive, &window, id), -1);
        // orphanDevice's session has no stream, and fx.device channel 0 has no session at all;
        // both switches are answered -1.
        QCOMPARE(fx.ReplyResult(fx.Request(MSG_REALPLAY_SWITCH_STREAM, fx.orphanDevice, 0)), -1);
        QCOMPARE(fx.ReplyResult(fx.Request(MSG_REALPLAY_SWITCH_STREAM, fx.device, 0)), -1);
    }

    void closeRequestsWithoutSession_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<int>("channel");
        QTest::newRow("152") << int(MSG_REALPLAY_CLOSE) << 0;
        QTest::newRow("152 channel out of range") << int(MSG_REALPLAY_CLOSE) << -5;
        QTest::newRow("153") << int(MSG_REALPLAY_CLOSE_CHANNEL) << 0;
        QTest::newRow("154") << int(MSG_REALPLAY_CLOSE_DEVICE) << 0;
        QTest::newRow("159 channel out of range") << int(MSG_REALPLAY_SWITCH_STREAM) << 5000;
        QTest::newRow("unknown request") << 199 << 0;
    }
    void closeRequestsWithoutSession()
    {
        QFETCH(int, msgId);
        QFETCH(int, channel);
        // With no session on the device, every close, the out-of-range switch and the unknown id
        // 199 are answered -1.
        QCOMPARE(fx.ReplyResult(fx.Request(msgId, fx.device, channel)), -1);
    }

    void closeChannelKeepsTheSessionAndCloseDeviceEndsIt()
    {
        LiveTestWindow a, b;
        const int idA = ++g_windowId, idB = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 0, Main, KindLive, &a, idA), 0);
        QCOMPARE(OpenIn(fx.device, 1, Main, KindLive, &b, idB), 0);
        QCOMPARE(LiveFixture::LivePortsInUse(), 2);

        // Closing a channel frees its port but keeps the session, now with DecodeIndex -1 and no
        // window.
        QCOMPARE(fx.ReplyResult(fx.Request(MSG_REALPLAY_CLOSE_CHANNEL, fx.device, 0)), 0);
        QCOMPARE(LiveFixture::LivePortsInUse(), 1);
        QVERIFY(Session(fx.device, 0));
        QCOMPARE(Session(fx.device, 0)->DecodeIndex(), -1);
        QVERIFY(!InAnyChannel(&a));

        // The idle session is reused by the next open.
        QCOMPARE(OpenIn(fx.device, 0, Main, KindLive, &a, idA), 0);
        QVERIFY(PictureMoves(&a));

        // Closing the device ends the sessions of both channels and clears their stream state.
        QCOMPARE(fx.ReplyResult(fx.Request(MSG_REALPLAY_CLOSE_DEVICE, fx.device, 0)), 0);
        QCOMPARE(LiveFixture::LivePortsInUse(), 0);
        QCOMPARE(Module()->SessionCount(), 0);
        QCOMPARE(State(fx.device, 1).isOpen, 0);
    }

    void deviceOfflineEndsItsStreams()
    {
        LiveTestWindow window;
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 2, Main, KindLive, &window, id), 0);
        // The offline notice ends the device's sessions and frees their ports.
        fx.Post(MSG_DEVICE_OFFLINE, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) { m.param[MSG_PARAM_DEVICE] = fx.device; });
        QTRY_COMPARE_WITH_TIMEOUT(Module()->SessionCount(), 0, 30000);
        QCOMPARE(LiveFixture::LivePortsInUse(), 0);
        // The stream state is left for the controller to read.
        QCOMPARE(State(fx.device, 2).isOpen, 1);
        // The stream state is reset by hand so later tests start from a closed channel.
        CDataCenter::GetInstance()->SetChannelStreamState(CDataCenter::ChannelKey(fx.device, 2), ChannelStreamState());
    }

    void swapMovesTheStreamToTheOtherWindow()
    {
        LiveTestWindow a, b;
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 0, Main, KindLive, &a, id), 0);
        // The swap request names both device and channel pairs and passes the windows as pointer
        // values. Afterwards the channel 0 session draws into b and no longer into a.
        fx.Post(MSG_REALPLAY_SWAP_WINDOW, MSG_KIND_REQUEST, [&](Inner_Msg_t &m) {
            LiveSwap::deviceA(m) = fx.device;
            LiveSwap::deviceB(m) = fx.device;
            LiveSwap::channelA(m) = 0;
            LiveSwap::channelB(m) = 1;
            LiveSwap::windowA(m) = reinterpret_cast<intptr_t>(&a);
            LiveSwap::windowB(m) = reinterpret_cast<intptr_t>(&b);
        });
        QTRY_VERIFY(Session(fx.device, 0)->HasWindow(&b));
        QVERIFY(!Session(fx.device, 0)->HasWindow(&a));
        QVERIFY(PictureMoves(&b));
        CloseAndWait(fx.device, 0, KindLive, &b);
    }

    void localRecordingNamesStartsAndStopsItsFile_data()
    {
        QTest::addColumn<int>("streamType");
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<int>("magicAt");
        QTest::addColumn<QByteArray>("magic");
        // On this fixture, Main gives .h264 and Sub gives .h265. A magicAt of -1 means the raw
        // file is only checked to be non-empty.
        QTest::newRow("raw H.264") << Main << 0 << QByteArray(".h264") << -1 << QByteArray();
        QTest::newRow("raw H.265") << Sub << 0 << QByteArray(".h265") << -1 << QByteArray();
        // Containers are checked by their signature: RIFF at offset 0 for AVI and ftyp at offset 4
        // for MP4.
        QTest::newRow("AVI") << Main << 1 << QByteArray(".avi") << 0 << QByteArray("RIFF");
        QTest::newRow("MP4") << Main << 2 << QByteArray(".mp4") << 4 << QByteArray("ftyp");
        QTest::newRow("MP4 of H.265") << Sub << 2 << QByteArray(".mp4") << 4 << QByteArray("ftyp");
        // Format 7 is not a known format and falls back to a raw file named by codec.
        QTest::newRow("unknown format records raw") << Main << 7 << QByteArray(".h264") << -1 << QByteArray();
    }
    void localRecordingNamesStartsAndStopsItsFile()
    {
        QFETCH(int, streamType);
        QFETCH(int, format);
        QFETCH(QByteArray, extension);
        QFETCH(int, magicAt);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        const QByteArray folder = dir.filePath("manual/records").toUtf8(); // made by the first start
        // A fixed clock is set before the open. The file name and RecordStart come from it, and
        // the clock is set back to nullptr at the end.
        CRealPlaySession::SetClock(&TestNow);
        g_now = LocalTime(2020, 12, 10, 7, 55, 10);

        LiveTestWindow window;
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 2, streamType, KindLive, &window, id), 0);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > 0, 30000); // the stream's codec is known
        CRealPlaySession *session = Session(fx.device, 2);
        QVERIFY(session);
        // The folder does not exist yet. StartRecord makes it, and the file is there right after
        // the start.
        QVERIFY(session->StartRecord(format, folder));
        QVERIFY(session->IsRecording());
        // Adapter id in two digits, device name, channel counted from 1, local start time.
        const QByteArray name = "09_Live_3_20201210_075510" + extension;
        QCOMPARE(session->RecordFile(), name);
        QCOMPARE(session->RecordDir(), folder);
        QCOMPARE(session->RecordStart(), g_now.load());
        const QString path = QString::fromUtf8(folder + '/' + name);
        QVERIFY(QFileInfo::exists(path));
        // Two seconds of pictures hold a key frame, which a container needs to begin.
        const quint64 atStart = LiveFixture::Frames(&window);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) >= atStart + 50, 30000);

        // The clock moves 50 seconds before the stop, and RecordEnd takes that value.
        g_now = LocalTime(2020, 12, 10, 7, 56, 0);
        session->StopRecord();
        QVERIFY(!session->IsRecording());
        QCOMPARE(session->RecordEnd(), g_now.load());
        QCOMPARE(session->RecordFile(), name); // the last file stays named
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(!written.isEmpty());
        // Only the container rows check signature bytes at their offset.
        if (magicAt >= 0)
            QCOMPARE(written.mid(magicAt, magic.size()), magic);
        // Closed: pictures that come after the stop are not added.
        const quint64 shown = LiveFixture::Frames(&window);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) >= shown + 5, 30000);
        // The file keeps the size it had at the stop, although at least five more frames were
        // shown after it.
        QCOMPARE(QFileInfo(path).size(), qint64(written.size()));

        CloseAndWait(fx.device, 2, KindLive, &window);
        CRealPlaySession::SetClock(nullptr);
    }

    void startRecordWithoutFormatKeepsTheLastOne()
    {
        QTemporaryDir dir;
        const QByteArray folder = dir.path().toUtf8();
        LiveTestWindow window;
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 3, Main, KindLive, &window, id), 0);
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&window) > 0, 30000);
        CRealPlaySession *session = Session(fx.device, 3);
        QVERIFY(session);
        // Format 1 makes an AVI. The later start with -1 reuses that format, so its file ends in
        // .avi too.
        QVERIFY(session->StartRecord(1, folder));
        session->StopRecord();
        QVERIFY(session->StartRecord(-1, folder)); // as the file splitting does
        QVERIFY(session->RecordFile().endsWith(".avi"));
        session->StopRecord();
        CloseAndWait(fx.device, 3, KindLive, &window);
    }

    void volumeAndColourAreAnswered()
    {
        LiveTestWindow window;
        const int id = ++g_windowId;
        QCOMPARE(OpenIn(fx.device, 0, Main, KindLive, &window, id), 0);
        // Sets level 7 for the device by notification. The GET that follows is answered by
        // MSG_NTF_VOLUME carrying 7.
        fx.Post(MSG_REALPLAY_SET_VOLUME, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) {
            LiveVolume::level(m) = 7;
            LiveVolume::device(m) = fx.device;
        });
        fx.Post(MSG_REALPLAY_GET_VOLUME, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) { LiveVolume::device(m) = fx.device; });
        Inner_Msg_t m;
        QVERIFY(QTest::qWaitFor(
            [&] { return fx.Take([](const Inner_Msg_t &x) { return x.msgId == MSG_NTF_VOLUME; }, &m); }, 30000));
        QCOMPARE(int(LiveVolume::level(m)), 7);
        // A key without a session still gets its answer.
        fx.Post(MSG_REALPLAY_GET_VOLUME, MSG_KIND_NOTIFY, [&](Inner_Msg_t &x) {
            // Channel 3 has no session in this test, so the answer carries level 0.
            LiveChannel::channel(x) = 3;
            x.param[MSG_PARAM_DEVICE] = fx.device;
        });
        QVERIFY(QTest::qWaitFor(
            [&] { return fx.Take([](const Inner_Msg_t &x) { return x.msgId == MSG_NTF_VOLUME; }, &m); }, 30000));
        QCOMPARE(int(LiveVolume::level(m)), 0);
        // The colour query is answered with the device id echoed back in the same parameter.
        fx.Post(MSG_REALPLAY_GET_COLOR, MSG_KIND_NOTIFY,
                [&](Inner_Msg_t &x) { x.param[MSG_PARAM_DEVICE] = fx.device; });
        QVERIFY(QTest::qWaitFor(
            [&] { return fx.Take([](const Inner_Msg_t &x) { return x.msgId == MSG_NTF_COLOR; }, &m); }, 30000));
        QCOMPARE(int(m.param[MSG_PARAM_DEVICE]), fx.device);
        CloseAndWait(fx.device, 0, KindLive, &window);
    }
};

QTEST_MAIN(TestLiveVideo)
#include "TestLiveVideo.moc"
