// The record plan in the program as main() builds it, on the device simulator: a camera's channel
// and a Wednesday period saved in the plan's files, the Record Plan page's run button starts the
// record program, which records the channel inside the period and not outside it, by a clock the
// test sets (the program's VANTORIX_CLOCK file); the same button pauses it. The file written is
// named as a local recording of the live session and plays to its end in the play library.
#include <QtTest>

#include "DeviceByName.h"
#include "engine/LocalFileNames.h"
#include "mainwindow/CClient.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/DemoInstallation.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupPeriodTimeManager.h"
#include "model/CXmlBackupWeek.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "sdkhost/CPlaySdkWrapper.h"
#include "sdkhost/CSdkManager.h"

#include <QPushButton>
#include <QTcpServer>
#include <atomic>
#include <memory>

namespace {
const int kWait = 60000;
const int kWednesday = 3;
const int kRegular = 4;
const int kPlayPort = 120; // far above the decode channels' ports

// A local moment of Wednesday 2026-12-16.
qint64 Wednesday(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute)).toSecsSinceEpoch();
}

struct PlayedFile
{
    std::atomic<int> pictures{0};
    std::atomic<bool> ended{false};
    static void OnPicture(int, const char *, int, int, int, int, int, void *user)
    {
        ++static_cast<PlayedFile *>(user)->pictures;
    }
    static void OnEnd(int, void *user) { static_cast<PlayedFile *>(user)->ended = true; }
};

} // namespace

class TestProgramRecordPlan : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    QTemporaryDir m_clockDir;
    std::unique_ptr<FatherTabWidget> m_window;
    int m_gate = 0;

    QString ClockFile() const { return m_clockDir.filePath(QStringLiteral("clock")); }

    bool SetClock(qint64 when)
    {
        QFile file(ClockFile());
        const QByteArray text = QByteArray::number(when);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }

    // What the record program reported after its last reading of the clock: "<seconds> <open>".
    QByteArray Seen() const
    {
        QFile file(ClockFile() + QStringLiteral(".seen"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray SeenText(qint64 when, int open)
    {
        return QByteArray::number(when) + ' ' + QByteArray::number(open);
    }

    static QString RecordDir() { return CAppContext::GetInstance()->m_strBackupRecordPath; }

    static QStringList Recordings() { return QDir(RecordDir()).entryList(QDir::Files, QDir::Name); }

    static qint64 SizeOf(const QString &name) { return QFileInfo(RecordDir() + QLatin1Char('/') + name).size(); }

    static int State() { return CAppContext::GetInstance()->m_nRecordProcState; }

    static int FacOf(int deviceId)
    {
        int fac = -1;
        if (DEVICE_INFO *device = CDataCenter::GetInstance()->FindDevice(deviceId)) {
            fac = device->DevFac;
            device->Release();
        }
        return fac;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start({QStringLiteral("name=\"gate\" family=\"Pelmark\" kind=\"IPC\" channels=\"1\" "
                                            "user=\"admin\" password=\"admin\" width=\"352\" height=\"288\"")}));
        QVERIFY(ReadyDemoInstallation(m_sim.dir.filePath(QStringLiteral("catalogue.xml"))));
        QVERIFY(StartDemoProgram());
        m_gate = DeviceId(QStringLiteral("gate"));
        QVERIFY(m_gate > 0);
        QVERIFY(!RecordDir().isEmpty());

        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // A copy beside this program, with the tree's adapters: no other test's stand-in counts as
        // this one running.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Vantorix");
        QFile::remove(program);
        QVERIFY(QFile::copy(QStringLiteral(KORVEL_TREE "/bin/Vantorix"), program));
        CClient::Settings settings;
        settings.program = program;
        settings.port = probe.serverPort();
        probe.close();
        CClient::SetSettings(settings);
        QVERIFY(SetClock(Wednesday(10, 30)));
        qputenv("VANTORIX_CLOCK", ClockFile().toUtf8());
        qputenv("VANTORIX_TICK_MS", "100");

        // The plan as the page's two tabs save it: the camera's channel, Wednesday 10:00 to 11:00.
        CDataCenter *center = CDataCenter::GetInstance();
        CXmlBackUpManager *channels = center->GetBackupManager();
        channels->ClearChannels();
        channels->AddChannel(m_gate, 0, "Channel0", 2);
        QCOMPARE(channels->Save(), 0);
        CXmlBackupPeriodTimeManager *week = center->GetBackupPeriodManager();
        week->ClearWeeks();
        for (int day = 0; day < 7; ++day) {
            CXmlBackupWeek *stored = week->AddWeek(day);
            if (day == kWednesday)
                stored->AddPeriod(0, 2, 10 * 3600, 11 * 3600, kRegular);
        }
        QCOMPARE(week->Save(), 0);

        m_window = std::make_unique<FatherTabWidget>();
        m_window->resize(1024, 768);
        m_window->AddNewTab();
        m_window->show();
    }

    void cleanupTestCase()
    {
        if (m_window) {
            QSignalSpy ended(&m_window->RecordClient(), &CClient::sig_QuitCompleted);
            const bool running = m_window->RecordClient().hasProcess();
            m_window->on_closeBtn_clicked(false, false);
            if (running)
                QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);
            m_window.reset();
        }
        qunsetenv("VANTORIX_CLOCK");
        qunsetenv("VANTORIX_TICK_MS");
        CClient::SetSettings(CClient::Settings());
    }

    void recordsInsideThePeriodsOfThePlan()
    {
        CDialogSeam::Scope seam;
        m_window->slot_TabOpen(TAB_RECORDPLAN);
        auto *page = qobject_cast<CRecordPlanWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_RECORDPLAN));
        QVERIFY(page);
        QVERIFY(!page->RunButton()->isChecked());

        // The run button starts the record program by the plan: inside the period it records.
        page->RunButton()->click();
        QCOMPARE(State(), 2);
        QVERIFY(page->RunButton()->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(Recordings().size(), 1, kWait);
        const QString first = Recordings().first();
        const int fac = FacOf(m_gate);
        QCOMPARE(first.toUtf8(), LocalFileNames::RecordFileName(fac, "gate", 0, Wednesday(10, 30), ".h264"));
        QTRY_VERIFY_WITH_TIMEOUT(SizeOf(first) > 20000, kWait);

        // At the period's end the file is closed; nothing records until the clock is inside again.
        QVERIFY(SetClock(Wednesday(11, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(11, 0), 0), kWait);
        const qint64 closedSize = SizeOf(first);
        QVERIFY(SetClock(Wednesday(11, 30)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(11, 30), 0), kWait);
        QCOMPARE(SizeOf(first), closedSize);
        QCOMPARE(Recordings().size(), 1);

        // Back inside: a new file of that moment; the run button's pause closes it.
        QVERIFY(SetClock(Wednesday(10, 45)));
        QTRY_COMPARE_WITH_TIMEOUT(Recordings().size(), 2, kWait);
        page->RunButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(State(), 3, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!page->RunButton()->isChecked(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(10, 45), 0), kWait);

        // The first file plays to its end in the play library.
        CSdkManager *sdk = CSdkManager::GetInstance();
        const int decode = sdk->GetDecodeFac(fac);
        CPlaySdkWrapper *player = sdk->GetPlaySdk(decode == -1 ? fac : decode);
        QVERIFY(player);
        PlayedFile played;
        const QByteArray path = (RecordDir() + QLatin1Char('/') + first).toUtf8();
        QVERIFY(player->OpenFileEx(kPlayPort, path.constData(), &PlayedFile::OnEnd, &PlayedFile::OnPicture, &played));
        QVERIFY(player->StartPlay(kPlayPort, nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(played.ended.load(), kWait);
        player->StopPlay(kPlayPort);
        player->CloseFile(kPlayPort);
        QVERIFY(played.pictures.load() > 0);
        QCOMPARE(CDialogSeam::takeShown().size(), 0);
    }
};

QTEST_MAIN(TestProgramRecordPlan)
#include "TestProgramRecordPlan.moc"
