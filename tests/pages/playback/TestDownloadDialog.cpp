// The download list offscreen: tasks refused or taken, file names, the queue's choice, progress
// texts, failures and pauses that leave the running download alone, deleting.
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "PlaybackModel.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "model/DownloadTask.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/playback/CDownloadDialog.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"

using namespace PlaybackModel;

class TestDownloadDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> model;
    QTemporaryDir folder;

    static DownloadTask *Task(int device, int channel, int start, bool picture = false)
    {
        VG_Record_File_Info e = Entry(device, channel, start, picture);
        e.dwFileSize = 2000;
        return DownloadTask::FromEntry(e, DownloadTask::KindFiles);
    }
    static int Stamp(int hour, int minute, int second)
    {
        return int(QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second)).toSecsSinceEpoch());
    }
    static DownloadTask *TaskOf(CDownloadDialog &d, int row) { return d.TaskAtRow(row); }
    static QString DownloadPath(const Inner_Msg_t &m) { return QString::fromUtf8(m.text[0]); }

private slots:
    void initTestCase()
    {
        QVERIFY(SetupProcess());
        CHintDialog::SetTimes({10, 20, 5, 5});
    }
    void init()
    {
        model = Start();
        CAppContext::GetInstance()->m_strRemoteRecordPath = folder.filePath(QStringLiteral("remote"));
        CAppContext::GetInstance()->m_nRecordFormat = 2;
    }

    // A task of a device the data center does not hold is refused: the caller keeps it.
    void unknownDeviceIsRefused()
    {
        CDownloadDialog d(nullptr);
        QScopedPointer<DownloadTask> lost(Task(9999, 0, Stamp(9, 0, 0)));
        QVERIFY(!d.AddDownloadTask(lost.data()));
        QCOMPARE(d.exportingTable()->rowCount(), 0);
        QCOMPARE(d.TaskCount(), 0);
        DownloadTask *task = Task(Recorder, 1, Stamp(9, 7, 2));
        QVERIFY(d.AddDownloadTask(task));
        QCOMPARE(d.exportingTable()->item(0, 0)->text(), QStringLiteral("NVR:2"));
        QCOMPARE(d.exportingTable()->item(0, 1)->text(), QStringLiteral("2024.03.05    09:07:02"));
        QCOMPARE(d.exportingTable()->item(0, 3)->text(), QStringLiteral("2"));
        // Ids go on rising after a delete.
        const int first = d.exportingTable()->item(0, 0)->data(CDownloadDialog::RoleTaskId).toInt();
        QTest::mouseClick(d.exportingTable()->cellWidget(0, 5)->findChild<QPushButton *>(QStringLiteral("btnDelete")),
                          Qt::LeftButton);
        QVERIFY(d.AddDownloadTask(Task(Recorder, 1, Stamp(9, 7, 2))));
        QVERIFY(d.exportingTable()->item(0, 0)->data(CDownloadDialog::RoleTaskId).toInt() > first);
    }

    void fileNames_data()
    {
        QTest::addColumn<int>("fac");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("name");
        QTest::newRow("Gate") << 1 << "Gate"
                              << "00_01_Gate_1_20240305_090702.mp4";
        QTest::newRow("slash") << 1 << "a/b"
                               << "00_01_a_b_1_20240305_090702.mp4";
        QTest::newRow("dots") << 1 << ".."
                              << "00_01_.._1_20240305_090702.mp4";
        QTest::newRow("backslash up") << 1 << "..\\..\\x"
                                      << "00_01_.._.._x_1_20240305_090702.mp4";
    }
    // Device names never lead out of the download folder.
    void fileNames()
    {
        QFETCH(int, fac);
        QFETCH(QString, device);
        QFETCH(QString, name);
        const QString file = CDownloadDialog::FileDownloadName(fac, device, 0, Stamp(9, 7, 2), QStringLiteral(".mp4"));
        QCOMPARE(file, name);
        QVERIFY(!file.contains(QLatin1Char('/')));
        QCOMPARE(QFileInfo(QDir(folder.path()), file).absolutePath(), QDir(folder.path()).absolutePath());
        QCOMPARE(CDownloadDialog::TimeDownloadName(QStringLiteral("10.0.0.12"), 2, Stamp(9, 0, 0), Stamp(9, 30, 0),
                                                   QStringLiteral(".avi")),
                 QStringLiteral("00_10.0.0.12_03_20240305_090000-093000.avi"));
        QVERIFY(!CDownloadDialog::TimeDownloadName(QStringLiteral("../../etc"), 2, 0, 0, QStringLiteral(".avi"))
                     .contains(QLatin1Char('/')));
    }

    // The queue starts the first task that can run, one at a time; its request names a file in the
    // download folder by the device's name, with the extension the settings and the device give.
    void queueStartsOneAtATime()
    {
        {
            CDeviceRef camera(Camera);
            camera->loginHandle = 0;
            CDeviceRef gate(Gate);
            qstrncpy(gate->DevName, "../../up", sizeof gate->DevName);
        }
        CDownloadDialog d(nullptr);
        QVERIFY(d.AddDownloadTask(Task(Camera, 0, Stamp(8, 0, 0))));
        QVERIFY(d.AddDownloadTask(Task(Gate, 1, Stamp(9, 7, 2))));
        QVERIFY(d.AddDownloadTask(Task(Gate, 2, Stamp(9, 8, 0), true)));
        Posts().posted.clear();
        d.StartNextTask();
        QCOMPARE(d.CurrentRow(), 1);
        QCOMPARE(TaskOf(d, 0)->nState, int(DownloadTask::Waiting));
        QCOMPARE(TaskOf(d, 1)->nState, int(DownloadTask::Downloading));
        d.StartNextTask();
        QCOMPARE(Posts().Of(MSG_PB_START).size(), 1);
        const Inner_Msg_t start = Posts().Of(MSG_PB_START).first();
        QCOMPARE(int(PbStart::mode(start)), 2);
        QCOMPARE(int(PbStart::session(start)), TaskOf(d, 1)->lPlayID);
        // Adapter 4: ".h264" whatever the settings; the name stays in the folder.
        const QFileInfo file(DownloadPath(start));
        QCOMPARE(file.fileName(), QStringLiteral("00_04_.._.._up_2_20240305_090702.h264"));
        QCOMPARE(file.absolutePath(), QDir(folder.filePath(QStringLiteral("remote"))).absolutePath());
        QVERIFY(QDir(folder.filePath(QStringLiteral("remote"))).exists());
        QCOMPARE(TaskOf(d, 1)->strLocalPath, DownloadPath(start));
        // The picture follows once the first has ended.
        d.slot_DownLoadPose(ulong(TaskOf(d, 1)->lPlayID), 10000, 0);
        QCOMPARE(d.exportedTable()->rowCount(), 1);
        QVERIFY(!d.Busy());
        d.StartNextTask();
        QCOMPARE(d.CurrentRow(), 1);
        QVERIFY(TaskOf(d, 1)->strLocalPath.endsWith(QStringLiteral(".jpg")));
    }

    // A channel played from the device holds its download back with a note; a local file of it
    // does not.
    void playingChannelWaits()
    {
        CDownloadDialog d(nullptr);
        QVERIFY(d.AddDownloadTask(Task(Recorder, 1, Stamp(9, 0, 0))));
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPlaybackWnd(3);
        wnd->m_nMode = CPlaybackHandle::StatusDevice;
        wnd->m_nDeviceId = Recorder;
        wnd->m_nChannel = 1;
        d.StartNextTask();
        QVERIFY(!d.Busy());
        QCOMPARE(
            d.exportingTable()->item(0, 4)->text(),
            CInitLanguage::GetInstance()->translate(QStringLiteral("Playback.It is playing and cannot be downloaded")));
        QVERIFY(d.RowBar(0)->isHidden());
        wnd->m_nMode = CPlaybackHandle::StatusLocal;
        d.StartNextTask();
        QVERIFY(d.Busy());
        // The first report removes the note and shows the bar.
        d.slot_DownLoadPose(ulong(TaskOf(d, 0)->lPlayID), 125, 2048);
        QVERIFY(!d.exportingTable()->item(0, 4));
        QVERIFY(!d.RowBar(0)->isHidden());
        wnd->Reset();
    }

    void progressTexts_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("format");
        QTest::newRow("125") << 125 << "12.5%"
                             << "12.5%";
        QTest::newRow("1000") << 1000 << "100%"
                              << "100.0%";
        QTest::newRow("0") << 0 << "0%"
                           << "0.0%";
    }
    void progressTexts()
    {
        QFETCH(int, position);
        QFETCH(QString, tip);
        QFETCH(QString, format);
        CDownloadDialog d(nullptr);
        QVERIFY(d.AddDownloadTask(Task(Recorder, 0, Stamp(9, 0, 0))));
        d.StartNextTask();
        const ulong id = ulong(TaskOf(d, 0)->lPlayID);
        d.slot_DownLoadPose(id + 1, 500, 0); // another download's report
        QCOMPARE(d.RowBar(0)->value(), 0);
        d.slot_DownLoadPose(id, position, 0);
        QCOMPARE(d.RowBar(0)->toolTip(), tip);
        QCOMPARE(d.RowBar(0)->format(), format);
        QCOMPARE(d.exportingTable()->item(0, 3)->text(), QStringLiteral("2"));
        d.slot_DownLoadPose(id, position, 3 * 1024 * 1024);
        QCOMPARE(d.exportingTable()->item(0, 3)->text(), QStringLiteral("3072"));
        d.slot_DownLoadPose(id, 10001, 0);
        QCOMPARE(d.exportedTable()->rowCount(), 0);
    }

    // The size column is headed "Size(KB)": a device's record gives bytes, shown as whole
    // kilobytes rounded up; a report's total in bytes likewise, while the total of 100 that
    // adapters report a download's percent against is no size and leaves the column alone.
    void sizeColumnReadsKilobytes_data()
    {
        QTest::addColumn<quint32>("bytes");
        QTest::addColumn<ulong>("total");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("reported");
        QTest::newRow("empty") << 0u << ulong(100) << "0"
                               << "0";
        QTest::newRow("one byte") << 1u << ulong(0) << "1"
                                  << "1";
        QTest::newRow("1 KB exactly") << 1024u << ulong(100) << "1"
                                      << "1";
        QTest::newRow("just over 1 KB") << 1025u << ulong(2049) << "2"
                                        << "3";
        QTest::newRow("200 MB") << 200u * 1024 * 1024 << ulong(100) << "204800"
                                << "204800";
        QTest::newRow("largest entry") << 0xFFFFFFFFu << ulong(512000) << "4194304"
                                       << "500";
    }
    void sizeColumnReadsKilobytes()
    {
        QFETCH(quint32, bytes);
        QFETCH(ulong, total);
        QFETCH(QString, listed);
        QFETCH(QString, reported);
        CDownloadDialog d(nullptr);
        VG_Record_File_Info e = Entry(Recorder, 0, Stamp(9, 0, 0));
        e.dwFileSize = bytes;
        QVERIFY(d.AddDownloadTask(DownloadTask::FromEntry(e, DownloadTask::KindFiles)));
        QCOMPARE(d.exportingTable()->item(0, 3)->text(), listed);
        d.StartNextTask();
        QVERIFY(d.Busy());
        d.slot_DownLoadPose(ulong(TaskOf(d, 0)->lPlayID), 500, total);
        QCOMPARE(d.RowBar(0)->value(), 500);
        QCOMPARE(d.exportingTable()->item(0, 3)->text(), reported);
        d.slot_DownLoadPose(ulong(TaskOf(d, 0)->lPlayID), 10000, 0);
        QCOMPARE(d.exportedTable()->item(0, 3)->text(), reported);
    }

    // A failure or a pause of a task that is not the running one leaves the running download's
    // busy mark and row alone.
    void othersLeaveTheRunningDownloadAlone()
    {
        CDownloadDialog d(nullptr);
        for (int c = 0; c < 3; ++c)
            QVERIFY(d.AddDownloadTask(Task(Recorder, c, Stamp(9, c, 0))));
        d.StartNextTask();
        DownloadTask *first = TaskOf(d, 0);
        const int firstId = first->lPlayID;
        // The first fails; the second runs.
        d.FlushDownLoadStatus(ulong(firstId), 4, QString());
        QCOMPARE(first->nState, int(DownloadTask::Failed));
        QVERIFY(d.RowPauseButton(0)->isChecked());
        QVERIFY(d.exportingTable()->item(0, 4));
        d.StartNextTask();
        QCOMPARE(d.CurrentRow(), 1);
        // The first's late failure report, and types other than 4, change nothing now.
        d.FlushDownLoadStatus(ulong(firstId), 4, QString());
        d.FlushDownLoadStatus(ulong(TaskOf(d, 1)->lPlayID), 1, QString());
        QVERIFY(d.Busy());
        QCOMPARE(d.CurrentRow(), 1);
        // Resumed, the first waits; paused again before it ran, the second keeps running.
        QTest::mouseClick(d.RowPauseButton(0), Qt::LeftButton);
        QCOMPARE(first->nState, int(DownloadTask::Waiting));
        Posts().posted.clear();
        QTest::mouseClick(d.RowPauseButton(0), Qt::LeftButton);
        QCOMPARE(first->nState, int(DownloadTask::Paused));
        QVERIFY(Posts().Of(MSG_PB_STOP).isEmpty());
        QVERIFY(d.Busy());
        QCOMPARE(d.CurrentRow(), 1);
        d.slot_DownLoadPose(ulong(TaskOf(d, 1)->lPlayID), 300, 0);
        QCOMPARE(d.RowBar(1)->value(), 300);
        // The third has never run: a pause leaves it waiting.
        QTest::mouseClick(d.RowPauseButton(2), Qt::LeftButton);
        QCOMPARE(TaskOf(d, 2)->nState, int(DownloadTask::Waiting));
        // A pause of the running one stops it and frees the queue.
        QTest::mouseClick(d.RowPauseButton(1), Qt::LeftButton);
        QCOMPARE(Posts().Of(MSG_PB_STOP).size(), 1);
        QVERIFY(!d.Busy());
    }

    // A start the device refused comes back as "waiting": the task fails and the next one runs,
    // where a task left running would hold the queue for good. Resumed, it waits again.
    void refusedStartFailsAndFreesTheQueue()
    {
        CDownloadDialog d(nullptr);
        QVERIFY(d.AddDownloadTask(Task(Recorder, 0, Stamp(9, 0, 0))));
        QVERIFY(d.AddDownloadTask(Task(Recorder, 1, Stamp(9, 1, 0))));
        d.StartNextTask();
        const ulong first = ulong(TaskOf(d, 0)->lPlayID);
        d.FlushDownLoadStatus(first + 7, 0, QString()); // not the running one
        QVERIFY(d.Busy());
        d.FlushDownLoadStatus(first, 0, QString());
        QCOMPARE(TaskOf(d, 0)->nState, int(DownloadTask::Failed));
        QVERIFY(!d.Busy());
        d.StartNextTask();
        QCOMPARE(d.CurrentRow(), 1);
        QTest::mouseClick(d.RowPauseButton(0), Qt::LeftButton);
        QCOMPARE(TaskOf(d, 0)->nState, int(DownloadTask::Waiting));
        // A late "waiting" for the task no longer running changes nothing.
        d.FlushDownLoadStatus(first, 0, QString());
        QCOMPARE(TaskOf(d, 0)->nState, int(DownloadTask::Waiting));
        QCOMPARE(d.CurrentRow(), 1);
    }

    void deleteAsksForTheRunningTask()
    {
        CDialogSeam::Scope seam;
        CDownloadDialog d(nullptr);
        QVERIFY(d.AddDownloadTask(Task(Recorder, 0, Stamp(9, 0, 0))));
        QVERIFY(d.AddDownloadTask(Task(Recorder, 1, Stamp(9, 1, 0))));
        QVERIFY(d.AddDownloadTask(Task(Recorder, 2, Stamp(9, 2, 0))));
        d.StartNextTask();
        d.slot_DownLoadPose(ulong(TaskOf(d, 0)->lPlayID), 10000, 0);
        d.StartNextTask();
        QCOMPARE(d.CurrentRow(), 0);
        QWidget *cell = d.exportingTable()->cellWidget(0, 5);
        auto remove = [&] {
            QTest::mouseClick(cell->findChild<QPushButton *>(QStringLiteral("btnDelete")), Qt::LeftButton);
        };
        CDialogSeam::answerResult(0);
        remove();
        QCOMPARE(d.exportingTable()->rowCount(), 2);
        QVERIFY(d.Busy());
        Posts().posted.clear();
        CDialogSeam::answerResult(1);
        remove();
        QCOMPARE(d.exportingTable()->rowCount(), 1);
        QCOMPARE(Posts().Of(MSG_PB_STOP).size(), 1);
        QVERIFY(!d.Busy());
        QCOMPARE(CDialogSeam::takeShown().size(), 2);
        // The Exported tab's Delete takes every checked row without a question.
        d.exportedTable()->item(0, 0)->setCheckState(Qt::Checked);
        d.findChild<QTabWidget *>(QStringLiteral("Expordetab"))->setCurrentIndex(1);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btndelete_2")), Qt::LeftButton);
        QCOMPARE(d.exportedTable()->rowCount(), 0);
        QVERIFY(CDialogSeam::takeShown().isEmpty());
    }

    // The question about the running task runs an event loop: the download may end meanwhile and
    // the next one start. The answer then stops nothing and deletes no other task's row.
    void deleteAfterTheRunningTaskEnded_data()
    {
        QTest::addColumn<bool>("checkedRows");
        QTest::newRow("row button") << false;
        QTest::newRow("checked rows") << true;
    }
    void deleteAfterTheRunningTaskEnded()
    {
        QFETCH(bool, checkedRows);
        CDialogSeam::Scope seam;
        CDownloadDialog d(nullptr);
        QVERIFY(d.AddDownloadTask(Task(Recorder, 0, Stamp(9, 0, 0))));
        QVERIFY(d.AddDownloadTask(Task(Recorder, 1, Stamp(9, 1, 0))));
        QTableWidget *exporting = d.exportingTable();
        const int firstId = exporting->item(0, 0)->data(CDownloadDialog::RoleTaskId).toInt();
        const int secondId = exporting->item(1, 0)->data(CDownloadDialog::RoleTaskId).toInt();
        d.StartNextTask();
        DownloadTask *first = d.FindTask(firstId);
        CDialogSeam::answerWith([&](QDialog *) {
            d.slot_DownLoadPose(ulong(first->lPlayID), 10000, 0);
            d.StartNextTask();
            return 1;
        });
        Posts().posted.clear();
        if (checkedRows) {
            exporting->item(0, 0)->setCheckState(Qt::Checked);
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btndelete_1")), Qt::LeftButton);
        } else {
            QTest::mouseClick(exporting->cellWidget(0, 5)->findChild<QPushButton *>(QStringLiteral("btnDelete")),
                              Qt::LeftButton);
        }
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        // The second runs on, alone, with its row.
        DownloadTask *second = d.FindTask(secondId);
        QVERIFY(second);
        QCOMPARE(second->nState, int(DownloadTask::Downloading));
        QVERIFY(d.Busy());
        QCOMPARE(exporting->rowCount(), 1);
        QCOMPARE(exporting->item(0, 0)->data(CDownloadDialog::RoleTaskId).toInt(), secondId);
        QCOMPARE(d.CurrentRow(), 0);
        for (const Inner_Msg_t &stop : Posts().Of(MSG_PB_STOP))
            QVERIFY(int(PbStop::session(stop)) != second->lPlayID);
        // The first's finished row still reads its task.
        QCOMPARE(d.exportedTable()->rowCount(), 1);
        QCOMPARE(d.FindTask(firstId), first);
        QCOMPARE(first->nState, int(DownloadTask::Done));
    }

    // Reports repeat many times a second: the row is worked on when something changed, and the bar
    // replaces the note only once.
    void repeatedReportsLeaveTheRowAlone()
    {
        CDownloadDialog d(nullptr);
        QVERIFY(d.AddDownloadTask(Task(Recorder, 0, Stamp(9, 0, 0))));
        d.StartNextTask();
        const ulong id = ulong(TaskOf(d, 0)->lPlayID);
        QSignalSpy rows(d.exportingTable()->model(), &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 4; ++i)
            d.slot_DownLoadPose(id, 100, 0);
        QCOMPARE(rows.count(), 1);
        d.slot_DownLoadPose(id, 250, 0);
        d.slot_DownLoadPose(id, 250, 4096);
        QCOMPARE(rows.count(), 1);
        QCOMPARE(d.RowBar(0)->value(), 250);
        QCOMPARE(d.RowBar(0)->toolTip(), QStringLiteral("25%"));
        QCOMPARE(d.exportingTable()->item(0, 3)->text(), QStringLiteral("4"));
        QVERIFY(!d.RowBar(0)->isHidden());
    }

    // A time span's download names its file in the download folder, which is the path the engine
    // gets and the one the list keeps.
    void timeSpanDownloadNamesItsFile()
    {
        CDownloadDialog d(nullptr);
        VG_Record_File_Info span = Entry(Gate, 2, Stamp(9, 0, 0));
        span.tEnd = Stamp(9, 30, 0);
        QVERIFY(d.AddDownloadTask(DownloadTask::FromEntry(span, DownloadTask::KindTimeSpan)));
        Posts().posted.clear();
        d.StartNextTask();
        QVERIFY(d.Busy());
        const QList<Inner_Msg_t> starts = Posts().Of(MSG_PB_START);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(int(PbStart::mode(starts[0])), 3);
        const QFileInfo file(DownloadPath(starts[0]));
        QCOMPARE(file.fileName(),
                 CDownloadDialog::TimeDownloadName(QStringLiteral("10.0.0.12"), 2, Stamp(9, 0, 0), Stamp(9, 30, 0),
                                                   QStringLiteral(".h264")));
        QCOMPARE(file.absolutePath(), QDir(folder.filePath(QStringLiteral("remote"))).absolutePath());
        QCOMPARE(TaskOf(d, 0)->strLocalPath, DownloadPath(starts[0]));
    }

    // Start and end read as times of day, midnight included.
    void rowTimesHaveTwoDigitFields()
    {
        CDownloadDialog d(nullptr);
        VG_Record_File_Info span = Entry(Gate, 2, Stamp(0, 0, 0));
        span.tEnd = Stamp(0, 5, 0);
        QVERIFY(d.AddDownloadTask(DownloadTask::FromEntry(span, DownloadTask::KindTimeSpan)));
        QCOMPARE(d.exportingTable()->item(0, 1)->text(), QStringLiteral("2024.03.05    00:00:00"));
        QCOMPARE(d.exportingTable()->item(0, 2)->text(), QStringLiteral("2024.03.05    00:05:00"));
    }

    void columnWidths()
    {
        CDownloadDialog d(nullptr);
        d.resize(530, 400);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QList<int> exporting, exported;
        for (int c = 0; c < 6; ++c) {
            exporting << d.exportingTable()->columnWidth(c);
            exported << d.exportedTable()->columnWidth(c);
        }
        QCOMPARE(exporting, (QList<int>{102, 91, 91, 51, 102, 61}));
        QCOMPARE(exported, (QList<int>{102, 91, 91, 51, 91, 71}));
    }
};

QTEST_MAIN(TestDownloadDialog)
#include "TestDownloadDialog.moc"
