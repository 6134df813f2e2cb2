// A linkage set on the Event CFG page of the running program and saved to "alarmlink.xml" acts on
// a simulated camera's motion only inside its armed period: outside it the alarm is listed and
// nothing else happens; once the page arms the whole week, the same alarm brings up the pop-up with
// the linked live video and the alarm's sound.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

#include "AlarmFixture.h"
#include "app/CInitLanguage.h"
#include "engine/CLoginDeviceMdl.h"
#include "mainwindow/CGuiCenter.h"
#include "model/CAlarmLinkConfig.h"
#include "pages/events/CDefTimeSet.h"
#include "pages/events/CDefenceTimeWidget.h"
#include "pages/events/CEventCfg.h"
#include "widgets/CDeviceTreeWidget.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"
#include "widgets/CLoginDeviceTree.h"
#include "widgets/CPortTable.h"
#include "widgets/LoginTreeItem.h"

#include <QTreeWidgetItemIterator>
#include <atomic>

namespace {
// The alarms' clock: 10:00 local time today, moved on by the test.
std::atomic<uint32_t> s_now{0};
uint32_t TestClock()
{
    return s_now.load();
}

// The alarm videos' clock, moved past their stay time at the end.
std::atomic<int64_t> s_videoNow{0};
int64_t VideoClock()
{
    return s_videoNow.load();
}

// The operator opens the copy dialog of Sunday, types one section, copies it to every day, OK.
void ArmEveryDay(CEventCfg *page, const QTime &begin, const QTime &end)
{
    CDialogSeam::answerWith([begin, end](QDialog *d) {
        auto *dialog = qobject_cast<CDefTimeSet *>(d);
        for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i) {
            dialog->BeginEdit(i)->setTime(i == 0 ? begin : QTime(0, 0));
            dialog->EndEdit(i)->setTime(i == 0 ? end : QTime(0, 0));
        }
        dialog->CopyAllBox()->click();
        dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk"))->click();
        return dialog->result();
    });
    page->Schedule()->DayButton(0)->click();
}
} // namespace

class TestEventCfgAlarmRoad : public QObject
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
        // The operator holds the menu rights of the pages this test opens, which the window checks.
        CAppContext::GetInstance()->m_nMenuRights = UserRights::kAllMenuRights;
        CHintDialog::Times times;
        times.slideMs = times.fadeMs = 0;
        CHintDialog::SetTimes(times);
    }
    void cleanupTestCase()
    {
        CLoginDeviceMdl::SetAlarmClock(nullptr);
        fx.Release();
        fx.StopSimulator();
    }

    void linkActsOnlyInsideItsArmedPeriod()
    {
        FatherTabWidget window;
        QVERIFY(fx.Prepare());
        CAppContext::GetInstance()->m_bAcceptAll = true; // listed even when the linkage does not act
        auto *events = qobject_cast<CEventWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENT));
        QVERIFY(events);
        CAlarmVideoDlg *dialog = HandlerOf<CAlarmVideoDlg>(window);
        window.slot_TabOpen(TAB_EVENTCFG);
        auto *page = qobject_cast<CEventCfg *>(CGuiCenter::GetInstance()->PeekPage(TAB_EVENTCFG));
        QVERIFY(page);
        fx.LogInCamera();
        QTRY_VERIFY_WITH_TIMEOUT(fx.CameraLoggedIn(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(LoginTreeItem(page->SourceTree(), CLoginDeviceTree::KIND_CHANNEL, fx.camera, 0),
                                 30000);

        // Motion of the camera's first channel, armed only far from now on every day.
        page->SourceTree()->Tree()->setCurrentItem(
            LoginTreeItem(page->SourceTree(), CLoginDeviceTree::KIND_CHANNEL, fx.camera, 0));
        QCOMPARE(page->AlarmTypeList()->currentItem()->data(Qt::UserRole).toInt(), int(AlarmFixture::MotionType));
        QVERIFY(page->OpenButton()->isChecked());
        s_now = uint32_t(QDateTime(QDate::currentDate(), QTime(10, 0)).toSecsSinceEpoch());
        CLoginDeviceMdl::SetAlarmClock(&TestClock);
        const int away = 18;
        CDialogSeam::Scope seam;
        ArmEveryDay(page, QTime(away, 0), QTime(away + 2, 0));
        page->SaveButton()->click();
        {
            CAlarmLinkConfig file;
            QCOMPARE(file.Load(CDataCenter::GetInstance()->AlarmLinkFilePath().toUtf8().constData()), 0);
            QVERIFY(file.FindDevice(fx.camera, 0, 0));
            const CAlarmLinkEvent *stored = file.FindDevice(fx.camera, 0, 0)->FindEvent(AlarmFixture::MotionType);
            QVERIFY(stored);
            QCOMPARE(stored->Day(3)[0].BeginHour, away);
        }

        QVERIFY(fx.RaiseMotion(1));
        QTRY_COMPARE_WITH_TIMEOUT(events->Table()->rowCount(), 1, 30000);
        QCoreApplication::processEvents();
        QVERIFY(!dialog->isVisible());
        QVERIFY(fx.Sounds().isEmpty());
        s_now += 60; // long enough for the end to count
        QVERIFY(fx.RaiseMotion(0));

        // The whole week armed: the same alarm now does what the link says.
        ArmEveryDay(page, QTime(0, 0), QTime(23, 59, 59));
        page->SaveButton()->click();
        QVERIFY(fx.RaiseMotion(1));
        QTRY_COMPARE_WITH_TIMEOUT(events->Table()->rowCount(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(AlarmFixture::Frames(dialog, 0) > 0, 30000);
        QCOMPARE(fx.Sounds(), QStringList{QStringLiteral(KORVEL_TREE "/sound/en/motion detect.wav")});
        QVERIFY(fx.RaiseMotion(0));

        // Both linked videos run, then their stay time ends them before the window goes.
        QTRY_VERIFY_WITH_TIMEOUT(AlarmFixture::Frames(dialog, 1) > 0, 30000);
        s_videoNow = QDateTime::currentSecsSinceEpoch() + 61;
        CAlarmVideoDlg::SetClock(&VideoClock);
        QTRY_COMPARE_WITH_TIMEOUT(CAppContext::GetInstance()->GetAlarmWnd(0)->m_nMode, 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(CAppContext::GetInstance()->GetAlarmWnd(1)->m_nMode, 0, 30000);
        CAlarmVideoDlg::SetClock(nullptr);
        window.on_closeBtn_clicked(false, false);
    }
};

QTEST_MAIN(TestEventCfgAlarmRoad)
#include "TestEventCfgAlarmRoad.moc"
