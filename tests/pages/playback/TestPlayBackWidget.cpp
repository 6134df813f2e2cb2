// The playback page driven offscreen with a stand-in main window that keeps what the controller
// posts: the answers and notifications of the pump thread, the window buttons, the context menu,
// snapshot names and the time clip. The simulator tests are in TestPlaybackPageSim.
#include <QtTest>
#include <future>
#include <thread>

#include "PlaybackTestTools.h"
#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "decode/CDecodeChannelMgr.h"
#include "model/CDataCenter.h"
#include "model/CPlaybackStore.h"
#include "msg/LogicMsgIds.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/PageDevices.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CPlaybackHandle.h"
#include "video/CPlaybackHost.h"
#include "widgets/CDialogSeam.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <cstring>

namespace {
// Event values that Notify puts in a playback notification. A Position notice carries the play
// position in its value; in the file tests 10000 ends a file. A Failure notice makes the page stop
// the playback or download it names.
enum { Position = 3, Failure = 7 };
// Modes of a notification, one per kind of session the handle runs. The failure test also compares
// a stop's mode with TimeDownload.
enum { File = 0, Time = 1, FileDownload = 2, TimeDownload = 3 };

// The kept posts, and the window resets handed back to the page as the main window does.
class PageHost : public PlaybackTestTools::KeptPosts
{
public:
    // Null until initTestCase hands the page over, and cleared again before the page is deleted.
    // Any reset arriving during teardown then goes nowhere instead of into a freed widget.
    CPlayBackWidget *page = nullptr;

    // Hands the controller's window resets back to the page, as the main window would. Without
    // this, a closed window would keep its button states in the grid.
    void ResetWndBtnStatus(int wnd) override
    {
        if (page)
            page->ResetWndBtnStatus(wnd);
    }
};

// Builds the notification the pump thread would deliver. The session field carries the play id the
// page looks its window up by, and the value field carries the position or is 0 for failures.
Inner_Msg_t Notify(int event, int mode, int playId, int position)
{
    Inner_Msg_t m;
    m.msgId = MSG_NTF_PLAYBACK;
    m.kind = MSG_KIND_NOTIFY;
    PlaybackNotify::event(m) = event;
    PlaybackNotify::mode(m) = mode;
    PlaybackNotify::session(m) = playId;
    PlaybackNotify::value(m) = position;
    return m;
}

// Starts from a copy of the request, so its session, window, query id and other fields come back
// unchanged. Only the kind and result are set; the tests pass -1 as a result the page treats as
// refused or failed.
Inner_Msg_t ReplyTo(const Inner_Msg_t &request, int result = 0)
{
    Inner_Msg_t m = request;
    m.kind = MSG_KIND_REPLY;
    m.result = result;
    return m;
}

// The application context's per-window playback record, which is where the page keeps mode, speed,
// play state and seek marks.
CPlayWndInfo *Record(int wnd)
{
    return CAppContext::GetInstance()->GetPlaybackWnd(wnd);
}
} // namespace

class TestPlayBackWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The device list the data center reads; initTestCase adds the two devices the tests play
    // from.
    PageDevices m_devices;
    PageHost m_host;
    CPlayBackWidget *m_page = nullptr;
    // Id of a device whose name holds "../" parts, used to check that media file names stay in
    // their folders.
    int m_escaping = 0;
    // Id of the plain device that PlayFiles and PlayByTime use unless told otherwise.
    int m_door = 0;

    CVideoWnd *Grid() const { return m_page->Grid(); }

    // Emits the grid's activation signal as a click would. It then checks that the context's
    // active playback window followed, because several page actions work on the active window
    // rather than the one that sent them.
    void Activate(int wnd)
    {
        emit Grid()->sig_activeWnd(wnd);
        QCOMPARE(CAppContext::GetInstance()->m_nActivePlaybackWnd, wnd);
    }

    // The results dialog's choice of `files` recordings of channel 1 (of Door unless another device
    // is named), played in window `wnd`; the play id.
    int PlayFiles(int wnd, int files) { return PlayFiles(wnd, files, m_door); }
    // Each file is 60 seconds long and follows the previous one. For files = 2 the list is
    // 1700000000 to 1700000060 and then 1700000060 to 1700000120. Take removes the start post from
    // the kept list, so later counts see only what the test itself caused. The result is 0 when no
    // start was posted.
    int PlayFiles(int wnd, int files, int device)
    {
        Activate(wnd);
        Series_Play_Info_t info;
        info.lDevID = device;
        info.nChannel = 1;
        for (int i = 0; i < files; ++i) {
            VG_Record_File_Info e;
            // Zeroes every field of the entry, so that only the device, channel and times set
            // below differ from zero.
            std::memset(&e, 0, sizeof e);
            e.dwDeviceId = uint32_t(device);
            e.bChannel = 1;
            e.tStart = 1700000000 + i * 60;
            e.tEnd = e.tStart + 60;
            info.vecFiles.push_back(e);
        }
        m_page->slot_StartFilePlayback(info);
        const QList<Inner_Msg_t> starts = m_host.Take(MSG_PB_START);
        return starts.isEmpty() ? 0 : int(PbStart::session(starts.last()));
    }

    // A search of channel 2 of Door at 10.0.0.9 in the store, and the request of its answer.
    Inner_Msg_t StoredQuery(int id, bool picture, bool local)
    {
        RecordQueryInfo q;
        std::memset(&q, 0, sizeof q);
        q.bPicture = picture ? 1 : 0;
        q.nRequestId = id;
        q.dwDeviceId = uint32_t(m_door);
        q.nChannel = 1;
        q.nLocal = local ? 1 : 0;
        // Bounded copy; the address stays terminated within the field.
        qstrncpy(q.szDeviceAddress, "10.0.0.9", sizeof q.szDeviceAddress);
        CPlaybackStore::GetInstance()->SetRecordQuery(id, &q);
        Inner_Msg_t request;
        request.msgId = MSG_PB_QUERY_FILE;
        PbQuery::queryId(request) = id;
        return request;
    }

    int PlayByTime(int wnd) { return PlayByTime(wnd, m_door); }
    // A time playback of channel index 2 in window wnd, played from the start of its span; the
    // default span is one hour. StartTimePlayback writes the session id back into info. The start
    // post is dropped here. Unlike PlayFiles, this does not activate the window.
    int PlayByTime(int wnd, int device, int32_t start = 1700000000, int32_t end = 1700003600)
    {
        TimePlaybackInfo info;
        info.deviceId = device;
        info.channel = 2;
        info.rangeStart = start;
        info.playFrom = start;
        info.rangeEnd = end;
        info.windowIndex = wnd;
        CPlaybackHandle::GetInstance()->StartTimePlayback(&info, false);
        m_host.Take(MSG_PB_START);
        return info.sessionId;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_devices.Open());
        // Its name lets mediaFilesStayInTheirFolders check that path parts in a device name are
        // flattened. Both ids must be positive for the tests to use them.
        m_escaping = m_devices.Add("../../etc/x", "127.0.0.1");
        m_door = m_devices.Add("Door", "127.0.0.1");
        QVERIFY(m_escaping > 0 && m_door > 0);
        CAppContext *context = CAppContext::GetInstance();
        // Snapshots and clips are written under the temporary directory, and the media file test
        // compares paths against these two folders.
        context->m_strPicturePath = m_dir.filePath("pictures");
        context->m_strHandleRecordPath = m_dir.filePath("records");
        // The speed steps reach the windows' decode channels too.
        QVERIFY(CDecodeChannelMgr::GetInstance()->CreateChannels(CDecodeChannelMgr::MaxChannels));
        // With this host and its bus, every post of the handle lands in m_host.posted and every
        // download status lands in m_host.flushed, where the tests read them.
        CPlaybackHandle::GetInstance()->SetHost(&m_host);
        CPlaybackHandle::GetInstance()->SetBus(m_host.Bus());
        m_page = new CPlayBackWidget;
        // Links the host to the page so that window resets reach the page.
        m_host.page = m_page;
        m_page->resize(1200, 700);
    }

    // Windows are closed while the page still exists. After that, host and bus are unhooked before
    // the singletons are released.
    void cleanupTestCase()
    {
        CPlaybackHandle::GetInstance()->CloseAllWindows();
        m_host.page = nullptr;
        delete m_page;
        CPlaybackHandle::GetInstance()->SetHost(nullptr);
        CPlaybackHandle::GetInstance()->SetBus(nullptr);
        CPlaybackHandle::ReleaseInstance();
        CDecodeChannelMgr::ReleaseInstance();
        CDataCenter::ReleaseInstance();
    }

    void cleanup()
    {
        CPlaybackHandle::GetInstance()->CloseAllWindows();
        // Delivers queued cross-thread signals left over from the test before the kept posts are
        // cleared. Each test then starts with nothing kept and all windows free.
        QCoreApplication::processEvents();
        m_host.posted.clear();
        m_host.flushed.clear();
    }

    void constructedAsTheFormSays()
    {
        // The form builds nine playback windows, all shown, and the context's records point at the
        // grid's own window widgets.
        QCOMPARE(Grid()->WndType(), WND_TYPE_PLAYBACK);
        QCOMPARE(Grid()->WndCount(), 9);
        QCOMPARE(Grid()->ShowWndNo(), 9);
        QVERIFY(m_page->DeviceTabShown());
        for (int i = 0; i < 9; ++i)
            QCOMPARE(Record(i)->m_pWnd, static_cast<QWidget *>(Grid()->GetHWND(i)));
        auto *device = m_page->findChild<QPushButton *>(QStringLiteral("btnDevice"));
        QCOMPARE(device->text(), QStringLiteral("PlayBack.Device"));
        m_page->findChild<QPushButton *>(QStringLiteral("btnLocal"))->click();
        QVERIFY(!m_page->DeviceTabShown());
        device->click();
        QVERIFY(m_page->DeviceTabShown());
    }

    // A type the meta system does not know is dropped on the way into the GUI thread.
    void buttonStateCrossesThreads()
    {
        // Emitted from a second thread, so the signal is queued and only delivered once the GUI
        // thread runs its event loop. QTRY_COMPARE spins that loop until the state arrives.
        std::thread pump([this] { emit m_page->sig_SetWndBtnStatus(6, Btn_Clip, -1); });
        pump.join();
        QTRY_COMPARE(Grid()->GetWndBtnState(6, Btn_Clip), -1);
        // Leaves window 6 clean for the tests that use it later.
        Grid()->ResetWnd(6);
    }

    void layoutButtons()
    {
        QSignalSpy shown(m_page, &CPlayBackWidget::sig_ShowwndNo);
        // A layout change only changes how many windows are shown: window 0 stays free.
        m_page->slot_BtnClicked(0, Btn_Split6);
        QCOMPARE(Grid()->ShowWndNo(), 6);
        QCOMPARE(shown.takeFirst().at(0).toInt(), 6);
        QCOMPARE(Record(0)->m_nMode, 0);
        m_page->slot_BtnClicked(0, Btn_Split9);
        QCOMPARE(Grid()->ShowWndNo(), 9);
    }

    // Speed steps reach the engine and the window's speed; at the top and while paused nothing does.
    void speedAndPauseSteps()
    {
        const int id = PlayFiles(4, 1);
        QVERIFY(id > 0);
        QSignalSpy speed(m_page, &CPlayBackWidget::sig_SetSpeedInfo);
        // Normal speed 1024 doubles to 2048, 4096 and 8192. The fourth click is at the top and
        // posts nothing, which is why three speed posts and three signals are expected.
        for (int i = 0; i < 4; ++i)
            m_page->slot_BtnClicked(4, Btn_Fast);
        QCOMPARE(Record(4)->m_nSpeed, 8192);
        QCOMPARE(m_host.Take(MSG_PB_SPEED).size(), 3);
        QCOMPARE(speed.size(), 3);
        QCOMPARE(speed.last().at(1).toInt(), 8192);
        // A slower step halves the speed again, from 8192 to 4096.
        m_page->slot_BtnClicked(4, Btn_Slow);
        QCOMPARE(Record(4)->m_nSpeed, 4096);
        // Pausing sets the play state to 2 and the pause button state to 1.
        m_page->slot_BtnClicked(4, Btn_Pause);
        QCOMPARE(Grid()->GetWndBtnState(4, Btn_Pause), 1);
        QCOMPARE(Record(4)->m_nPlayState, 2);
        QCOMPARE(m_host.Take(MSG_PB_PAUSE).size(), 1);
        speed.clear();
        // While paused, a faster step posts nothing and signals no speed. The one speed post still
        // kept is the earlier Slow click's.
        m_page->slot_BtnClicked(4, Btn_Fast);
        QCOMPARE(speed.size(), 0);
        QCOMPARE(m_host.Take(MSG_PB_SPEED).size(), 1); // the one slower step only
    }

    // A seek resumes normal-speed playing, whatever the speed and pause were.
    void seekReplyResumesNormalPlaying()
    {
        PlayFiles(4, 1);
        // Two faster steps bring the speed to 4096 before the pause.
        m_page->slot_BtnClicked(4, Btn_Fast);
        m_page->slot_BtnClicked(4, Btn_Fast);
        m_page->slot_BtnClicked(4, Btn_Pause);
        QCOMPARE(Record(4)->m_nSpeed, 4096);
        emit Grid()->sig_SliderMoved(4, 500);
        const QList<Inner_Msg_t> seeks = m_host.Take(MSG_PB_SEEK);
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(int(PbSeek::position(seeks[0])), 500);
        // The seek stays pending until the reply arrives.
        QVERIFY(Record(4)->m_bSeekPending);
        QSignalSpy speed(m_page, &CPlayBackWidget::sig_SetSpeedInfo);
        // A successful reply clears the pending mark and puts speed and play state back to normal:
        // 1024 and playing (1). It signals the speed once and releases the pause button.
        m_page->OnLogicMsgAck(seeks[0], ReplyTo(seeks[0]));
        QCOMPARE(Record(4)->m_nSpeed, 1024);
        QCOMPARE(Record(4)->m_nPlayState, 1);
        QVERIFY(!Record(4)->m_bSeekPending);
        QCOMPARE(speed.size(), 1);
        QCOMPARE(Grid()->GetWndBtnState(4, Btn_Pause), 0);
    }

    // The day bar's seek of a paused window names that window, whose reply resumes it; window 0
    // stays free.
    void dayBarSeekResumesItsOwnWindow()
    {
        const int32_t start = 1700000000;
        const int id = PlayByTime(6, m_door, start, start + 3600);
        m_page->slot_BtnClicked(6, Btn_Pause);
        QCOMPARE(Record(6)->m_nPlayState, 2);
        m_host.posted.clear();
        // The day bar works in times of day, so the span start plus 600 seconds is turned into
        // local hours, minutes and seconds before the slider is set.
        QTime at = QDateTime::fromSecsSinceEpoch(start + 600).time();
        short h = short(at.hour()), m = short(at.minute()), s = short(at.second());
        Grid()->SetTimerSliderPose(h, m, s);
        emit Grid()->sig_TimerSliderReleased(6);
        const QList<Inner_Msg_t> seeks = m_host.Take(MSG_PB_SEEK);
        QCOMPARE(seeks.size(), 1);
        // The seek carries the session id and window 6; its reserved field is -1, as the day bar's
        // seeks have.
        QCOMPARE(int(PbSeek::session(seeks[0])), id);
        QCOMPARE(int(PbSeek::window(seeks[0])), 6);
        QCOMPARE(int(PbSeek::reserved(seeks[0])), -1);
        m_page->OnLogicMsgAck(seeks[0], ReplyTo(seeks[0]));
        QCOMPARE(Record(6)->m_nPlayState, 1);
        QTRY_COMPARE(Grid()->GetWndBtnState(6, Btn_Pause), 0);
        // Window 0 is neither started nor changed by another window's seek.
        QCOMPARE(Record(0)->m_nMode, 0);
        QCOMPARE(Record(0)->m_nPlayState, 0);
    }

    // A seek restarts the device's stream; when the device refuses the new start nothing plays any
    // more, and the window closes instead of showing a playback that is gone.
    void refusedSeekClosesTheWindow_data()
    {
        QTest::addColumn<bool>("byTime");
        QTest::newRow("file") << false;
        QTest::newRow("time") << true;
    }
    void refusedSeekClosesTheWindow()
    {
        QFETCH(bool, byTime);
        // File playback uses two files so that the window would still have a next file to chain
        // to.
        const int id = byTime ? PlayByTime(3) : PlayFiles(3, 2);
        m_host.posted.clear();
        if (byTime) {
            // PlayByTime did not activate window 3, so it is activated before the day bar's
            // release.
            Activate(3);
            emit Grid()->sig_TimerSliderReleased(3);
        } else {
            emit Grid()->sig_SliderMoved(3, 500);
        }
        const QList<Inner_Msg_t> seeks = m_host.Take(MSG_PB_SEEK);
        QCOMPARE(seeks.size(), 1);
        // Result -1 stands for the device refusing the new start. The window is freed (mode 0) and
        // exactly one stop is posted for that play id.
        m_page->OnLogicMsgAck(seeks[0], ReplyTo(seeks[0], -1));
        QCOMPARE(Record(3)->m_nMode, 0);
        const QList<Inner_Msg_t> stops = m_host.Take(MSG_PB_STOP);
        QCOMPARE(stops.size(), 1);
        QCOMPARE(int(PbStop::session(stops[0])), id);
    }

    // Positions of another window, of a pending seek and of the two seconds after it stay off the bar.
    void filePositionsReachTheActiveWindowOnly()
    {
        // Window 5 is played last, so it is the active one; window 2's positions must not reach
        // the bar.
        const int other = PlayFiles(2, 1);
        const int id = PlayFiles(5, 1);
        Grid()->SetProgressValue(2, 0);
        Grid()->SetProgressValue(5, 0);
        // The first notice belongs to window 2, which is not active, so its bar stays at 0.
        m_page->OnLogicMsgNotify(Notify(Position, File, other, 300));
        m_page->OnLogicMsgNotify(Notify(Position, File, id, 400));
        // Lets queued progress updates reach the grid before it is read.
        QCoreApplication::processEvents();
        QCOMPARE(Grid()->ProgressValue(2), 0);
        QCOMPARE(Grid()->ProgressValue(5), 400);
        // The slider move posts a seek, and the position of 110 reported while it is pending is
        // ignored.
        emit Grid()->sig_SliderMoved(5, 100);
        m_page->OnLogicMsgNotify(Notify(Position, File, id, 110));
        const QList<Inner_Msg_t> seeks = m_host.Take(MSG_PB_SEEK);
        m_page->OnLogicMsgAck(seeks[0], ReplyTo(seeks[0]));
        // Even after the reply, 120 is ignored because it falls within two seconds of the seek, so
        // the bar still reads 400.
        m_page->OnLogicMsgNotify(Notify(Position, File, id, 120));
        QCoreApplication::processEvents();
        QCOMPARE(Grid()->ProgressValue(5), 400);
        // Moving the seek time three seconds into the past puts the next report outside the two
        // seconds. It is shown, and the seek time is cleared to 0.
        Record(5)->m_nSeekTime = int(QDateTime::currentSecsSinceEpoch()) - 3;
        m_page->OnLogicMsgNotify(Notify(Position, File, id, 130));
        QCoreApplication::processEvents();
        QCOMPARE(Grid()->ProgressValue(5), 130);
        QCOMPARE(Record(5)->m_nSeekTime, 0);
    }

    // The end of each file starts the next in the same window under the same play id; the last closes it.
    void endOfFileChainsTheNextFile()
    {
        const int id = PlayFiles(1, 3);
        for (int file = 1; file <= 3; ++file) {
            // A position of 10000 ends the current file, and the page posts a stop for it.
            m_page->OnLogicMsgNotify(Notify(Position, File, id, 10000));
            QCOMPARE(m_host.Take(MSG_PB_STOP).size(), 1);
            const QList<Inner_Msg_t> starts = m_host.Take(MSG_PB_START);
            if (file < 3) {
                QCOMPARE(starts.size(), 1);
                QCOMPARE(int(PbStart::session(starts[0])), id);
                Series_Play_Info_t stored;
                QVERIFY(CPlaybackStore::GetInstance()->GetFilePlayback(id, &stored));
                // After the first of the three files ends, the stored index reads 1, the next
                // file's. The window keeps the same play id.
                QCOMPARE(stored.nFileIndex, file);
                QCOMPARE(Record(1)->m_nPlaybackId, id);
            } else {
                // The third end has no file after it: nothing starts and the window is freed.
                QCOMPARE(starts.size(), 0);
                QCOMPARE(Record(1)->m_nMode, 0);
            }
        }
    }

    // A time playback stops once its position reaches or passes the end of its span.
    void timePlaybackEnds_data()
    {
        QTest::addColumn<int>("beyond");
        QTest::addColumn<bool>("stops");
        QTest::newRow("before") << -1 << false;
        QTest::newRow("at") << 0 << true;
        QTest::newRow("past") << 4 << true;
    }
    void timePlaybackEnds()
    {
        QFETCH(int, beyond);
        QFETCH(bool, stops);
        const int32_t end = 1700003600;
        const int id = PlayByTime(3, m_door, end - 3600, end);
        // With end 1700003600, a beyond of -1 reports one second before the end and playing goes
        // on in mode 2. At 0 or +4 the page stops the session and frees the window.
        m_page->OnLogicMsgNotify(Notify(Position, Time, id, end + beyond));
        QCOMPARE(m_host.Take(MSG_PB_STOP).size(), stops ? 1 : 0);
        QCOMPARE(Record(3)->m_nMode, stops ? 0 : 2);
    }

    void failuresStopWhatFailed()
    {
        const int file = PlayFiles(0, 2);
        // Failures of file and time playback each free their window and post one stop, two in all.
        m_page->OnLogicMsgNotify(Notify(Failure, File, file, 0));
        QCOMPARE(Record(0)->m_nMode, 0);
        const int time = PlayByTime(1);
        m_page->OnLogicMsgNotify(Notify(Failure, Time, time, 0));
        QCOMPARE(Record(1)->m_nMode, 0);
        QCOMPARE(m_host.Take(MSG_PB_STOP).size(), 2);
        Series_Play_Info_t download;
        download.vecFiles.resize(1);
        std::memset(download.vecFiles.data(), 0, sizeof(VG_Record_File_Info));
        // A zero-filled entry is enough to open a download session whose id the failure can name.
        QVERIFY(CPlaybackHandle::GetInstance()->StartFileDownload(&download, m_dir.filePath("d.h264")));
        QSignalSpy flushed(m_page, &CPlayBackWidget::sig_FlushDownLoadStatus);
        m_page->OnLogicMsgNotify(Notify(Failure, FileDownload, download.lPlayID, 0));
        QCOMPARE(flushed.size(), 1);
        // Status 4 is the value CDownloadDialog's FlushDownLoadStatus treats as a failure of the
        // running task.
        QCOMPARE(flushed[0].at(1).toInt(), 4);
        QCOMPARE(m_host.Take(MSG_PB_STOP).size(), 1);
        // A time span's download that failed is stopped as well.
        TimePlaybackInfo span;
        span.rangeStart = 1700000000;
        span.rangeEnd = 1700003600;
        QVERIFY(CPlaybackHandle::GetInstance()->StartTimeDownload(&span, m_dir.filePath("t.h264")));
        m_page->OnLogicMsgNotify(Notify(Failure, TimeDownload, span.sessionId, 0));
        QCOMPARE(flushed.size(), 2);
        QCOMPARE(flushed[1].at(0).toULongLong(), qulonglong(span.sessionId));
        QCOMPARE(flushed[1].at(1).toInt(), 4);
        const QList<Inner_Msg_t> stops = m_host.Take(MSG_PB_STOP);
        QCOMPARE(stops.size(), 1);
        QCOMPARE(int(PbStop::session(stops[0])), span.sessionId);
        // The stop of the failed time-span download names its session and the TimeDownload mode.
        QCOMPARE(int(PbStop::mode(stops[0])), int(TimeDownload));
        // Unknown play ids change nothing.
        m_page->OnLogicMsgNotify(Notify(Failure, Time, 987654, 0));
        m_page->OnLogicMsgNotify(Notify(Failure, File, 987654, 0));
        QCOMPARE(m_host.Take(MSG_PB_STOP).size(), 0);
    }

    void decodePasswordNotice()
    {
        PlayFiles(2, 1);
        m_page->SetWndMessage(2, QStringLiteral("password!"));
        // The message may cross threads, so the check waits for it to reach the grid.
        QTRY_COMPARE(Grid()->Message(2), QStringLiteral("password!"));
        CPlaybackHandle::GetInstance()->CloseWindow(2);
        m_page->SetWndMessage(2, QStringLiteral("password!"));
        // Once window 2 is closed, the same message no longer shows: the grid's text reads empty.
        QTRY_COMPARE(Grid()->Message(2), QString());
    }

    void resetOutsideTheWindowsDoesNothing()
    {
        QSignalSpy reset(m_page, &CPlayBackWidget::sig_ResetWndBtnStatus);
        // Valid indices run from 0 to 8. Both 9 and -1 are outside that range and signal nothing,
        // while 8, the last window, signals once.
        m_page->ResetWndBtnStatus(9);
        m_page->ResetWndBtnStatus(-1);
        QCOMPARE(reset.size(), 0);
        m_page->ResetWndBtnStatus(8);
        QCOMPARE(reset.size(), 1);
    }

    // During synchronous playback pause, speed and stop act on every window.
    void synchronousButtons()
    {
        std::vector<TimePlaybackInfo> list(3);
        for (int i = 0; i < 3; ++i) {
            list[size_t(i)].channel = i;
            list[size_t(i)].rangeStart = 1700000000;
            list[size_t(i)].rangeEnd = 1700003600;
            list[size_t(i)].windowIndex = i;
        }
        // A list start plays windows 0 to 2 together. Each button below, pressed in one window, is
        // expected to act on all three.
        CPlaybackHandle::GetInstance()->StartTimePlaybackList(list);
        m_host.posted.clear();
        // One Pause click posts three pauses, and every window is marked paused (2) with its
        // button set.
        m_page->slot_BtnClicked(1, Btn_Pause);
        QCOMPARE(m_host.Take(MSG_PB_PAUSE).size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Record(i)->m_nPlayState, 2);
            QCOMPARE(Grid()->GetWndBtnState(i, Btn_Pause), 1);
        }
        m_page->slot_BtnClicked(1, Btn_Pause);
        m_page->slot_BtnClicked(0, Btn_Fast);
        QCOMPARE(m_host.Take(MSG_PB_SPEED).size(), 3);
        // Stop in one window frees all three and ends the synchronous mode.
        m_page->slot_BtnClicked(2, Btn_Stop);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Record(i)->m_nMode, 0);
        QVERIFY(!CPlaybackHandle::GetInstance()->syncPlayback);
    }

    void freeWindowButtonsOnlyReset()
    {
        // Window 7 plays nothing. Its buttons post no requests, and the Sound state set here is
        // reset to 0.
        Grid()->SetWndBtnState(7, Btn_Sound, 1);
        m_page->slot_BtnClicked(7, Btn_Fast);
        m_page->slot_BtnClicked(7, Btn_Download);
        QVERIFY(m_host.posted.isEmpty());
        QCOMPARE(Grid()->GetWndBtnState(7, Btn_Sound), 0);
    }

    // A clip that does not start leaves the window not recording, whoever asked for it.
    void clipThatDoesNotStart()
    {
        PlayFiles(5, 1);
        // A clip the handle fails to start leaves the window not recording. A Clip button press
        // afterwards also leaves the record and the button state off.
        QVERIFY(!CPlaybackHandle::GetInstance()->SetClipRecord(5, "", 0, true));
        QVERIFY(!Record(5)->m_bRecording);
        m_page->slot_BtnClicked(5, Btn_Clip);
        QVERIFY(!Record(5)->m_bRecording);
        QCOMPARE(Grid()->GetWndBtnState(5, Btn_Clip), 0);
    }

    // A device name never leads a snapshot or clip out of its folder.
    void mediaFilesStayInTheirFolders()
    {
        PlayFiles(3, 1, m_escaping);
        QString path;
        QVERIFY(m_page->MakeMediaFileName(1, 3, path, 0));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_dir.filePath("pictures")).absolutePath());
        // The slashes of "../../etc/x" become underscores, so the snapshot stays in the pictures
        // folder. The "_2_3" after the name is channel index 1 shown as 2, then window 3.
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral(".._.._etc_x_2_3CapTime_")));
        QVERIFY(m_page->MakeMediaFileName(2, 3, path, 2));
        // The clip goes to the records folder as an .mp4 file, and the folder is created when it
        // is missing.
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_dir.filePath("records")).absolutePath());
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("0_Net_.._.._etc_x_2_3_StartTime_")));
        QVERIFY(QFileInfo(path).fileName().endsWith(QStringLiteral(".mp4")));
        QVERIFY(QDir(m_dir.filePath("records")).exists());
        // A device the data center does not hold gives no name.
        PlayFiles(4, 1, 987654);
        QVERIFY(!m_page->MakeMediaFileName(1, 4, path, 0));
        QVERIFY(!m_page->MakeMediaFileName(3, 3, path, 0));
    }

    void regionSelectionAndTheContextMenu()
    {
        PlayFiles(2, 1);
        m_page->slot_BtnClicked(2, Btn_Zoom);
        // The zoom button puts the window into region selection, which the grid reads as function
        // parameter 2.
        QCOMPARE(Grid()->FunctionParam(2), 2);
        std::unique_ptr<QMenu> menu(m_page->BuildWndMenu(2));
        QList<QAction *> actions = menu->actions();
        // A playing window's menu has three entries. The first is the checked region entry, the
        // second a submenu of ten scales, and the third carries data 10.
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), QStringLiteral("PlayBack.Region enlarge"));
        QVERIFY(actions[0]->isChecked());
        QCOMPARE(actions[2]->data().toInt(), 10);
        QList<QAction *> scales = actions[1]->menu()->actions();
        QCOMPARE(scales.size(), 10);
        QCOMPARE(scales[4]->text(), QStringLiteral("5:4"));
        // Double click leaves the selection.
        emit Grid()->sig_DbClickWnd(2);
        QCOMPARE(Grid()->FunctionParam(2), 0);
        // The entries act on the active window, not the one clicked.
        Activate(2);
        std::unique_ptr<QMenu> free(m_page->BuildWndMenu(8));
        QCOMPARE(free->actions().size(), 2);
        // A free window's menu has two entries, the scale submenu first. Its seventh entry carries
        // data 19 and sets 16:9 on active window 2 while window 8, where the menu came from, is
        // left as it was.
        QAction *wide = free->actions()[0]->menu()->actions()[6];
        QCOMPARE(wide->data().toInt(), 19);
        const WndScase before = Grid()->getScaseType(8);
        wide->trigger();
        QCOMPARE(Grid()->getScaseType(2), Scase_16_9);
        QCOMPARE(Grid()->getScaseType(8), before);
        // Puts window 2's scale back for later tests.
        Grid()->setScaseType(before, 2);
    }

    // Record-search answers: failures and empty lists are told with the device's address and channel;
    // the answer of a search the operator has left is dropped silently. (Answers of the panel's own
    // searches are in TestPlaybackPageSim.)
    void searchAnswers()
    {
        CDialogSeam::Scope seam;
        // Two answers are queued, one for each of the two boxes this test expects to be shown.
        CDialogSeam::answerResult(1);
        CDialogSeam::answerResult(1);
        CPlaybackStore *store = CPlaybackStore::GetInstance();
        auto query = [this](int id, bool picture, bool local) { return StoredQuery(id, picture, local); };
        QSignalSpy box(m_page, &CPlayBackWidget::sig_Messagebox);
        QSignalSpy enabled(m_page->DevicePanel(), &CPlaybackMenuwnd::sig_EnableSearch);
        RecordQueryInfo gone;

        const Inner_Msg_t late = query(9000, false, false);
        // An empty result list for query 9000. That answer shows no box, enables the panel's
        // search once, and removes both the query and the result from the store.
        store->AppendRecordResult(9000, nullptr, 0);
        m_page->OnLogicMsgAck(late, ReplyTo(late));
        QCOMPARE(box.size(), 0);
        QCOMPARE(enabled.size(), 1);
        QVERIFY(enabled[0].at(0).toBool());
        QCOMPARE(store->GetRecordQuery(9000, &gone), -1);
        RecordResultCopy none;
        QCOMPARE(store->GetRecordResult(9000, &none), -1);

        const Inner_Msg_t failed = query(9001, false, true);
        // A failed reply names the address and channel index plus one, then the failure text.
        m_page->OnLogicMsgAck(failed, ReplyTo(failed, -1));
        QCOMPARE(box.takeFirst().at(0).toString(), QStringLiteral("10.0.0.9:2PlayBack.Query Failed!"));
        QCOMPARE(store->GetRecordQuery(9001, &gone), -1);

        const Inner_Msg_t empty = query(9002, true, true);
        store->AppendRecordResult(9002, nullptr, 0);
        // An empty answer to a picture search says there is no picture, with the same address and
        // channel prefix.
        m_page->OnLogicMsgAck(empty, ReplyTo(empty));
        QCOMPARE(box.takeFirst().at(0).toString(), QStringLiteral("10.0.0.9:2PlayBack.No Picture!"));
        QCOMPARE(CDialogSeam::takeShown().size(), 2);
        // The test removes 9002's entries itself, so later tests find the store without them.
        store->RemoveRecordResult(9002);
        store->RemoveRecordQuery(9002);
    }

    // A search answer from the pump thread is handled in the GUI thread, where the Device panel's
    // search chain lives.
    void searchAnswersReachTheGuiThread()
    {
        const Inner_Msg_t late = StoredQuery(9003, false, false);
        QThread *handledIn = nullptr;
        // A direct connection runs the lambda in whichever thread emits, so it records the thread
        // that actually handled the answer.
        const QMetaObject::Connection seen = connect(
            m_page->DevicePanel(), &CPlaybackMenuwnd::sig_EnableSearch, this,
            [&handledIn] { handledIn = QThread::currentThread(); }, Qt::DirectConnection);
        // The answer is given from a second thread, as the pump gives it.
        std::thread pump([this, late] { m_page->OnLogicMsgAck(late, ReplyTo(late)); });
        pump.join();
        // Waits in the event loop until the answer, forwarded to the GUI thread, has enabled the
        // search.
        QTRY_VERIFY(handledIn);
        disconnect(seen);
        QCOMPARE(handledIn, QThread::currentThread());
        RecordQueryInfo gone;
        QCOMPARE(CPlaybackStore::GetInstance()->GetRecordQuery(9003, &gone), -1);
    }

    // A double click on the day bar with no channel to play tells so in a box; the pump thread's
    // answers go on while it is open.
    void dayBarBoxLeavesThePumpFree()
    {
        CDialogSeam::Scope seam;
        Activate(6);
        Inner_Msg_t seek;
        seek.msgId = MSG_PB_SEEK;
        PbSeek::reserved(seek) = -1;
        // Window -1 and reserved -1 make a reply that names no window.
        PbSeek::window(seek) = -1;
        std::promise<void> answered;
        std::future<void> done = answered.get_future();
        std::thread pump;
        bool pumpRan = false;
        // Runs while the box is open. A second thread delivers the reply and the test waits up to
        // 20 seconds for it, so a pump blocked until the box closes shows up as pumpRan false
        // rather than a deadlock. Returning 1 answers the box.
        CDialogSeam::answerWith([&](QDialog *) {
            pump = std::thread([&] {
                m_page->OnLogicMsgAck(seek, ReplyTo(seek));
                answered.set_value();
            });
            // A pump stuck behind the page's lock is a failure, not a hang.
            pumpRan = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            return 1;
        });
        // No channel plays in active window 6, so the double click shows the box instead of
        // posting anything.
        emit Grid()->sig_TimerSliderdbClicked(6);
        // The pump thread is only created inside the box's answer, and it uses locals of this
        // function by reference. It is joined here, before they go out of scope.
        if (pump.joinable())
            pump.join();
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("PlayBack.Please select channel to play!"));
        QVERIFY(pumpRan);
        QVERIFY(m_host.posted.isEmpty());
    }

    // Rows handed to the results dialog are its own: the store's list may go at once.
    void rowsAreTheDialogsOwn()
    {
        RecordResultCopy found;
        const QDateTime noon(QDate::currentDate(), QTime(12, 0, 0));
        for (int i = 0; i < 2; ++i) {
            VG_Record_File_Info row;
            std::memset(&row, 0, sizeof row);
            row.dwDeviceId = uint32_t(m_door);
            row.bChannel = 1;
            row.bRecordType = 1;
            // The first row covers 12:00:00 to 12:05:00 and the second 12:10:00 to 12:15:00.
            row.tStart = int32_t(noon.toSecsSinceEpoch()) + i * 600;
            row.tEnd = row.tStart + 300;
            qstrncpy(row.szFileName, qPrintable(QStringLiteral("file%1").arg(i)), sizeof row.szFileName);
            found.files.push_back(row);
        }
        found.total = 2;
        // The rows are captured by value and handed over from another thread. The dialog's table
        // fills once the GUI thread has run.
        std::thread pump([this, found] { m_page->ShowDeviceRecords(found); });
        pump.join();
        QTRY_COMPARE(m_page->ResultsDialog()->table()->rowCount(), 2);
        QCOMPARE(QByteArray(m_page->ResultsDialog()->RowEntry(1)->szFileName), QByteArray("file1"));
        // The day bar shows the recorded seconds from noon and nothing before.
        QCOMPARE(m_page->Timeline()[12 * 3600 + 10] >> 24, 0xFFu);
        QVERIFY(m_page->Timeline()[11 * 3600] >> 24 != 0xFFu);
        // Empties the dialog so later tests start without these rows.
        m_page->ResultsDialog()->slot_ClearResult();
    }
};

// Creates the application and runs the private slots in order. cleanup runs after each test and
// the two case functions run around them all.
QTEST_MAIN(TestPlayBackWidget)
#include "TestPlayBackWidget.moc"
