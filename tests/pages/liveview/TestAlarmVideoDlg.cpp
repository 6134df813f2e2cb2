// The alarm video dialog on its own: what it posts for each linked video, its labels, sound,
// stay times, window buttons and the "Stop Refresh" and "Stop Popup" boxes.
#include <QCheckBox>
#include <QLabel>
#include <QtTest>
#include <memory>
#include <thread>

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/PageDevices.h"
#include "pages/liveview/CAlarmVideoDlg.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CRealPlayHandle.h"
#include "widgets/WidgetSkin.h"

namespace {
// Starting value of the clock the dialog reads once SetClock installs TestClock; tests move it
// forward to make stay times run out without waiting.
int64_t s_now = 1700000000;
int64_t TestClock()
{
    return s_now;
}

// Builds a linkage policy for one channel of a device, shown in the given window of the dialog's
// grid for `stay` seconds (10 unless given); tests set Prepoint, Stream and the decoder fields
// themselves where they need them.
AlarmLinkPolicy Policy(int device, int channel, int window, int stay = 10)
{
    AlarmLinkPolicy p;
    p.DevID = uint32_t(device);
    p.Channel = int16_t(channel);
    p.window = int16_t(window);
    p.stayTime = stay;
    return p;
}

// Reads parameter `i` of a posted message as an int, so it can be compared with plain numbers and
// device ids.
int P(const Inner_Msg_t &m, int i)
{
    return int(m.param[i]);
}
} // namespace

// One dialog is built in initTestCase and shared by every test; init resets the alarm windows and
// the captured output before each test, so no test depends on another test's windows.
class TestAlarmVideoDlg : public QObject
{
    Q_OBJECT

    PageDevices m_devices;
    CAlarmVideoDlg *m_dlg = nullptr;
    // Every message the dialog posted, in order, captured by the poster installed in initTestCase
    // in place of a bus.
    QList<Inner_Msg_t> m_posted;
    QStringList m_sounds;
    // Each decoder link the dialog asked for, as {device, channel, decoder, decoder channel}.
    QList<QList<int>> m_decoderLinks;
    // Device ids returned by PageDevices::Add; a zero means the add failed, which initTestCase
    // checks.
    int m_named = 0, m_unnamed = 0, m_loggedOut = 0, m_p2p = 0;

    // The application context's record for alarm window `i`, which is where the dialog keeps each
    // window's source, mode, open time and stay time.
    CPlayWndInfo *Wnd(int i) { return CAppContext::GetInstance()->GetAlarmWnd(i); }
    // Message ids in posting order, so comparisons also check the order of close, open, PTZ and
    // login messages.
    QList<int> Ids() const
    {
        QList<int> ids;
        for (const Inner_Msg_t &m : m_posted)
            ids << m.msgId;
        return ids;
    }
    // WndCount 9 is what makes the grid switch from four to nine windows once an alarm is shown;
    // `sound` and `capture` are the linkage's sound and picture-capture switches.
    std::unique_ptr<CAlarmLinkEvent> Linkage(std::initializer_list<AlarmLinkPolicy> policies, int sound = 0,
                                             int capture = 0)
    {
        std::unique_ptr<CAlarmLinkEvent> e(new CAlarmLinkEvent(1));
        e->Open = 1;
        e->Sound = int16_t(sound);
        e->Capture = int16_t(capture);
        e->WndCount = 9;
        for (const AlarmLinkPolicy &p : policies)
            e->AddPolicy(p);
        return e;
    }

private slots:
    // The clock and the sound player are installed before the dialog is constructed, and the
    // devices are added first so the dialog can find their names and addresses.
    void initTestCase()
    {
        QVERIFY(WidgetSkin::Setup(1));
        QVERIFY(m_devices.Open());
        m_named = m_devices.Add("Gate", "127.0.0.1", 11);
        m_unnamed = m_devices.Add("", "192.0.2.7", 12);
        m_loggedOut = m_devices.Add("Yard", "127.0.0.2", 0);
        m_p2p = m_devices.Add("Cloud", "127.0.0.3", 13, 3);
        QVERIFY(m_named && m_unnamed && m_loggedOut && m_p2p);
        CAlarmVideoDlg::SetClock(&TestClock);
        CAlarmVideoDlg::SetSoundPlayer([this](const QString &file) { m_sounds << file; });
        CAppContext *context = CAppContext::GetInstance();
        // One sound file per alarm type, so a played sound shows which type chose it (type 3 plays
        // /sounds/3.wav).
        for (int i = 0; i < 13; ++i)
            context->m_strAlarmSound[i] = QStringLiteral("/sounds/%1.wav").arg(i);
        // With popups allowed, the Stop Popup box starts unchecked.
        context->m_bPopDialog = true;
        // The built-in administrator: every linked channel may be seen.
        context->m_mapChannelRights = UserRights::AdminChannelMap();
        m_dlg = new CAlarmVideoDlg;
        m_dlg->StopTimer(); // ticks come from the tests
        // Returning 0 reports every post as accepted.
        m_dlg->SetPoster([this](Inner_Msg_t *m) {
            m_posted << *m;
            return 0;
        });
        m_dlg->SetDecoderLink([this](int d, int c, int dec, int decCh) {
            m_decoderLinks << QList<int>{d, c, dec, decCh};
        });
    }
    // Singletons are released so their state does not outlive this test program's objects.
    void cleanupTestCase()
    {
        delete m_dlg;
        CAlarmVideoDlg::SetSoundPlayer(nullptr);
        CAlarmVideoDlg::SetClock(nullptr);
        CRealPlayHandle::ReleaseInstance();
        CDataCenter::ReleaseInstance();
    }
    // Stop Refresh is unchecked and the sound switch turned on because some tests change them and
    // the alarm handling reads both.
    void init()
    {
        for (int i = 0; i < CAlarmVideoDlg::WINDOWS; ++i)
            Wnd(i)->Reset();
        m_posted.clear();
        m_sounds.clear();
        m_decoderLinks.clear();
        m_dlg->StopRefreshBox()->setChecked(false);
        CAppContext::GetInstance()->m_bAlarmSound = true;
    }

    // The grid has 75 windows, shows 4 at first, and each window's widget and handle are
    // registered as alarm windows; the first and last are checked.
    void buildsItsGridAndRegistersItsWindows()
    {
        QVERIFY(!m_dlg->TimerActive());
        QCOMPARE(m_dlg->Grid()->WndCount(), 75);
        QCOMPARE(m_dlg->Grid()->ShowWndNo(), 4);
        for (int i : {0, 74})
            QCOMPARE(Wnd(i)->m_pWnd, static_cast<QWidget *>(m_dlg->Grid()->GetHWND(i)));
        QCOMPARE(Wnd(3)->m_hWnd, m_dlg->Grid()->GetWndHandle(3));
    }

    // Two policies post two opens in policy order; the first goes to window 0 with stay 30, and
    // window 5 gets the unnamed device's channel.
    void opensEachLinkedVideoInItsWindow()
    {
        auto e = Linkage({Policy(m_named, 2, 0, 30), Policy(m_unnamed, 1, 5)});
        QCOMPARE(m_dlg->ShowAlarmLinkVideo(7, m_named, 0, 1, e.get()), 0);
        QCOMPARE(Ids(), (QList<int>{MSG_REALPLAY_OPEN, MSG_REALPLAY_OPEN}));
        const Inner_Msg_t open = m_posted.first();
        QCOMPARE(open.kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(P(open, 0), 2);
        QCOMPARE(P(open, 1), 2); // the policy's stream
        QCOMPARE(P(open, 2), 2);
        QCOMPARE(P(open, 3), 12); // motion's picture code
        QCOMPARE(LiveOpen::window(open), reinterpret_cast<intptr_t>(Wnd(0)->m_pWnd));
        QCOMPARE(LiveOpen::windowHandle(open), Wnd(0)->m_hWnd);
        QCOMPARE(P(open, MSG_PARAM_DEVICE), m_named);
        QCOMPARE(P(open, 7), 0);
        QCOMPARE(P(open, 8), 0);
        QVERIFY(Wnd(0)->IsSource(m_named, 2));
        QCOMPARE(Wnd(0)->m_nMode, 1);
        QCOMPARE(Wnd(0)->m_nWndKind, 2);
        QCOMPARE(Wnd(0)->m_nShowSeconds, 30);
        QVERIFY(Wnd(5)->IsSource(m_unnamed, 1));
        QTRY_COMPARE(m_dlg->Grid()->ShowWndNo(), 9);
        // The label is the device name, or its address when the name is empty, then the alarm
        // channel counted from 1: channel 0 of "Gate" gives "Gate/1".
        QTRY_COMPARE(m_dlg->AlarmStrLabel()->text(), QStringLiteral("Gate/1"));
        QCOMPARE(m_dlg->AlarmTypeLabel()->text(), QStringLiteral("[Motion]"));
        QVERIFY(m_dlg->AlarmTimeLabel()->text().endsWith(' '));
    }

    // Types 6, 9 and 10 have no type text, so their title is just the address and a colon.
    void labelsAndTitleByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typeText");
        QTest::newRow("analysis") << 8 << "[Analyze]";
        QTest::newRow("human") << 12 << "[Human]";
        QTest::newRow("sound detection has no text") << 6 << "";
        QTest::newRow("9") << 9 << "";
        QTest::newRow("10") << 10 << "";
    }
    void labelsAndTitleByType()
    {
        QFETCH(int, type);
        QFETCH(QString, typeText);
        // Exactly one title signal per shown alarm; the labels and the grid title arrive through
        // the event loop, hence QTRY.
        QSignalSpy titles(m_dlg, &CAlarmVideoDlg::sig_setWndTitle);
        m_dlg->Grid()->SetTitle(1, QStringLiteral("before"));
        auto e = Linkage({Policy(m_unnamed, 0, 1)});
        QCOMPARE(m_dlg->ShowAlarmLinkVideo(1, m_unnamed, 0, type, e.get()), 0);
        QTRY_COMPARE(m_dlg->AlarmTypeLabel()->text(), typeText);
        QCOMPARE(m_dlg->AlarmStrLabel()->text(), QStringLiteral("192.0.2.7/1"));
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.first().at(1).toString(), QStringLiteral("192.0.2.7:") + typeText);
        // The grid's window shows it.
        QTRY_COMPARE(m_dlg->Grid()->Title(1), QStringLiteral("192.0.2.7:") + typeText);
    }

    // The main window's pump thread shows the alarms: the title still reaches the grid.
    void titleFromThePumpThreadReachesTheGrid()
    {
        m_dlg->Grid()->SetTitle(7, QString());
        auto e = Linkage({Policy(m_named, 0, 7)});
        int result = -1;
        // The call runs on another thread and is joined before the checks, so the title can only
        // reach the grid through the event loop that QTRY_COMPARE spins.
        std::thread pump([&] { result = m_dlg->ShowAlarmLinkVideo(1, m_named, 0, 1, e.get()); });
        pump.join();
        QCOMPARE(result, 0);
        QTRY_COMPARE(m_dlg->Grid()->Title(7), QStringLiteral("Gate:[Motion]"));
    }

    // A sound plays only when the linkage has sound switched on and the global alarm-sound switch
    // is on too.
    void soundOnlyWhenLinkedAndSwitchedOn_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QStringList>("played");
        QTest::newRow("linked, switch on") << 1 << true << QStringList{"/sounds/3.wav"};
        QTest::newRow("not linked") << 0 << true << QStringList{};
        QTest::newRow("switch off") << 1 << false << QStringList{};
    }
    void soundOnlyWhenLinkedAndSwitchedOn()
    {
        QFETCH(int, sound);
        QFETCH(bool, switchOn);
        QFETCH(QStringList, played);
        CAppContext::GetInstance()->m_bAlarmSound = switchOn;
        auto e = Linkage({Policy(m_named, 0, 0)}, sound);
        QCOMPARE(m_dlg->ShowAlarmLinkVideo(1, m_named, 0, 3, e.get()), 0);
        // Lets a sound that was queued to the GUI thread be played before the list is checked.
        QCoreApplication::processEvents();
        QCOMPARE(m_sounds, played);
    }

    // Capture 1 shows up as parameter 7 of the open, and analysis (type 8) uses picture code 11.
    void sameVideoAgainRestartsItsStayTime()
    {
        auto e = Linkage({Policy(m_named, 1, 2, 20)}, 0, 1);
        m_dlg->ShowAlarmLinkVideo(1, m_named, 1, 8, e.get());
        QCOMPARE(Ids(), QList<int>{MSG_REALPLAY_OPEN});
        QCOMPARE(P(m_posted.first(), 3), 11); // analysis: the starting code
        QCOMPARE(P(m_posted.first(), 7), 1);
        // Pretends the window has run for 15 of its 20 seconds; the same source again then posts
        // only a snapshot, restamps the open time to now and takes the updated stay of 40.
        Wnd(2)->m_nOpenTime = int(s_now - 15);
        m_posted.clear();
        e->UpdatePolicy(m_named, 1, Policy(m_named, 1, 2, 40));
        m_dlg->ShowAlarmLinkVideo(2, m_named, 1, 8, e.get());
        QCOMPARE(Ids(), QList<int>{MSG_REALPLAY_SNAPSHOT});
        QCOMPARE(P(m_posted.first(), 1), 0); // a snapshot of an open window starts from 0
        QCOMPARE(P(m_posted.first(), 2), 2);
        QCOMPARE(Wnd(2)->m_nOpenTime, int(s_now));
        QCOMPARE(Wnd(2)->m_nShowSeconds, 40);
    }

    // A different source for window 3 first closes the old one (a request naming the old device
    // and window 3), then opens the new one.
    void anotherSourceInTheWindowIsClosedFirst()
    {
        auto first = Linkage({Policy(m_named, 1, 3)});
        m_dlg->ShowAlarmLinkVideo(1, m_named, 1, 1, first.get());
        m_posted.clear();
        auto second = Linkage({Policy(m_unnamed, 2, 3)});
        m_dlg->ShowAlarmLinkVideo(2, m_unnamed, 2, 1, second.get());
        QCOMPARE(Ids(), (QList<int>{MSG_REALPLAY_CLOSE, MSG_REALPLAY_OPEN}));
        const Inner_Msg_t close = m_posted.first();
        QCOMPARE(close.kind, int(MSG_KIND_REQUEST));
        QCOMPARE(P(close, 0), 1);
        QCOMPARE(P(close, 1), 3);
        QCOMPARE(P(close, 3), 2);
        QCOMPARE(P(close, MSG_PARAM_DEVICE), m_named);
        QVERIFY(Wnd(3)->IsSource(m_unnamed, 2));
    }

    // Window 75 lies past the grid's 75 windows (0 to 74), so that policy opens nothing and posts
    // no preset, only the decoder link; window 0's open is followed by a PTZ request for channel 3
    // with preset 6.
    void presetsDecodersAndWindowsOutsideTheGrid()
    {
        AlarmLinkPolicy preset = Policy(m_named, 3, 0);
        preset.Prepoint = 6;
        AlarmLinkPolicy outside = Policy(m_named, 2, 75);
        outside.Prepoint = 4;
        outside.Decoder = uint32_t(m_unnamed);
        outside.DecoderChanner = 2;
        auto e = Linkage({preset, outside});
        QSignalSpy titles(m_dlg, &CAlarmVideoDlg::sig_setWndTitle);
        QCOMPARE(m_dlg->ShowAlarmLinkVideo(1, m_named, 3, 1, e.get()), 0);
        QCOMPARE(Ids(), (QList<int>{MSG_REALPLAY_OPEN, MSG_PTZ_FUNCTION}));
        const Inner_Msg_t ptz = m_posted.last();
        QCOMPARE(ptz.kind, int(MSG_KIND_REQUEST));
        QCOMPARE(P(ptz, 0), 3);
        QCOMPARE(P(ptz, 1), 11);
        QCOMPARE(P(ptz, 2), 6);
        QCOMPARE(titles.size(), 1);
        QCOMPARE(m_decoderLinks, (QList<QList<int>>{{m_named, 2, m_unnamed, 2}}));
    }

    // The fourth argument of Add marks a device whose open goes to stream 2 even when the policy
    // asks for stream 1.
    void cloudDevicesOpenTheSubStream()
    {
        AlarmLinkPolicy main = Policy(m_p2p, 0, 0);
        main.Stream = 1;
        auto e = Linkage({main});
        m_dlg->ShowAlarmLinkVideo(1, m_p2p, 0, 1, e.get());
        QCOMPARE(P(m_posted.first(), 1), 2);
    }

    // A device that is not logged in gets only a login request; its open is parked under the
    // login's key with window 4 and stay 25, and the window stays idle until then.
    void loggedOutDeviceParksItsOpenBehindALogin()
    {
        auto e = Linkage({Policy(m_loggedOut, 1, 4, 25)});
        m_dlg->ShowAlarmLinkVideo(1, m_named, 0, 1, e.get());
        QCOMPARE(Ids(), QList<int>{MSG_LOGIN_DEVICE});
        const Inner_Msg_t login = m_posted.first();
        QCOMPARE(P(login, MSG_PARAM_DEVICE), m_loggedOut);
        QCOMPARE(Wnd(4)->m_nMode, 0);
        Inner_Msg_t parked;
        QCOMPARE(CRealPlayHandle::GetInstance()->TakeParked(login.parkKey, &parked), 0);
        QCOMPARE(parked.msgId, int(MSG_REALPLAY_OPEN));
        QCOMPARE(P(parked, 2), 2);
        QCOMPARE(P(parked, 8), 4);
        QCOMPARE(P(parked, 9), 25);
    }

    // A null linkage, an unknown device and a checked Stop Refresh each return -1 without posting
    // or touching a window.
    void ignoredAlarmsChangeNothing()
    {
        auto e = Linkage({Policy(m_named, 0, 0)});
        QCOMPARE(m_dlg->ShowAlarmLinkVideo(1, m_named, 0, 1, nullptr), -1);
        QCOMPARE(m_dlg->ShowAlarmLinkVideo(1, 999, 0, 1, e.get()), -1);
        m_dlg->StopRefreshBox()->setChecked(true);
        QCOMPARE(m_dlg->ShowAlarmLinkVideo(1, m_named, 0, 1, e.get()), -1);
        QVERIFY(m_posted.isEmpty());
        QCOMPARE(Wnd(0)->m_nMode, 0);
    }

    // Window 1 has stay 0. After a tick at +100 s nothing closes because no open result stamped a
    // start; stamped 10 s ago with stay 10, window 0 closes only one second later, when 11 s have
    // passed, and window 1 closes at that same tick.
    void windowsCloseWhenTheirStayTimeIsOver()
    {
        auto e = Linkage({Policy(m_named, 0, 0, 10), Policy(m_named, 1, 1, 0)});
        m_dlg->ShowAlarmLinkVideo(1, m_named, 0, 1, e.get());
        // Not started yet: the open result stamps the start.
        s_now += 100;
        m_dlg->slot_timerOut();
        QCOMPARE(Wnd(0)->m_nMode, 1);
        Wnd(0)->m_nOpenTime = int(s_now - 10);
        Wnd(1)->m_nOpenTime = int(s_now);
        m_posted.clear();
        m_dlg->StopRefreshBox()->setChecked(true); // running windows still expire
        m_dlg->slot_timerOut();
        QVERIFY(m_posted.isEmpty());
        s_now += 1;
        m_dlg->slot_timerOut();
        QCOMPARE(Ids(), (QList<int>{MSG_REALPLAY_CLOSE, MSG_REALPLAY_CLOSE}));
        QCOMPARE(Wnd(0)->m_nMode, 0);
        QCOMPARE(Wnd(1)->m_nMode, 0);
    }

    // Record, Snapshot, Sound and Close buttons post nothing; only Btn_Stop posts the close and
    // frees the window.
    void onlyTheCloseButtonClosesAWindow()
    {
        auto e = Linkage({Policy(m_named, 0, 6)});
        m_dlg->ShowAlarmLinkVideo(1, m_named, 0, 1, e.get());
        m_posted.clear();
        for (Btn_type_EX other : {Btn_Record, Btn_Snapshot, Btn_Sound, Btn_Close})
            emit m_dlg->Grid()->sig_OnWndBtnClick(6, other);
        QVERIFY(m_posted.isEmpty());
        emit m_dlg->Grid()->sig_OnWndBtnClick(6, Btn_Stop);
        QCOMPARE(Ids(), QList<int>{MSG_REALPLAY_CLOSE});
        QCOMPARE(Wnd(6)->m_nMode, 0);
    }

    // The box and the flag the alarm handling reads never disagree: a click sets the flag, an alarm
    // leaves it alone, and the box shows the flag.
    void stopPopupBoxIsTheFlag()
    {
        CAppContext *context = CAppContext::GetInstance();
        // The box is checked exactly when popups are off, the inverse of m_bPopDialog.
        QCOMPARE(m_dlg->StopPopupBox()->isChecked(), !context->m_bPopDialog.load());
        m_dlg->StopPopupBox()->click();
        QVERIFY(m_dlg->StopPopupBox()->isChecked());
        QVERIFY(!context->m_bPopDialog);
        auto e = Linkage({Policy(m_named, 0, 0)});
        m_dlg->ShowAlarmLinkVideo(1, m_named, 0, 1, e.get());
        QCoreApplication::processEvents();
        QVERIFY(m_dlg->StopPopupBox()->isChecked());
        QVERIFY(!context->m_bPopDialog);
        m_dlg->StopPopupBox()->click();
        QVERIFY(context->m_bPopDialog);
        // Set elsewhere (the settings): the box follows at the next alarm.
        context->m_bPopDialog = false;
        m_dlg->ShowAlarmLinkVideo(2, m_named, 0, 1, e.get());
        QTRY_VERIFY(m_dlg->StopPopupBox()->isChecked());
        // Popups are allowed again so the tests that follow start as initTestCase left them.
        context->m_bPopDialog = true;
    }

    // Titles with type 1 are applied and those with type 0 ignored; messages with type 0 are
    // ignored too.
    void messagesAndTitlesOfAlarmWindowsOnly()
    {
        m_dlg->slot_SetWindTitle(2, 1, QStringLiteral("alarm"));
        m_dlg->slot_SetWindTitle(2, 0, QStringLiteral("live"));
        m_dlg->slot_SetMessage(2, 0, QStringLiteral("live message"));
        QCOMPARE(m_dlg->Grid()->Title(2), QStringLiteral("alarm"));
        QVERIFY(m_dlg->Grid()->Message(2).isEmpty());
    }
};

// QTEST_MAIN creates the application object the widgets need; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestAlarmVideoDlg)
#include "TestAlarmVideoDlg.moc"
