// The system settings dialog and the log page as the program's main window offers them: a save
// taking effect in the running program, the restart after a change of language, and the log page
// following the window's device operations.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include "WindowFixture.h"
#include "mainwindow/CGuiCenter.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDeviceAddDialog.h"
#include "pages/events/CAlarmEventDialog.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/settings/CLogWidget.h"
#include "pages/settings/CSystemConfig.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"

namespace {
// Program paths the restart launcher was asked to start, in call order; init clears it so each
// test sees only its own restarts.
QStringList g_restarted;

// Installed as the menu's restart launcher in initTestCase: it records the path and reports
// success without starting anything, so a restart leaves the test process running.
bool RecordRestart(const QString &program)
{
    g_restarted << program;
    return true;
}

DEVICE_INFO Device(const char *name, int port)
{
    DEVICE_INFO d;
    d.Clear();
    qstrncpy(d.DevName, name, sizeof d.DevName);
    qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
    d.Port = port;
    d.DevFac = 2;
    d.TotalChannel = 4;
    return d;
}

// Reads Config.ini from disk with a fresh QSettings, so checks see what was written to the file
// rather than the in-memory context; a key like "Storage/PicturePath" is PicturePath in group
// [Storage].
QString ConfigValue(const char *key)
{
    QSettings s(WindowDataDir() + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    return s.value(QLatin1String(key)).toString();
}
} // namespace

class TestMainWindowSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        PrepareProgram();
        // The router factory keeps logic messages so that KeepingRouter::Take can count them, as
        // the time-check steps do with MSG_SYNC_TIME.
        CAppContext::SetLogicRouterFactory(&KeepingRouter::Make);
        // Otherwise hiding the main window during a restart would quit the application and end the
        // run.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        CMainWindowMenu::SetRestartLauncher(&RecordRestart);
        qputenv("XDG_CONFIG_HOME", QByteArray(KORVEL_WINDOW_TREE "/xdg"));
        CHintDialog::Times times;
        // 600000 ms lets no hint dialog close on its own while a test is running.
        times.stayMs = times.closeMs = 600000;
        CHintDialog::SetTimes(times);
        QVERIFY(PrepareDataDir(1, "[System]\nLanguage=English\n"));
        CInitLanguage *language = CInitLanguage::GetInstance();
        language->refreshLists(QCoreApplication::applicationDirPath());
        // The language must be loaded before translate() supplies the expected titles and texts
        // below.
        QVERIFY(language->init(WindowDataDir() + QStringLiteral("/Config.ini")));
    }
    // Runs before each test: a fresh English config and device file, re-read into the context, so
    // settings saved by one test don't leak into the next.
    void init()
    {
        QVERIFY(PrepareDataDir(1, "[System]\nLanguage=English\n"));
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(WindowDataDir()), int(XMLDeviceInfo::OK));
        CAppContext::GetInstance()->m_strDataDir = WindowDataDir();
        CAppContext::GetInstance()->ReadConfig();
        LogIn(QStringLiteral("operator"));
        // An operator who holds the rights of the settings dialog and the log page.
        CAppContext::GetInstance()->m_nMenuRights = UserRights::kAllMenuRights;
        g_restarted.clear();
    }

    void settingsSavedFromTheWindowTakeEffect()
    {
        FatherTabWidget window;
        QCOMPARE(window.AddDevice(Device("Gate", 9300)), 0);
        // Hidden at first, so its visibility after the save shows that the saved EventDialog
        // setting took effect.
        QVERIFY(!AlarmPopup()->isVisible());
        const QString shots = WindowDataDir() + QStringLiteral("/new shots");
        CDialogSeam::Scope seam;
        // The callback receives the dialog the seam intercepts, fills it and clicks Save; the
        // value it returns becomes the dialog's result.
        CDialogSeam::answerWith([&](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("linePicturePath"))->setText(shots);
            dialog->findChild<QCheckBox *>(QStringLiteral("ckbEventDialog"))->setChecked(true);
            dialog->findChild<QCheckBox *>(QStringLiteral("ckbAutoFill"))->setChecked(true);
            dialog->findChild<QLineEdit *>(QStringLiteral("linePort"))->setText(QStringLiteral("37777"));
            dialog->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(QStringLiteral("installer"));
            dialog->findChild<QCheckBox *>(QStringLiteral("ckbCheckTime"))->setChecked(true);
            // Index 0 is the schedule that the time-check steps below show firing every day.
            dialog->findChild<QComboBox *>(QStringLiteral("cmbCheckTime"))->setCurrentIndex(0);
            dialog->findChild<QTimeEdit *>(QStringLiteral("timeeditCheckTime"))->setTime(QTime(9, 5));
            dialog->findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
            return 0;
        });
        HandlerOf<CMainWindowMenu>(window)->OpenSystemConfig();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].className, QString("CSystemConfig"));
        QCOMPARE(shown[0].title, CInitLanguage::GetInstance()->translate(QStringLiteral("Main.System Config")));
        // The language did not change, so saving must not restart.
        QVERIFY(g_restarted.isEmpty());

        QCOMPARE(ConfigValue("Storage/PicturePath"), shots);
        QCOMPARE(ConfigValue("Alarm/EventDialog"), QString("true"));
        QVERIFY(AlarmPopup()->isVisible());

        // The next snapshot of a live window goes to the new folder.
        auto *live = qobject_cast<CLiveViewWidget *>(CGuiCenter::GetInstance()->GetPage(TAB_LIVEVIEW, 0));
        QVERIFY(live);
        auto wnd = std::make_unique<CPlayWndInfo>(0, 0);
        wnd->m_nPlayState = 1;
        // FindDevice* returns a held entry: the ID is copied first and Release follows, before the
        // pointer goes out of use.
        DEVICE_INFO *gate = CDataCenter::GetInstance()->FindDeviceByAddressPort("127.0.0.1:9300");
        QVERIFY(gate);
        wnd->m_nDeviceId = gate->ID;
        gate->Release();
        const QString path = live->SnapshotPathFor(wnd.get());
        QVERIFY2(path.startsWith(shots + QLatin1Char('/')), qPrintable(path));
        QVERIFY(QFileInfo(shots).isDir());

        // The add-device dialog starts with the new defaults.
        CDeviceAddDialog add;
        add.InitDevice(0, nullptr);
        QCOMPARE(add.form().linePort->text(), QString("37777"));
        QCOMPARE(add.form().lineUserName->text(), QString("installer"));

        // The device time check runs at the new minute, every day.
        if (DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(wnd->m_nDeviceId)) {
            d->loginHandle = 7;
            d->Release();
        }
        // The kept messages are taken before the checks, so the counts below see only what the two
        // checks send.
        KeepingRouter::Take(-1);
        // 09:04:59 is one second before the set 09:05, so no sync is sent; 09:05:30 falls inside
        // the set minute and sends exactly one.
        HandlerOf<CDeviceTimeCheck>(window)->Check(QDateTime(QDate(2026, 5, 6), QTime(9, 4, 59)));
        QCOMPARE(KeepingRouter::Take(MSG_SYNC_TIME).size(), 0);
        HandlerOf<CDeviceTimeCheck>(window)->Check(QDateTime(QDate(2026, 5, 6), QTime(9, 5, 30)));
        QCOMPARE(KeepingRouter::Take(MSG_SYNC_TIME).size(), 1);
    }

    void aNewLanguageRestartsTheProgramOnceTheFileHoldsIt()
    {
        FatherTabWidget window;
        window.show();
        // The running language differs from the English the dialog saves, so applying the dialog
        // counts as a change of language.
        CAppContext::GetInstance()->m_strLanguage = QStringLiteral("Deutsch");
        QString languageOnDisk;
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([](QDialog *dialog) {
            // The first answer runs the settings dialog: apply, then cancel.
            dialog->findChild<QPushButton *>(QStringLiteral("btnApple"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            return 0;
        });
        // The second answer is the restart question asked during the dialog's run; reading the
        // file at that moment proves the language was written before the question.
        CDialogSeam::answerWith([&](QDialog *) {
            languageOnDisk = ConfigValue("System/Language");
            return 1; // OK: restart
        });
        HandlerOf<CMainWindowMenu>(window)->OpenSystemConfig();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        // A run is recorded when it ends: the question inside the dialog's run comes first.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].className, QString("CSystemConfig"));
        QCOMPARE(shown[0].text, CInitLanguage::GetInstance()->translate(QStringLiteral("Main.Are you restarting?")));
        QCOMPARE(languageOnDisk, QString("English"));
        // Exactly one launch, with this program's own path.
        QCOMPARE(g_restarted, QStringList() << QCoreApplication::applicationFilePath());
        QVERIFY(!window.isVisible());
    }

    void logPageOpensFromTheWindowAndFollowsItsDevices()
    {
        FatherTabWidget window;
        // Opening the log tab must create the page and make it current.
        window.slot_TabOpen(TAB_LOG, 0);
        auto *page = qobject_cast<CLogWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_LOG, 0));
        QVERIFY(page);
        QCOMPARE(window.currentWidget(), page);
        QCOMPARE(window.AddDevice(Device("Lobby", 9301)), 0);
        DEVICE_INFO *stored = CDataCenter::GetInstance()->FindDeviceByAddressPort("127.0.0.1:9301");
        QVERIFY(stored);
        DEVICE_INFO copy;
        // A copy outlives the Release below and gives DelDevice its own data.
        copy.Assign(*stored);
        stored->Release();
        // A positive index means the page lists the device; after deletion it reports -1.
        QVERIFY(page->FindDeviceItem(copy.ID) > 0);

        AlarmEventRecord alarm;
        alarm.deviceId = copy.ID;
        alarm.eventType = 1;
        // The alarm's time of 1700000000 lies before the query's endTime of 1800000000, so only
        // the device's deletion can explain an empty result.
        alarm.time = 1700000000;
        QVERIFY(CDataCenter::GetInstance()->GetProcessInfoDb()->InsertAlarmLog(alarm));
        QCOMPARE(window.DelDevice(copy), 0);
        QCOMPARE(page->FindDeviceItem(copy.ID), -1);
        AlarmLogQuery query;
        query.deviceId = copy.ID;
        query.alarmType = 13;
        query.endTime = 1800000000;
        AlarmLogRow rows[4];
        // Zero rows: deleting the device also removed its alarm log.
        QCOMPARE(CDataCenter::GetInstance()->GetProcessInfoDb()->QueryAlarmLogs(query, rows), 0);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestMainWindowSettings)
#include "TestMainWindowSettings.moc"
