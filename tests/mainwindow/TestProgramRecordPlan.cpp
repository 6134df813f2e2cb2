// The record plan in the program as main() builds it, on the device simulator: a camera's channel
// and a Wednesday period saved in the plan's files, the Record Plan page's run button starts the
// record program, which records the channel inside the period and not outside it, by a clock the
// test sets (the program's VANTORIX_CLOCK file); the same button pauses it. The file written is
// named as a local recording of the live session, plays to its end in the play library, and is
// found by the Playback page's local search and played there. Then a restarted plan of motion, alarm
// and regular periods: files cut every "Storage/TimePackInterval" minutes, motion and alarm
// recordings while the simulator raises them, and a device that cannot be reached, tried again at
// each tick until it can.
#include <QtTest>

#include "DeviceByName.h"
#include "app/CInitLanguage.h"
#include "engine/LocalFileNames.h"
#include "mainwindow/CClient.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/DemoInstallation.h"
#include "model/CStorageIndex.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupPeriodTimeManager.h"
#include "model/CXmlBackupWeek.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "pages/recordplan/CRecordPlanWidget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/videownd/CVideoWnd.h"
#include "sdkhost/CPlaySdkWrapper.h"
#include "sdkhost/CSdkManager.h"
#include "widgets/DefDateTimeEdit.h"

#include <QComboBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTableWidget>
#include <QTcpServer>
#include <atomic>
#include <memory>

namespace {
const int kWait = 60000;
const int kWednesday = 3;
const int kAlarm = 1;
const int kMotion = 2;
const int kRegular = 4;
// Record types of the index, as the local search asks for them.
const int kAlarmRecord = 1;
const int kMotionRecord = 2;
const int kTimeRecord = 3;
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
    QString m_firstFile;
    std::unique_ptr<FatherTabWidget> m_window;
    int m_gate = 0;

    QString ClockFile() const { return m_clockDir.filePath(QStringLiteral("clock")); }

    // Written whole and renamed: a reading between truncation and write would see no clock and
    // take the wall clock's moment.
    bool SetClock(qint64 when)
    {
        QSaveFile file(ClockFile());
        const QByteArray text = QByteArray::number(when);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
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

    static QString NameAt(int fac, qint64 when)
    {
        return QString::fromUtf8(LocalFileNames::RecordFileName(fac, "gate", 0, int32_t(when), ".h264"));
    }

    bool Control(const QByteArray &command) const
    {
        return devsim::DevsimClient::controlOnce(command.constData(), nullptr, m_sim.servicePort) == 0;
    }

    // The program's index of local recordings: the gate's entries of a record type on Wednesday.
    QList<VG_Record_File_Info> Indexed(int recordType) const
    {
        RecordQueryInfo query;
        std::memset(&query, 0, sizeof query);
        query.dwDeviceId = uint32_t(m_gate);
        query.tStart = int32_t(Wednesday(0, 0));
        query.tEnd = int32_t(Wednesday(23, 59));
        query.nRecordType = recordType;
        query.nPageSize = 320;
        query.nLocal = 1;
        std::vector<VG_Record_File_Info> found(320);
        const int count = CStorageIndex::GetInstance()->Search(query, found.data(), int(found.size()));
        QList<VG_Record_File_Info> entries;
        for (int i = 0; i < count; ++i)
            entries.append(found[size_t(i)]);
        return entries;
    }

    static bool HasEntry(const QList<VG_Record_File_Info> &entries, const QString &name, qint64 start, qint64 end)
    {
        for (const VG_Record_File_Info &e : entries)
            if (QFileInfo(QString::fromUtf8(e.szFileName)).fileName() == name && e.tStart == start && e.tEnd == end
                && e.bChannel == 0 && e.dwFileSize > 0)
                return true;
        return false;
    }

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
            QSignalSpy ended(&HandlerOf<CRecordProgram>(*m_window)->Client(), &CClient::sig_QuitCompleted);
            const bool running = HandlerOf<CRecordProgram>(*m_window)->Client().hasProcess();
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
        m_firstFile = first;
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
        PlayToItsEnd(fac, first);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(CDialogSeam::takeShown().size(), 0);
    }

    // The closed file is in the program's index as a time recording: the Playback page's local
    // search of "Time Records" finds it and plays it in a window of the page.
    void localSearchFindsAndPlaysThePlannedRecording()
    {
        QVERIFY(!m_firstFile.isEmpty());
        CDialogSeam::Scope seam;
        m_window->slot_TabOpen(TAB_PLAYBACK);
        auto *page = qobject_cast<CPlayBackWidget *>(CGuiCenter::GetInstance()->PeekPage(TAB_PLAYBACK));
        QVERIFY(page);
        page->findChild<QAbstractButton *>(QStringLiteral("btnLocal"))->click();
        CPlaybackMenuwnd *panel = page->LocalPanel();
        QTreeWidgetItem *channel = nullptr;
        for (QTreeWidgetItemIterator it(panel->treeWidget()); *it && !channel; ++it)
            if ((*it)->text(0) == QLatin1String("gate") && (*it)->childCount() > 0)
                channel = (*it)->child(0);
        QVERIFY(channel);
        panel->treeWidget()->setCurrentItem(channel);
        auto *type = panel->findChild<QComboBox *>(QStringLiteral("cmbRecordType"));
        type->setCurrentIndex(
            type->findText(CInitLanguage::GetInstance()->translate(QStringLiteral("PlayBack.Time Records"))));
        panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditStart"))
            ->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
        panel->findChild<DefDateTimeEdit *>(QStringLiteral("dateTimeEditFinish"))
            ->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)));
        QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->ResultsDialog()->table()->rowCount() > 0, kWait);
        int row = -1;
        for (int r = 0; r < page->ResultsDialog()->table()->rowCount() && row < 0; ++r) {
            const VG_Record_File_Info *entry = page->ResultsDialog()->RowEntry(r);
            if (entry && QFileInfo(QString::fromUtf8(entry->szFileName)).fileName() == m_firstFile)
                row = r;
        }
        QVERIFY(row >= 0);
        const VG_Record_File_Info *entry = page->ResultsDialog()->RowEntry(row);
        QCOMPARE(qint64(entry->tStart), Wednesday(10, 30));
        QCOMPARE(qint64(entry->tEnd), Wednesday(11, 0));
        QCOMPARE(int(entry->bRecordType), kTimeRecord);
        QCOMPARE(int(entry->bKeep), 1);

        QWidget *cell = page->ResultsDialog()->table()->cellWidget(row, 3);
        QVERIFY(cell);
        auto *play = cell->findChild<QPushButton *>(QStringLiteral("btnPlay"));
        QVERIFY(play);
        play->click();
        const int wnd = page->Grid()->activeWndNo();
        QTRY_VERIFY_WITH_TIMEOUT(!page->Grid()->GetHWND(wnd)->CurrentFrame().isNull(), kWait);
        emit page->Grid()->sig_OnWndBtnClick(wnd, Btn_Close);
        QTRY_COMPARE_WITH_TIMEOUT(CAppContext::GetInstance()->GetPlaybackWnd(wnd)->m_nMode, 0, kWait);
        QCOMPARE(CDialogSeam::takeShown().size(), 0);
    }

    // A restarted plan: Wednesday 12:00 motion, 13:00 alarm, 14:00 to 16:00 regular, files of ten
    // minutes.
    void cutsFilesAtThePackInterval()
    {
        {
            QSettings ini(CAppContext::GetInstance()->m_strDataDir + QStringLiteral("/Config.ini"),
                          QSettings::IniFormat);
            ini.setValue(QStringLiteral("Storage/TimePackInterval"), 10);
        }
        CXmlBackupPeriodTimeManager *week = CDataCenter::GetInstance()->GetBackupPeriodManager();
        week->ClearWeeks();
        CXmlBackupWeek *wednesday = week->AddWeek(kWednesday);
        wednesday->AddPeriod(0, 2, 12 * 3600, 13 * 3600, kMotion);
        wednesday->AddPeriod(1, 2, 13 * 3600, 14 * 3600, kAlarm);
        wednesday->AddPeriod(2, 2, 14 * 3600, 16 * 3600, kRegular);
        wednesday->AddPeriod(3, 2, 0, 86399, 0); // a free slot, as the page saves it
        QCOMPARE(week->Save(), 0);
        QVERIFY(SetClock(Wednesday(14, 0)));
        m_window->slot_SendBackUpProgress(4); // the restart the page asks for after a save
        QTRY_COMPARE_WITH_TIMEOUT(State(), 2, kWait);
        // Only the new plan records at 14:00.
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(14, 0), 1), kWait);
        const int fac = FacOf(m_gate);
        const QString at1400 = NameAt(fac, Wednesday(14, 0));
        QTRY_VERIFY_WITH_TIMEOUT(SizeOf(at1400) > 20000, kWait);

        // Not yet ten minutes: the same file.
        QVERIFY(SetClock(Wednesday(14, 9)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(14, 9), 1), kWait);
        QVERIFY(!Recordings().contains(NameAt(fac, Wednesday(14, 9))));
        QVERIFY(!HasEntry(Indexed(kTimeRecord), at1400, Wednesday(14, 0), Wednesday(14, 9)));
        // Ten minutes: the file is closed and entered, the next one begins at once.
        QVERIFY(SetClock(Wednesday(14, 10)));
        const QString at1410 = NameAt(fac, Wednesday(14, 10));
        QTRY_VERIFY_WITH_TIMEOUT(Recordings().contains(at1410), kWait);
        QVERIFY(HasEntry(Indexed(kTimeRecord), at1400, Wednesday(14, 0), Wednesday(14, 10)));
        QTRY_VERIFY_WITH_TIMEOUT(SizeOf(at1410) > 20000, kWait);
        // Both play: the cut file begins with a picture the player can decode.
        PlayToItsEnd(fac, at1400);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(SetClock(Wednesday(16, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(16, 0), 0), kWait);
        QVERIFY(HasEntry(Indexed(kTimeRecord), at1410, Wednesday(14, 10), Wednesday(16, 0)));
        PlayToItsEnd(fac, at1410);
    }

    // Motion records inside the motion period only while it is on; an alarm input inside the alarm
    // period; each file is entered as the kind of recording it is.
    void recordsMotionAndAlarmsInsideTheirPeriods()
    {
        const int fac = FacOf(m_gate);
        QVERIFY(SetClock(Wednesday(12, 10)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(12, 10), 0), kWait);
        QVERIFY(Control("alarm device=gate kind=1 index=0 state=1"));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(12, 10), 1), kWait);
        const QString motion = NameAt(fac, Wednesday(12, 10));
        QTRY_VERIFY_WITH_TIMEOUT(SizeOf(motion) > 20000, kWait);
        QVERIFY(SetClock(Wednesday(12, 12)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(12, 12), 1), kWait);
        QVERIFY(Control("alarm device=gate kind=1 index=0 state=0"));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(12, 12), 0), kWait);
        QVERIFY(HasEntry(Indexed(kMotionRecord), motion, Wednesday(12, 10), Wednesday(12, 12)));
        QVERIFY(!HasEntry(Indexed(kTimeRecord), motion, Wednesday(12, 10), Wednesday(12, 12)));

        // Motion known to be on records nothing in the alarm period; the alarm input does, and
        // stops at the period's end while the input is still on.
        QVERIFY(Control("alarm device=gate kind=1 index=0 state=1"));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(12, 12), 1), kWait);
        QVERIFY(SetClock(Wednesday(13, 30)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(13, 30), 0), kWait);
        QVERIFY(Control("alarm device=gate kind=0 index=0 state=1"));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(13, 30), 1), kWait);
        const QString alarm = NameAt(fac, Wednesday(13, 30));
        QTRY_VERIFY_WITH_TIMEOUT(SizeOf(alarm) > 20000, kWait);
        QVERIFY(SetClock(Wednesday(17, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(17, 0), 0), kWait);
        QVERIFY(HasEntry(Indexed(kAlarmRecord), alarm, Wednesday(13, 30), Wednesday(17, 0)));
        QVERIFY(Control("alarm device=gate kind=0 index=0 state=0"));
        QVERIFY(Control("alarm device=gate kind=1 index=0 state=0"));
    }

    // A device that lost its connection and cannot be reached again is tried at each tick, and
    // recorded again once it answers.
    void triesAnUnreachableDeviceAgainAtEachTick()
    {
        const int fac = FacOf(m_gate);
        QVERIFY(SetClock(Wednesday(15, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(15, 0), 1), kWait);
        const QString before = NameAt(fac, Wednesday(15, 0));
        QTRY_VERIFY_WITH_TIMEOUT(SizeOf(before) > 20000, kWait);
        QVERIFY(Control("offline device=gate"));
        QVERIFY(Control("disconnect device=gate"));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(15, 0), 0), kWait);
        QVERIFY(HasEntry(Indexed(kTimeRecord), before, Wednesday(15, 0), Wednesday(15, 0)));
        QVERIFY(SetClock(Wednesday(15, 1)));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(15, 1), 0), kWait);
        QVERIFY(Control("online device=gate"));
        QTRY_COMPARE_WITH_TIMEOUT(Seen(), SeenText(Wednesday(15, 1), 1), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(SizeOf(NameAt(fac, Wednesday(15, 1))) > 20000, kWait);
    }

private:
    // The file plays to its end in the play library, with pictures.
    static void PlayToItsEnd(int fac, const QString &name)
    {
        CSdkManager *sdk = CSdkManager::GetInstance();
        const int decode = sdk->GetDecodeFac(fac);
        CPlaySdkWrapper *player = sdk->GetPlaySdk(decode == -1 ? fac : decode);
        QVERIFY(player);
        PlayedFile played;
        const QByteArray path = (RecordDir() + QLatin1Char('/') + name).toUtf8();
        QVERIFY(player->OpenFileEx(kPlayPort, path.constData(), &PlayedFile::OnEnd, &PlayedFile::OnPicture, &played));
        QVERIFY(player->StartPlay(kPlayPort, nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(played.ended.load(), kWait);
        player->StopPlay(kPlayPort);
        player->CloseFile(kPlayPort);
        QVERIFY(played.pictures.load() > 0);
    }
};

QTEST_MAIN(TestProgramRecordPlan)
#include "TestProgramRecordPlan.moc"
