// The playback page on the device simulator: recordings played by file and by time in one window and
// in nine windows, synchronised and apart; pause, speed, frame steps and seeks reaching the engine and
// shown by the controls; the end of a recording; clips cut and played back by the play library.
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "PlaybackPageRig.h"
#include "PlaybackTestTools.h"
#include "app/CDesktopSeam.h"
#include "decode/CDecodeChannel.h"
#include "decode/CDecodeChannelMgr.h"
#include "engine/PlayedFile.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CPlaybackDeviceTree.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "pages/playback/CTimeClipDialog.h"
#include "widgets/CDialogSeam.h"

#include <QTableWidget>
#include <QTreeWidget>

namespace {
const int kWait = 60000;
// A span of twelve recordings (4 s at the start of each hour): windows that the test checks one by
// one go on playing meanwhile, where the newest recording alone runs out on a loaded machine.
const int kManyRecordings = 12 * 3600;

CPlayWndInfo *Record(int wnd)
{
    return CAppContext::GetInstance()->GetPlaybackWnd(wnd);
}
} // namespace

class TestPlaybackPageSim : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    PlaybackPageRig rig;

    CVideoWnd *Grid() const { return rig.page->Grid(); }

    RecordResultCopy Found(int channel)
    {
        RecordResultCopy r;
        rig.Search(channel, &r);
        return r;
    }

    void Activate(int wnd)
    {
        Grid()->SetActiveWnd(wnd);
        if (CAppContext::GetInstance()->m_nActivePlaybackWnd != wnd)
            emit Grid()->sig_activeWnd(wnd);
    }

    // Files [first, last] of a channel's search chosen in the results dialog, played in window `wnd`.
    int PlayFiles(int wnd, int channel, int first, int count)
    {
        const RecordResultCopy found = Found(channel);
        if (found.total < first + count)
            return 0;
        Activate(wnd);
        Series_Play_Info_t info;
        info.lDevID = rig.fx.device;
        info.nChannel = channel;
        info.vecFiles.assign(found.files.begin() + first, found.files.begin() + first + count);
        rig.page->slot_StartFilePlayback(info);
        return Record(wnd)->m_nPlaybackId;
    }

    // The last `seconds` of the channel's recordings played by time in window `wnd`.
    int PlayByTime(int wnd, int channel, int seconds = 40)
    {
        TimePlaybackInfo info;
        if (!rig.LastSpan(channel, seconds, wnd, &info))
            return 0;
        CPlaybackHandle::GetInstance()->StartTimePlayback(&info, false);
        return info.sessionId;
    }

    CPlaybackSession *Session(int channel) { return rig.fx.Session(rig.fx.device, channel); }

    // The operator's search in the Device panel over the channels given, on the day of the
    // recordings; true when the panel's search button is enabled again.
    bool SearchInPanel(const QList<int> &channels, const QDate &day)
    {
        CPlaybackMenuwnd *panel = rig.page->DevicePanel();
        if (!PlaybackTestTools::StartSearch(panel, rig.fx.device, channels, day))
            return false;
        const bool done = QTest::qWaitFor([&] { return panel->searchButton()->isEnabled(); }, kWait);
        if (!done)
            qWarning("the search of %d channels did not end", int(channels.size()));
        return done;
    }

    // The day bar's cursor put at the time of day of `at`.
    void SetBarTime(const QTime &at)
    {
        short h = short(at.hour()), m = short(at.minute()), s = short(at.second());
        Grid()->SetTimerSliderPose(h, m, s);
    }

    // A double click on the day bar at `at`.
    void PlayFromDayBar(const QDateTime &at)
    {
        SetBarTime(at.time());
        emit Grid()->sig_TimerSliderdbClicked(Grid()->activeWndNo());
    }

private slots:
    void initTestCase()
    {
        CPlayBackMdl::SetPollIntervalMs(200);
        QVERIFY(m_data.isValid());
        QVERIFY(rig.Setup(9, m_data.path()));
        rig.page->resize(1280, 760);
        rig.page->show();
    }

    void cleanupTestCase()
    {
        rig.Teardown();
        CPlayBackMdl::SetPollIntervalMs(5000);
    }

    void cleanup()
    {
        QVERIFY(rig.ResetDeviceClock());
        CPlaybackHandle::GetInstance()->CloseAllWindows();
        QTRY_VERIFY_WITH_TIMEOUT(!Session(0) && !Session(1) && !Session(8), kWait);
        rig.dispatched.clear();
    }

    // Two files in one window: the first plays to its end, the second follows under the same play
    // id, and the end of the second frees the window.
    void recordingPlaysToItsEnd()
    {
        const RecordResultCopy found = Found(0);
        QVERIFY(found.total > 3);
        const int id = PlayFiles(0, 0, found.total - 2, 2);
        QVERIFY(id > 0);
        QVERIFY(rig.WaitFrames(0, 5));
        QTRY_VERIFY_WITH_TIMEOUT(Record(0)->m_nBeginTime == found.files.back().tStart, kWait);
        QCOMPARE(Record(0)->m_nPlaybackId, id);
        QTRY_COMPARE_WITH_TIMEOUT(Record(0)->m_nMode, 0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!Session(0), kWait);
    }

    // The window's buttons reach the playback worker, and the controls show what they did.
    void controlsReachTheEngine()
    {
        const RecordResultCopy found = Found(1);
        const int id = PlayFiles(1, 1, 0, found.total);
        QVERIFY(id > 0);
        QVERIFY(rig.WaitFrames(1, 5));
        QCOMPARE(rig.ReplyResult(MSG_PB_START), 0);

        emit Grid()->sig_OnWndBtnClick(1, Btn_Pause);
        QCOMPARE(rig.ReplyResult(MSG_PB_PAUSE), 0);
        QVERIFY(Session(1)->IsPaused());
        QCOMPARE(Grid()->GetWndBtnState(1, Btn_Pause), 1);
        // One picture at a time while paused.
        CDecodeChannel *decode = CDecodeChannelMgr::GetInstance()->GetChannel(76);
        const quint64 before = rig.Frames(1);
        QVERIFY(decode->OneByOne(0));
        QVERIFY(rig.WaitFrames(1, before + 1, 10000));
        emit Grid()->sig_OnWndBtnClick(1, Btn_Pause);
        QCOMPARE(rig.ReplyResult(MSG_PB_PAUSE), 0);
        QVERIFY(!Session(1)->IsPaused());
        QCOMPARE(Grid()->GetWndBtnState(1, Btn_Pause), 0);

        emit Grid()->sig_OnWndBtnClick(1, Btn_Fast);
        QCOMPARE(rig.ReplyResult(MSG_PB_SPEED), 0);
        emit Grid()->sig_OnWndBtnClick(1, Btn_Fast);
        QCOMPARE(rig.ReplyResult(MSG_PB_SPEED), 0);
        QCOMPARE(Record(1)->m_nSpeed, 4096);
        QTRY_COMPARE(Grid()->findChild<QLabel *>(QStringLiteral("videoSpeed"))->text(), QStringLiteral("4X"));
        emit Grid()->sig_OnWndBtnClick(1, Btn_Slow);
        QCOMPARE(rig.ReplyResult(MSG_PB_SPEED), 0);
        QCOMPARE(Record(1)->m_nSpeed, 2048);

        // A seek by the progress slider: the worker answers and the window plays at normal speed again.
        emit Grid()->sig_SliderMoved(1, 500);
        QCOMPARE(rig.ReplyResult(MSG_PB_SEEK), 0);
        QTRY_COMPARE(Record(1)->m_nSpeed, 1024);
        QVERIFY(!Record(1)->m_bSeekPending);
        QTRY_COMPARE(Grid()->findChild<QLabel *>(QStringLiteral("videoSpeed"))->text(), QStringLiteral("1X"));
        const quint64 afterSeek = rig.Frames(1);
        QVERIFY(rig.WaitFrames(1, afterSeek + 5));

        emit Grid()->sig_OnWndBtnClick(1, Btn_Close);
        QCOMPARE(rig.ReplyResult(MSG_PB_STOP), 0);
        QCOMPARE(Record(1)->m_nMode, 0);
    }

    // One channel by time: pictures of the span, the cursor follows, and the end of the span stops it.
    void oneWindowByTime()
    {
        Activate(2);
        const int id = PlayByTime(2, 2, 12);
        QVERIFY(id > 0);
        QVERIFY(rig.WaitFrames(2, 5));
        QVERIFY(Record(2)->m_bTimePlayback);
        QTRY_COMPARE_WITH_TIMEOUT(Record(2)->m_nMode, 0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!Session(2), kWait);
    }

    // Nine channels in step: pause, speed and seek of one window act on all nine; apart, a
    // window's pause leaves the others playing.
    void nineWindowsInStep()
    {
        std::vector<TimePlaybackInfo> list;
        for (int ch = 0; ch < 9; ++ch) {
            TimePlaybackInfo info;
            QVERIFY(rig.LastSpan(ch, kManyRecordings, ch, &info));
            list.push_back(info);
        }
        CPlaybackHandle::GetInstance()->StartTimePlaybackList(list);
        for (int i = 0; i < 9; ++i)
            QVERIFY2(rig.WaitFrames(i, 3), qPrintable(QString::number(i)));
        emit Grid()->sig_OnWndBtnClick(4, Btn_Pause);
        for (int ch = 0; ch < 9; ++ch)
            QTRY_VERIFY_WITH_TIMEOUT(Session(ch) && Session(ch)->IsPaused(), kWait);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(Grid()->GetWndBtnState(i, Btn_Pause), 1);
        emit Grid()->sig_OnWndBtnClick(4, Btn_Pause);
        for (int ch = 0; ch < 9; ++ch)
            QTRY_VERIFY_WITH_TIMEOUT(!Session(ch)->IsPaused(), kWait);
        // The day bar's release seeks every window to the same time.
        Activate(4);
        SetBarTime(QDateTime::fromSecsSinceEpoch(list[4].rangeStart + 10).time());
        rig.dispatched.clear();
        emit Grid()->sig_TimerSliderReleased(4);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(rig.ReplyResult(MSG_PB_SEEK), 0);
        for (int i = 0; i < 9; ++i)
            QVERIFY(rig.WaitFrames(i, rig.Frames(i) + 2));
        // Stop closes all nine.
        emit Grid()->sig_OnWndBtnClick(0, Btn_Stop);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(Record(i)->m_nMode, 0);
        QVERIFY(!CPlaybackHandle::GetInstance()->syncPlayback);

        // Apart: two windows by time; one pauses, the other plays on.
        QVERIFY(PlayByTime(0, 0, kManyRecordings) > 0);
        QVERIFY(PlayByTime(1, 1, kManyRecordings) > 0);
        QVERIFY(rig.WaitFrames(0, rig.Frames(0) + 3) && rig.WaitFrames(1, rig.Frames(1) + 3));
        emit Grid()->sig_OnWndBtnClick(0, Btn_Pause);
        QTRY_VERIFY_WITH_TIMEOUT(Session(0)->IsPaused(), kWait);
        QVERIFY(!Session(1)->IsPaused());
        QVERIFY(rig.WaitFrames(1, rig.Frames(1) + 5));
    }

    // The operator searches one channel in the Device panel, sees its recordings in the results
    // dialog and on the day bar, and double-clicks the bar: the active window plays it by time alone.
    void oneChannelFromTheDayBar()
    {
        const RecordResultCopy found = Found(2);
        QVERIFY(!found.files.empty());
        const QDateTime last = QDateTime::fromSecsSinceEpoch(found.files.back().tStart);
        Activate(5);
        QVERIFY(SearchInPanel({2}, last.date()));
        QTRY_VERIFY(rig.page->ResultsDialog()->table()->rowCount() > 0);
        QCOMPARE(Grid()->playbackViewType(), PlaybackView_Time);
        const int second = last.time().msecsSinceStartOfDay() / 1000;
        QCOMPARE(rig.page->Timeline()[second] >> 24, 0xFFu);
        const quint64 before = rig.Frames(5);
        PlayFromDayBar(last);
        QVERIFY(Record(5)->m_bTimePlayback);
        QCOMPARE(Record(5)->m_nChannel, 2);
        QCOMPARE(Grid()->ShowWndNo(), 1);
        QVERIFY(!CPlaybackHandle::GetInstance()->syncPlayback);
        QVERIFY(rig.WaitFrames(5, before + 5));
        // A second double click on the playing window only seeks it, here inside the newest
        // recording: a point before it lies on the day before when it starts at midnight, off the bar.
        rig.dispatched.clear();
        PlayFromDayBar(last.addSecs(PlaybackFixture::RecordSeconds / 2));
        QCOMPARE(rig.ReplyResult(MSG_PB_SEEK), 0);
        QCOMPARE(Record(5)->m_nChannel, 2);
        emit Grid()->sig_OnWndBtnClick(5, Btn_Split9);
    }

    // Seeks on the day bar of a channel paused in window 5, by the device's clock at midday or just
    // after midnight, in a playback of the searched day or of a span that runs past midnight. The
    // point is `offset` seconds from the start of the newest recording (4 s long, nothing after
    // it); on the bar of a day it is that time of the day shown. A seek the device takes plays on at
    // normal speed; one it refuses closes the window.
    void dayBarSeeks_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("span");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("taken");
        QTest::newRow("start of a recording") << 12 << false << 0 << true;
        QTest::newRow("inside a recording") << 12 << false << 2 << true;
        QTest::newRow("before a recording") << 12 << false << -8 << true;
        QTest::newRow("end of the newest recording") << 12 << false << 4 << false;
        QTest::newRow("hour 0, start") << 0 << false << 0 << true;
        QTest::newRow("hour 0, inside") << 0 << false << 2 << true;
        QTest::newRow("hour 0, end of the day shown") << 0 << false << -8 << false;
        QTest::newRow("past midnight, after it") << 0 << true << 2 << true;
        QTest::newRow("past midnight, before it") << 0 << true << -8 << true;
        QTest::newRow("past midnight, end of the span") << 0 << true << 4 << false;
    }
    void dayBarSeeks()
    {
        QFETCH(int, hour);
        QFETCH(bool, span);
        QFETCH(int, offset);
        QFETCH(bool, taken);
        QVERIFY(rig.SetDeviceClock(QDateTime(QDate::currentDate(), QTime(hour, 0, 30))));
        const RecordResultCopy found = Found(2);
        QVERIFY(!found.files.empty());
        const QDateTime last = QDateTime::fromSecsSinceEpoch(found.files.back().tStart);
        QCOMPARE(last.time(), QTime(hour, 0));
        Activate(5);
        const quint64 before = rig.Frames(5);
        if (span) {
            QVERIFY(PlayByTime(5, 2, 40) > 0);
        } else {
            QVERIFY(SearchInPanel({2}, last.date()));
            PlayFromDayBar(last);
        }
        QVERIFY(rig.WaitFrames(5, before + 3));
        emit Grid()->sig_OnWndBtnClick(5, Btn_Pause);
        QCOMPARE(rig.ReplyResult(MSG_PB_PAUSE), 0);
        QCOMPARE(Record(5)->m_nPlayState, 2);

        const QDateTime at = last.addSecs(offset);
        const QDateTime expected = span ? at : QDateTime(last.date(), at.time());
        const int id = Record(5)->m_nPlaybackId;
        SetBarTime(at.time());
        rig.dispatched.clear();
        emit Grid()->sig_TimerSliderReleased(5);
        TimePlaybackInfo record;
        QVERIFY(CPlaybackStore::GetInstance()->GetTimePlayback(id, &record));
        QCOMPARE(QDateTime::fromSecsSinceEpoch(record.playFrom), expected);
        const int result = rig.ReplyResult(MSG_PB_SEEK);
        if (!taken) {
            QVERIFY(result != 0);
            QTRY_COMPARE_WITH_TIMEOUT(Record(5)->m_nMode, 0, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!Session(2), kWait);
            return;
        }
        QCOMPARE(result, 0);
        QCOMPARE(Record(5)->m_nPlaybackId, id);
        QCOMPARE(Record(5)->m_nPlayState, 1);
        QTRY_COMPARE(Grid()->GetWndBtnState(5, Btn_Pause), 0);
        QVERIFY(rig.WaitFrames(5, rig.Frames(5) + 3));
    }

    // Several checked channels played from the day bar take windows 0 upward in step, in the
    // smallest layout that holds them, whatever window was active.
    void channelsInStepFromTheDayBar_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("layout");
        QTest::newRow("three") << 3 << 4;
        QTest::newRow("nine") << 9 << 9;
    }
    void channelsInStepFromTheDayBar()
    {
        QFETCH(int, channels);
        QFETCH(int, layout);
        const RecordResultCopy found = Found(0);
        QVERIFY(!found.files.empty());
        const QDateTime last = QDateTime::fromSecsSinceEpoch(found.files.back().tStart);
        Activate(5);
        QList<int> checked;
        for (int c = 0; c < channels; ++c)
            checked << c;
        QVERIFY(SearchInPanel(checked, last.date()));
        QList<quint64> before;
        for (int i = 0; i < 9; ++i)
            before << rig.Frames(i);
        PlayFromDayBar(last);
        QVERIFY(CPlaybackHandle::GetInstance()->syncPlayback);
        QCOMPARE(Grid()->ShowWndNo(), layout);
        for (int i = 0; i < channels; ++i) {
            QCOMPARE(Record(i)->m_nChannel, i);
            QVERIFY(Grid()->GetHWND(i)->isVisible());
            QVERIFY2(rig.WaitFrames(i, before[i] + 3), qPrintable(QString::number(i)));
        }
        // A double click on a free window during synchronous playback closes them all.
        emit Grid()->sig_OnWndBtnClick(1, Btn_Close);
        Activate(1);
        PlayFromDayBar(last);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(Record(i)->m_nMode, 0);
        QVERIFY(!CPlaybackHandle::GetInstance()->syncPlayback);
        emit Grid()->sig_OnWndBtnClick(0, Btn_Split9);
    }

    // A span cut with the time clip dialog of a window playing by time goes to the download list as
    // a time-span task; the window closes. No adapter downloads a time span, so the device refuses
    // it and the task fails; clips of a window are cut and played back below.
    void timeClipGoesToTheDownloadList()
    {
        Activate(3);
        QVERIFY(PlayByTime(3, 3, 60) > 0);
        QVERIFY(Record(3)->m_bTimePlayback);
        const QDate day = QDateTime::fromSecsSinceEpoch(Record(3)->m_nBeginTime).date();
        CDialogSeam::Scope seam;
        CDialogSeam::answerWith([](QDialog *d) {
            auto *dialog = qobject_cast<CTimeClipDialog *>(d);
            if (!dialog)
                return 0;
            dialog->form.StartTimeEdit->setTime(QTime(10, 0, 0));
            dialog->form.EndTimeEdit->setTime(QTime(10, 5, 0));
            dialog->form.btnDownSeleted->click();
            return dialog->result();
        });
        CDownloadDialog *list = rig.page->DownloadDialog();
        const int row = list->exportingTable()->rowCount();
        emit Grid()->sig_OnWndBtnClick(3, Btn_Download);
        QCOMPARE(CDialogSeam::takeShown().size(), 1);
        QCOMPARE(Record(3)->m_nMode, 0);
        QVERIFY(list->isVisible());
        QCOMPARE(list->exportingTable()->rowCount(), row + 1);
        const DownloadTask *task = list->TaskAtRow(row);
        QVERIFY(task);
        QCOMPARE(task->nKind, int(DownloadTask::KindTimeSpan));
        QCOMPARE(task->nDevID, rig.fx.device);
        QCOMPARE(task->nChannel, 3);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(task->tStart), QDateTime(day, QTime(10, 0, 0)));
        QCOMPARE(QDateTime::fromSecsSinceEpoch(task->tEnd), QDateTime(day, QTime(10, 5, 0)));
        // The device refuses the span: the task fails and the queue is free again.
        list->StartNextTask();
        QCOMPARE(list->CurrentRow(), row);
        QTRY_COMPARE_WITH_TIMEOUT(task->nState, int(DownloadTask::Failed), 20000);
        QVERIFY(!list->Busy());
        list->exportingTable()->item(row, 0)->setCheckState(Qt::Checked);
        list->btnDelete1_click();
        QCOMPARE(list->exportingTable()->rowCount(), row);
        list->hide();
    }

    // "Play" on a picture row of the device: the page fetches it into "tmp.jpg" of the working
    // folder with its progress hidden, and when the fetch ends the desktop's viewer opens the file.
    void pictureRowOpensWhenFetched()
    {
        const RecordResultCopy found = Found(1);
        QVERIFY(found.total > 0);
        QTemporaryDir folder;
        struct Back
        {
            QString dir = QDir::currentPath();
            ~Back() { QDir::setCurrent(dir); }
        } back;
        QVERIFY(QDir::setCurrent(folder.path()));
        CDesktopSeam::Scope desktop;
        Activate(1);
        Series_Play_Info_t info;
        info.lDevID = rig.fx.device;
        info.nChannel = 1;
        info.bPicture = 1;
        info.bHideProgress = 1;
        info.vecFiles.assign(found.files.end() - 1, found.files.end());
        rig.page->slot_StartFilePlayback(info);
        const QString fetched = QFileInfo(QStringLiteral("tmp.jpg")).absoluteFilePath();
        QTRY_COMPARE_WITH_TIMEOUT(CDesktopSeam::opened(), QList<QUrl>{QUrl::fromLocalFile(fetched)}, kWait);
        QVERIFY(QFileInfo(fetched).size() > 0);
        QCOMPARE(Record(1)->m_nMode, 0); // nothing played in the window
    }

    // A clip of a playing window is written in the record folder and plays in the play library.
    void clipPlaysBack()
    {
        Activate(3);
        const quint64 before = rig.Frames(3);
        QVERIFY(PlayByTime(3, 3, kManyRecordings) > 0);
        QVERIFY(rig.WaitFrames(3, before + 3));
        QString name;
        QVERIFY(rig.page->MakeMediaFileName(2, 3, name, 0));
        emit Grid()->sig_OnWndBtnClick(3, Btn_Clip);
        QVERIFY(Record(3)->m_bRecording);
        QCOMPARE(Grid()->GetWndBtnState(3, Btn_Clip), 1);
        const QString path = Record(3)->m_strRecordFile;
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Net_Live_4_3_StartTime_")));
        QVERIFY(rig.WaitFrames(3, rig.Frames(3) + 50));
        emit Grid()->sig_OnWndBtnClick(3, Btn_Clip);
        QVERIFY(!Record(3)->m_bRecording);
        QVERIFY(QFileInfo(path).size() > 1000);
        PlayedFile played;
        played.PlayToEnd(LiveFixture::SimFac, QFile::encodeName(path));
        QVERIFY2(played.Whole(10, PlaybackFixture::MainWidth), played.Describe().constData());
    }
};

QTEST_MAIN(TestPlaybackPageSim)
#include "TestPlaybackPageSim.moc"
