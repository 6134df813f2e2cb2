// An alarm of a simulated camera through the whole program: the login module reports it, the
// linkage thread finds its linkage, the main window's pump brings up the alarm video dialog with
// live video of the linked channels (one of them after its device's login) and the alarm's sound,
// the event page lists it and the pop-up counts it; the videos stop when their stay time is over.
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include "AlarmFixture.h"
#include "app/CInitLanguage.h"
#include "mainwindow/CGuiCenter.h"
#include "msg/AlarmMsgFields.h"
#include "pages/events/CAlarmEventDialog.h"
#include "widgets/CPortTable.h"

namespace {
std::atomic<int64_t> s_now{0};
std::atomic<int> s_alarmTrips{0};
std::atomic<int> s_logTrips{0};
int64_t TestClock()
{
    return s_now.load();
}
} // namespace

class TestAlarmRoad : public QObject
{
    Q_OBJECT
    AlarmFixture fx;

private slots:
    void initTestCase()
    {
        PrepareProgram();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(fx.StartSimulator());
        QVERIFY(PrepareDataDir(1, "[System]\nLanguage=English\n"));
        CInitLanguage *language = CInitLanguage::GetInstance();
        language->refreshLists(QCoreApplication::applicationDirPath());
        QVERIFY(language->init(WindowDataDir() + QStringLiteral("/Config.ini")));
        LogIn(QStringLiteral("operator"));
    }
    void cleanupTestCase()
    {
        fx.Release();
        fx.StopSimulator();
    }

    void linkedAlarmShowsLiveVideoAndPlaysItsSound()
    {
        FatherTabWidget window;
        QVERIFY(fx.Prepare());
        // The window's own event page, made at its start.
        auto *page = qobject_cast<CEventWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENT));
        QVERIFY(page);
        CAlarmVideoDlg *dialog = HandlerOf<CAlarmVideoDlg>(window);
        QVERIFY(dialog && !dialog->isVisible());
        fx.LogInCamera();
        QTRY_VERIFY_WITH_TIMEOUT(fx.CameraLoggedIn(), 30000);

        // Each alarm comes through the GUI inbox once: its log row is written where its linkage is
        // decided, not handed back through the inbox.
        s_alarmTrips = 0;
        s_logTrips = 0;
        CAppContext::GetInstance()->GuiInbox().SetPushWatch([](const Inner_Msg_t &msg) {
            if (msg.msgId == MSG_NTF_DEVICE_ALARM)
                ++s_alarmTrips;
            else if (msg.msgId == MSG_NTF_LOG_RECORD && int(LogRecordNotify::logType(msg)) == AlarmFixture::MotionType)
                ++s_logTrips;
        });
        QVERIFY(fx.RaiseMotion(1));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(AlarmFixture::Frames(dialog, 0) > 0, 30000);
        // The yard's channel waited for its device's login.
        QTRY_VERIFY_WITH_TIMEOUT(AlarmFixture::Frames(dialog, 1) > 0, 30000);
        // The grid leaves both windows to the pictures.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Grid()->RefreshEnabled(0) && !dialog->Grid()->RefreshEnabled(1), 30000);
        QVERIFY(!dialog->StopPopupBox()->isChecked());
        CPlayWndInfo *yardWnd = CAppContext::GetInstance()->GetAlarmWnd(1);
        QVERIFY(yardWnd->IsSource(fx.yard, 1));
        QCOMPARE(dialog->AlarmStrLabel()->text(), QStringLiteral("Gate camera/1"));
        QCOMPARE(dialog->AlarmTypeLabel()->text(), QStringLiteral("[Motion]"));
        QCOMPARE(fx.Sounds(), QStringList{QStringLiteral(KORVEL_TREE "/sound/en/motion detect.wav")});

        QTRY_COMPARE_WITH_TIMEOUT(page->Table()->rowCount(), 1, 30000);
        QCOMPARE(page->Table()->item(0, 2)->text(), QStringLiteral("Motion"));
        QCOMPARE(page->Table()->item(0, 3)->text(), QStringLiteral("Gate camera"));
        QCOMPARE(AlarmPopup()->CountLabel()->text(), QStringLiteral("1"));
        CAppContext::GetInstance()->GuiInbox().SetPushWatch(nullptr);
        QVERIFY(s_alarmTrips.load() >= 1);
        QCOMPARE(s_logTrips.load(), 0);

        // Stay times over: both windows close.
        s_now = QDateTime::currentSecsSinceEpoch() + 61;
        CAlarmVideoDlg::SetClock(&TestClock);
        QTRY_COMPARE_WITH_TIMEOUT(CAppContext::GetInstance()->GetAlarmWnd(0)->m_nMode, 0, 30000);
        QCOMPARE(yardWnd->m_nMode, 0);
        CAlarmVideoDlg::SetClock(nullptr);
        QCOMPARE(fx.Sounds().size(), 1);
        window.on_closeBtn_clicked(false, false);
    }
};

QTEST_MAIN(TestAlarmRoad)
#include "TestAlarmRoad.moc"
