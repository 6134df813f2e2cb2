// The playback controller: its requests, the replies it handles, speed and sound rules, the time bar,
// and a file playback through the playback module and the device simulator.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "PlaybackFixture.h"
#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "msg/PlaybackMsgFields.h"
#include "video/CPlaybackHandle.h"
#include "video/CPlaybackHost.h"
#include "video/RecordingBus.h"

namespace {
// The main window and the playback page as the controller sees them: posts to the bus are kept and,
// when routed, go to the router; every forwarder call is kept as a line of text.
class TestHost : public CPlaybackHost, public KeptBusPosts
{
public:
    // Set in initTestCase; route decides whether posts are only kept or also reach the fixture's
    // router, and calls records each forwarder call as text.
    PlaybackFixture *fx = nullptr;
    bool route = false;
    QStringList calls;

    TestHost()
    {
        // The router's answers stay with the fixture.
        m_logic.router.onPost = [this](const Inner_Msg_t &msg) {
            posted << msg;
            if (route)
                fx->router->PostGuiMessage(&msg);
        };
    }
    void EnableRefresWnd(int wnd, bool enable, int type) override
    {
        calls << QStringLiteral("refresh %1 %2 %3").arg(wnd).arg(enable).arg(type);
    }
    void FlushDownLoadStatus(int sessionId, int status, const QString &text) override
    {
        calls << QStringLiteral("download %1 %2 %3").arg(sessionId).arg(status).arg(text);
    }
    void ResetWndBtnStatus(int wnd) override
    {
        calls << QStringLiteral("buttons %1").arg(wnd);
        // Counts button resets made outside WithWindowLock; localFilesPlayInTurn expects none.
        unlockedResets += locked == 0;
    }
    // The page's window lock, counted: the controller's own record changes happen inside it.
    int locked = 0;
    int unlockedResets = 0;
    void WithWindowLock(const std::function<void()> &work) override
    {
        // locked is above zero only while work runs, so forwarder calls made inside the lock can
        // tell.
        ++locked;
        work();
        --locked;
    }
    void showTipMessage(const QString &text, bool, int) override { calls << QStringLiteral("tip %1").arg(text); }

    // Hands the module's reply to a posted request to the controller, as the main window's pump does.
    bool Answer(int seq)
    {
        Inner_Msg_t reply;
        auto match = [&](const Inner_Msg_t &m) { return m.kind == MSG_KIND_REPLY && m.seq == seq; };
        Inner_Msg_t request;
        // Returns false if no reply with this seq arrives within 30 s, or if the bus no longer
        // holds the matching request; otherwise both go to OnLogicReply, as the main window's pump
        // would.
        if (!QTest::qWaitFor([&] { return fx->Take(match, &reply); }, 30000)
            || m_logic.bus.TakePendingRequest(seq, &request) != 0)
            return false;
        CPlaybackHandle::GetInstance()->OnLogicReply(&request, &reply);
        return true;
    }
    Inner_Msg_t Last(int msgId) const
    {
        // Scans backwards so the latest post with that id wins; a default message comes back when
        // there is none.
        for (int i = posted.size() - 1; i >= 0; --i)
            if (posted[i].msgId == msgId)
                return posted[i];
        return Inner_Msg_t();
    }
};
}

class TestPlaybackHandle : public QObject
{
    Q_OBJECT

    PlaybackFixture fx;
    TestHost host;
    LiveTestWindow windows[2];

    static CPlaybackHandle *Handle() { return CPlaybackHandle::GetInstance(); }
    static CPlayWndInfo *Wnd(int i) { return CAppContext::GetInstance()->GetPlaybackWnd(i); }

    // Resets the window record, then makes it a device playback on session 77 at the given speed;
    // play state 1 is the default, and speedRefusals passes 2 to have both speed steps refused.
    void DevicePlaying(int window, int speed, int playState = 1)
    {
        CPlayWndInfo *wnd = Wnd(window);
        wnd->Reset();
        wnd->m_nMode = CPlaybackHandle::StatusDevice;
        wnd->m_nPlaybackId = 77;
        wnd->m_nPlaybackMode = 0;
        wnd->m_nSpeed = speed;
        wnd->m_nPlayState = playState;
    }

    static VG_Record_File_Info Entry(const char *name, int type, const QDateTime &start, const QDateTime &end)
    {
        VG_Record_File_Info e;
        // Zeroed first so every unset field is 0; qstrncpy truncates the name to fit and
        // terminates it, and times are stored as 32-bit epoch seconds.
        std::memset(&e, 0, sizeof e);
        qstrncpy(e.szFileName, name, sizeof e.szFileName);
        e.bRecordType = uint8_t(type);
        e.tStart = int32_t(start.toSecsSinceEpoch());
        e.tEnd = int32_t(end.toSecsSinceEpoch());
        return e;
    }

private slots:
    void initTestCase()
    {
        // Each test needs the simulator-backed fixture, the controller wired to this host and its
        // bus, and both live windows registered for indices 0 and 1; cleanupTestCase undoes this
        // in reverse.
        QVERIFY(fx.SetupPlayback());
        host.fx = &fx;
        Handle()->SetHost(&host);
        Handle()->SetBus(host.Bus());
        for (int i = 0; i < 2; ++i)
            CAppContext::GetInstance()->SetPlaybackWndWidget(&windows[i], windows[i].Handle(), i);
    }
    void cleanupTestCase()
    {
        for (int i = 0; i < 2; ++i)
            CAppContext::GetInstance()->SetPlaybackWndWidget(nullptr, 0, i);
        CPlaybackHandle::ReleaseInstance();
        fx.Teardown();
    }
    void init()
    {
        // Cleared before each test so Last and calls see only this test's traffic.
        host.posted.clear();
        host.calls.clear();
        host.route = false;
        fx.Clear();
    }
    void cleanup()
    {
        // Resets every one of CPlaybackHandle::Windows records so no mode, session or speed
        // carries into the next test.
        for (int i = 0; i < CPlaybackHandle::Windows; ++i)
            Wnd(i)->Reset();
    }

    void speedSteps_data()
    {
        QTest::addColumn<bool>("faster");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("level");
        // Faster doubles and slower halves the speed. The rows expect direction 1 with level
        // log2(new/1024) at or above 1024, and direction 0 with level log2(1024/new) below it. For
        // example, 4096 goes to 8192 with level 3, and 1024 goes to 512 with direction 0 and level
        // 1.
        QTest::newRow("faster from 1024") << true << 1024 << 1 << 1;
        QTest::newRow("faster from 4096") << true << 4096 << 1 << 3;
        QTest::newRow("slower from 2048") << false << 2048 << 1 << 0;
        QTest::newRow("slower from 1024") << false << 1024 << 0 << 1;
        QTest::newRow("slower from 256") << false << 256 << 0 << 3;
    }
    void speedSteps()
    {
        QFETCH(bool, faster);
        QFETCH(int, speed);
        QFETCH(int, direction);
        QFETCH(int, level);
        DevicePlaying(0, speed);
        QVERIFY(faster ? Handle()->Faster(0) : Handle()->Slower(0));
        const Inner_Msg_t msg = host.Last(MSG_PB_SPEED);
        QCOMPARE(int(PbSpeed::session(msg)), 77);
        QCOMPARE(int(PbSpeed::direction(msg)), direction);
        QCOMPARE(int(PbSpeed::level(msg)), level);
        QCOMPARE(Wnd(0)->m_nSpeed, faster ? speed * 2 : speed / 2);
    }

    void speedRefusals()
    {
        // 8192 cannot go faster and 128 cannot go slower; play state 2 refuses both directions,
        // none of these refusals posts anything, and an idle window refuses too.
        DevicePlaying(0, 8192);
        QVERIFY(!Handle()->Faster(0));
        DevicePlaying(0, 128);
        QVERIFY(!Handle()->Slower(0));
        DevicePlaying(0, 1024, 2);
        QVERIFY(!Handle()->Faster(0));
        QVERIFY(!Handle()->Slower(0));
        QVERIFY(host.posted.isEmpty());
        Wnd(0)->Reset();
        QVERIFY(!Handle()->Faster(0));
    }

    // A device reached by connection method 3 without the login flag plays by record file.
    void fileByRecordFileOrTimeSpan_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("loginFlag");
        QTest::addColumn<int>("byTimeSpan");
        QTest::newRow("method 3, no flag") << 3 << 0 << 0;
        QTest::newRow("method 3, flag") << 3 << 1 << 1;
        QTest::newRow("method 0") << 0 << 0 << 1;
    }
    void fileByRecordFileOrTimeSpan()
    {
        QFETCH(int, method);
        QFETCH(int, loginFlag);
        QFETCH(int, byTimeSpan);
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(fx.fakeDevice);
        d->bIp = method;
        d->LoginInfo32 = uint8_t(loginFlag);
        // FindDevice hands back a referenced record, released once the method and login flag are
        // written.
        d->Release();
        Series_Play_Info_t info;
        info.lDevID = fx.fakeDevice;
        info.nWndNo = 1;
        // Two zeroed entries, the first with size 1234 and times 100 to 200; StartFilePlayback
        // sets lPlayID, posts the start and copies the size and end time into window 1's record.
        info.vecFiles.resize(2);
        std::memset(info.vecFiles.data(), 0, 2 * sizeof(VG_Record_File_Info));
        info.vecFiles[0].dwFileSize = 1234;
        info.vecFiles[0].tStart = 100;
        info.vecFiles[0].tEnd = 200;
        QVERIFY(Handle()->StartFilePlayback(&info));
        const Inner_Msg_t start = host.Last(MSG_PB_START);
        QCOMPARE(int(PbStart::session(start)), info.lPlayID);
        QCOMPARE(int(PbStart::byTimeSpan(start)), byTimeSpan);
        QCOMPARE(Wnd(1)->m_nPlaybackId, info.lPlayID);
        QCOMPARE(Wnd(1)->m_nFileSize, 1234);
        QCOMPARE(Wnd(1)->m_nEndTime, 200);
        // The next file of the list looks at the connection method alone.
        QVERIFY(Handle()->StopFilePlayback(info.lPlayID, false));
        QCOMPARE(int(PbStop::window(host.Last(MSG_PB_STOP))), 1);
        QCOMPARE(int(PbStart::byTimeSpan(host.Last(MSG_PB_START))), method == 3 ? 0 : 1);
        QVERIFY(Handle()->StopFilePlayback(info.lPlayID, true));
        QCOMPARE(Wnd(1)->m_nMode, 0);
        CPlaybackStore::GetInstance()->RemoveFilePlayback(info.lPlayID);
    }

    void recordTagsAndColours_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("colour");
        // A tag anywhere in the name picks the colour ([M] red, [H] the yellow row) whatever the
        // type; [X] or no tag falls back to a colour by type, with 6 and 255 both grey.
        QTest::newRow("M tag") << QByteArray("ch01_[M]_0800.h264") << 0 << uint(qRgb(255, 0, 0));
        QTest::newRow("H tag") << QByteArray("[H]x") << 4 << uint(qRgb(255, 241, 0));
        QTest::newRow("X tag falls back") << QByteArray("a[X]b") << 1 << uint(qRgb(0, 0, 255));
        QTest::newRow("no tag falls back") << QByteArray("plain.h264") << 5 << uint(qRgb(145, 65, 255));
        QTest::newRow("other kind 255") << QByteArray("plain.h264") << 255 << uint(qRgb(160, 160, 160));
        QTest::newRow("kind 6") << QByteArray("plain.h264") << 6 << uint(qRgb(160, 160, 160));
    }
    void recordTagsAndColours()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, type);
        QFETCH(uint, colour);
        const QDateTime day(QDate(2026, 5, 4), QTime(8, 0, 0));
        // One pixel per second of the day, filled with a sentinel: an 08:00 entry lasting 10 s
        // paints pixels 28800 to 28809, and 28799 and 28810 keep the sentinel.
        std::vector<uint32_t> bar(CPlaybackHandle::TimeBarPixels, 0x80808080u);
        CPlaybackHandle::FillTimeline(bar.data(), int(bar.size()),
                                      {Entry(name.constData(), type, day, day.addSecs(10))});
        QCOMPARE(bar[8 * 3600 - 1], 0x80808080u);
        QCOMPARE(uint(bar[8 * 3600]), colour);
        QCOMPARE(uint(bar[8 * 3600 + 9]), colour);
        QCOMPARE(bar[8 * 3600 + 10], 0x80808080u);
    }

    // A recording from 23:30 into the next day paints up to, not including, the last pixel.
    void timeBarAcrossMidnight()
    {
        const QDateTime start(QDate(2026, 5, 4), QTime(23, 30, 0));
        std::vector<uint32_t> bar(CPlaybackHandle::TimeBarPixels, 0x80808080u);
        // 23:30 is pixel 84600; the recording runs past midnight, so painting stops at 86398 and
        // pixel 86399 keeps the sentinel.
        CPlaybackHandle::FillTimeline(bar.data(), int(bar.size()), {Entry("[A]", 0, start, start.addSecs(3600))});
        QCOMPARE(uint(bar[84599]), 0x80808080u);
        QCOMPARE(uint(bar[84600]), uint(qRgb(0, 0, 255)));
        QCOMPARE(uint(bar[86398]), uint(qRgb(0, 0, 255)));
        QCOMPARE(bar[86399], 0x80808080u);
    }

    void soundRefusedWhileTalking()
    {
        DevicePlaying(0, 1024);
        // While the talk device is the fixture's device, SetSound refuses and m_bSound stays off;
        // the talk device is cleared afterwards so later tests are unaffected.
        CAppContext::GetInstance()->m_nTalkDevice = fx.device;
        QVERIFY(!Handle()->SetSound(0, true));
        QVERIFY(!Wnd(0)->m_bSound);
        CAppContext::GetInstance()->m_nTalkDevice = 0;
    }

    // A refused download says why and leaves the file at its path alone; one that failed otherwise is
    // waiting again and its partial file goes.
    void downloadStartReplies_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fileKept");
        // Result -10 gives status 4 and keeps the file; -1 gives status 0 and deletes it; 0 gives
        // status 1, and only then does the store keep the session.
        QTest::newRow("busy") << -10 << 4 << true;
        QTest::newRow("failed") << -1 << 0 << false;
        QTest::newRow("started") << 0 << 1 << true;
    }
    void downloadStartReplies()
    {
        QFETCH(int, result);
        QFETCH(int, status);
        QFETCH(bool, fileKept);
        QTemporaryDir dir;
        const QString path = dir.filePath("09_partial.h264");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Series_Play_Info_t info;
        info.lDevID = fx.device;
        QVERIFY(Handle()->StartFileDownload(&info, path));
        const Inner_Msg_t request = host.Last(MSG_PB_START);
        QCOMPARE(int(PbStart::mode(request)), 2);
        // The reply is a copy of the posted request turned into a reply with the row's result,
        // handed straight to OnLogicReply without going through the bus.
        Inner_Msg_t reply = request;
        reply.kind = MSG_KIND_REPLY;
        reply.result = result;
        Handle()->OnLogicReply(&request, &reply);
        QCOMPARE(host.calls.size(), 1);
        QVERIFY(host.calls.first().startsWith(QStringLiteral("download %1 %2").arg(info.lPlayID).arg(status)));
        QCOMPARE(QFile::exists(path), fileKept);
        QCOMPARE(CPlaybackStore::GetInstance()->GetFilePlayback(info.lPlayID, nullptr), result == 0);
        CPlaybackStore::GetInstance()->RemoveFilePlayback(info.lPlayID);
        // A path that does not fit the request is refused rather than cut.
        QVERIFY(!Handle()->StartFileDownload(&info, QString(300, QLatin1Char('x'))));
    }

    // Local files play in the window one after the other; the end of the last one closes it.
    void localFilesPlayInTurn()
    {
        QTemporaryDir dir;
        const int queryId = 5001;
        QCOMPARE(fx.Search(queryId, fx.device, 1, 0), 0);
        RecordResultCopy found;
        QCOMPARE(CPlaybackStore::GetInstance()->GetRecordResult(queryId, &found), 0);
        QVERIFY(found.total > 0);
        // A recording of the simulator, downloaded as the download page would.
        const QByteArray path = QFile::encodeName(dir.filePath("09_local.h264"));
        // Downloads the last found recording to a local file, waiting for the fixture's playback
        // notify before stopping the download.
        const int download = fx.StoreFile(6000, found, found.total - 1);
        QCOMPARE(fx.ReplyResult(fx.Request(MSG_PB_START, download, 2, 0, 0, 0, path)), 0);
        QVERIFY(fx.TakePlayback(download, [](const Inner_Msg_t &m) { return PlaybackNotify::value(m) == 10000; }));
        QCOMPARE(fx.ReplyResult(fx.Request(MSG_PB_STOP, download, 2, 0)), 0);
        Series_Play_Info_t info;
        info.nWndNo = 1;
        info.vecFiles.resize(2);
        std::memset(info.vecFiles.data(), 0, 2 * sizeof(VG_Record_File_Info));
        // Both entries name the same downloaded file, so the window plays it twice in turn.
        qstrncpy(info.vecFiles[0].szFileName, path.constData(), sizeof info.vecFiles[0].szFileName);
        qstrncpy(info.vecFiles[1].szFileName, path.constData(), sizeof info.vecFiles[1].szFileName);
        QVERIFY(Handle()->StartLocalPlayback(info, true));
        QCOMPARE(Wnd(1)->m_nMode, int(CPlaybackHandle::StatusLocal));
        const int session = Wnd(1)->m_nPlaybackId;
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&windows[1]) > 0, 30000);
        // The first file's end starts the second, whose end leaves the window idle.
        QTRY_VERIFY_WITH_TIMEOUT(host.calls.contains(QStringLiteral("buttons 1")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(Wnd(1)->m_nMode, 0, 30000);
        // Button resets happen once per file end, two in all, each inside the window lock.
        QCOMPARE(host.calls.count(QStringLiteral("buttons 1")), 2);
        // The next file was started under the page's window lock: the pump thread may be reading.
        QCOMPARE(host.unlockedResets, 0);
        Series_Play_Info_t stored;
        QVERIFY(CPlaybackStore::GetInstance()->GetFilePlayback(session, &stored));
        // 2 is one past both entries, recorded when the last file ended.
        QCOMPARE(stored.nFileIndex, 2);
        CPlaybackStore::GetInstance()->RemoveFilePlayback(session);
        // A file that is not there does not start.
        qstrncpy(info.vecFiles[0].szFileName, "/nonexistent/09_x.h264", sizeof info.vecFiles[0].szFileName);
        QVERIFY(!Handle()->StartLocalPlayback(info, false));
        QCOMPARE(Wnd(1)->m_nMode, 0);
    }

    // Through the module and the simulator: the window plays, the volume steps, the stop reply
    // clears the record.
    void filePlaybackThroughTheModule()
    {
        // With routing on, posts reach the module and simulator, and Answer hands their replies to
        // the controller; the start reply calls the refresh forwarder with window 0, false and 2.
        host.route = true;
        const int queryId = 5000;
        QCOMPARE(fx.Search(queryId, fx.device, 0, 0), 0);
        RecordResultCopy found;
        QCOMPARE(CPlaybackStore::GetInstance()->GetRecordResult(queryId, &found), 0);
        QVERIFY(found.total > 0);
        Series_Play_Info_t info;
        info.lDevID = fx.device;
        info.nChannel = 0;
        info.nWndNo = 0;
        info.pWnd = &windows[0];
        info.hWnd = windows[0].Handle();
        info.vecFiles = found.files;
        info.nFileIndex = found.total - 1;
        QVERIFY(Handle()->StartFilePlayback(&info));
        QVERIFY(host.Answer(host.Last(MSG_PB_START).seq));
        QVERIFY(host.calls.contains(QStringLiteral("refresh 0 0 2")));
        QTRY_VERIFY_WITH_TIMEOUT(LiveFixture::Frames(&windows[0]) > 0, 30000);
        QVERIFY(Handle()->SetVolume(0, 5));
        QCOMPARE(Handle()->GetVolume(0), 5);
        QVERIFY(Handle()->SetVolume(0, 10));
        QCOMPARE(Handle()->GetVolume(0), 10);
        // Volumes 5 and 10 read back as set, but 0 reads back as 1.
        QVERIFY(Handle()->SetVolume(0, 0));
        QCOMPARE(Handle()->GetVolume(0), 1);
        // The first Pause sets play state 2, and a second Pause also succeeds.
        QVERIFY(Handle()->Pause(0));
        QCOMPARE(Wnd(0)->m_nPlayState, 2);
        QVERIFY(Handle()->Pause(0));
        // CloseWindow clears the mode before any stop reply; answering that reply then resets
        // window 0's buttons and removes the session from the store.
        Handle()->CloseWindow(0);
        QCOMPARE(Wnd(0)->m_nMode, 0);
        QVERIFY(host.Answer(host.Last(MSG_PB_STOP).seq));
        QVERIFY(host.calls.contains(QStringLiteral("buttons 0")));
        QVERIFY(!CPlaybackStore::GetInstance()->GetFilePlayback(info.lPlayID, nullptr));
    }
};

QTEST_MAIN(TestPlaybackHandle)
#include "TestPlaybackHandle.moc"
