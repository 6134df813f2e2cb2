/*
 * Runs the live-view engine through a LiveFixture to check local recording and snapshot files end
 * to end. Each test opens a live window by posting a realplay open notification, then posts record
 * or snapshot messages. It waits for the notifications the engine sends back to the GUI and
 * inspects the files under a temporary storage folder. The session clock and the disk-space probe
 * are replaced by FakeNow and FakeSpace, so a test moves time by setting g_now and fills the drive
 * by setting g_full. init resets both and empties storage before each test; cleanup waits until no
 * session is left, so each test must close its windows or let Window's destructor do it.
 */
#include <QtTest>
#include <atomic>
#include <mutex>

#include "LiveFixture.h"
#include "PlayedFile.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "core/ToolFunctions.h"
#include "decode/CWndInfo.h"
#include "engine/CRealPlaySession.h"
#include "engine/LocalFileNames.h"
#include "msg/LiveMsgFields.h"
#include "sdkhost/CPlaySdkWrapper.h"

namespace {
const int KindLive = 1, Main = 1;
// Capture type whose snapshots are named with the "[RealCapture]" tag, as the snapshotNames rows
// show.
const int kManualCapture = 14;
// Incremented by every Open and never reset, so each open across all tests carries a distinct id
// for OpenResult to match.
int g_windowId = 2000;

// 07:55:10 on 10 December 2020, local time.
const int32_t kT = int32_t(QDateTime(QDate(2020, 12, 10), QTime(7, 55, 10)).toSecsSinceEpoch());
// Atomic so the test thread can move the time while the engine reads it through FakeNow.
std::atomic<int32_t> g_now{kT};
int32_t FakeNow()
{
    return g_now.load();
}

std::atomic<bool> g_full{false};
// Installed as the disk-space probe in initTestCase. It ignores the path and never fails. It
// reports 1 TiB total with 64 GiB (2^36) free, or only 1 MiB free once g_full is set.
bool FakeSpace(const QString &, uint64_t *total, uint64_t *freeBytes)
{
    *total = 1ull << 40;
    *freeBytes = g_full ? 1ull << 20 : 1ull << 36; // 1 MiB counts as full
    return true;
}

} // namespace

// QtTest runs the slots below in declaration order, with init and cleanup around each one. The
// fixture, the temporary root and the application paths are shared by every test.
class TestLocalRecord : public QObject
{
    Q_OBJECT

    // A live window that gives its stream back when the test leaves, passed or failed.
    struct Window : LiveTestWindow
    {
        // Null means there is nothing to close. Open sets it and Close clears it, so a window
        // closed explicitly is not closed again by the destructor.
        LiveFixture *fx = nullptr;
        int device = 0, channel = 0;
        // Runs even when a failed QCOMPARE returns early from a test, so the stream is still
        // closed and cleanup's wait for zero sessions can finish.
        ~Window() override
        {
            if (fx)
                fx->ReplyResult(fx->CloseWindow(device, channel, KindLive, this));
        }
    };

    LiveFixture fx;
    // Holds storage/records and storage/pictures, which initTestCase sets as the application's
    // record and picture paths.
    QTemporaryDir m_root;

    CRealPlayMdl *Module() const { return fx.router->RealPlayMdl(); }
    CRealPlaySession *Session(int device, int channel) const
    {
        // May return null when the channel has no session, which Written allows for.
        return Module()->FindSession(CDataCenter::ChannelKey(device, channel));
    }
    QString RecordDir() const { return m_root.filePath("storage/records"); }
    QString PictureDir() const { return m_root.filePath("storage/pictures"); }

    // qstrncpy truncates to DevName's size and always null-terminates. A failing QVERIFY here
    // returns only from this helper, not from the calling test.
    static void Rename(int device, const char *name)
    {
        DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(device);
        QVERIFY(d);
        qstrncpy(d->DevName, name, sizeof d->DevName);
        d->Release();
    }

    // Returns the open result matched by this window's id. A snapshotType of -1 asks for no
    // snapshot. Any value of 0 or more asks for a snapshot of that capture type once the stream is
    // up; snapshotAfterOpen passes 16.
    int Open(int device, int channel, Window *window, int snapshotType = -1)
    {
        window->fx = &fx;
        window->device = device;
        window->channel = channel;
        const int id = ++g_windowId;
        fx.Post(MSG_REALPLAY_OPEN, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) {
            LiveFixture::FillOpen(m, device, channel, Main, KindLive, window, id);
            LiveOpen::snapshot(m) = snapshotType >= 0;
            LiveOpen::captureType(m) = snapshotType;
        });
        return fx.OpenResult(id);
    }
    // Clears fx before closing so the destructor does not send a second close, and requires the
    // close to answer 0.
    void Close(int device, int channel, Window *window)
    {
        window->fx = nullptr;
        QCOMPARE(fx.ReplyResult(fx.CloseWindow(device, channel, KindLive, window)), 0);
    }
    // The recording file has had stream data written into it.
    bool Written(int device, int channel)
    {
        return QTest::qWaitFor(
            [&] {
                CRealPlaySession *s = Session(device, channel);
                // A size above zero shows that stream data reached the file, not merely that the
                // file was created.
                return s && QFileInfo(QString::fromUtf8(s->RecordDir() + '/' + s->RecordFile())).size() > 0;
            },
            30000);
    }
    // The sequence number is read from the message as Post fills it, and the reply with that
    // number gives the result: 0 on success, -1 for the rejected requests in
    // recordRequestsThatDoNothing.
    int Record(int msgId, int device, int channel, int format = 0)
    {
        int seq = 0;
        fx.Post(msgId, MSG_KIND_REQUEST, [&](Inner_Msg_t &m) {
            LiveRecord::channel(m) = channel;
            LiveRecord::format(m) = format;
            LiveRecord::device(m) = device;
            seq = m.seq;
        });
        return fx.ReplyResult(seq);
    }
    // Posted as a notification, so there is no reply to wait for; the outcome arrives as
    // MSG_NTF_SNAPSHOT and is read with Wait.
    void Snapshot(int device, int channel, int captureType, int format)
    {
        fx.Post(MSG_REALPLAY_SNAPSHOT, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) {
            LiveSnapshot::channel(m) = channel;
            LiveSnapshot::captureType(m) = captureType;
            LiveSnapshot::device(m) = device;
            LiveSnapshot::pictureFormat(m) = format;
        });
    }
    // Waits for a notification to the GUI; false when none came.
    bool Wait(int msgId, Inner_Msg_t *out, int device = 0)
    {
        // Take consumes the matching message. That is why two Waits for the same id in
        // fullDriveStopsEveryRecording see two different notifications, and why CountOf afterwards
        // reads 0. A device of 0 matches any device.
        return QTest::qWaitFor(
            [&] {
                return fx.Take(
                    [&](const Inner_Msg_t &m) {
                        return m.kind == MSG_KIND_NOTIFY && m.msgId == msgId
                            && (device == 0 || m.param[MSG_PARAM_DEVICE] == device);
                    },
                    out);
            },
            30000);
    }
    // Every file below the storage folder, relative to it.
    QStringList StoredFiles() const
    {
        QStringList files;
        QDirIterator it(m_root.filePath("storage"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_root.filePath("storage")).relativeFilePath(it.next());
        // Sorted so tests can compare against a fixed list whatever order the iterator walked.
        files.sort();
        return files;
    }
    bool GotFrames(LiveTestWindow *window, quint64 count = 1)
    {
        return QTest::qWaitFor([&] { return LiveFixture::Frames(window) >= count; }, 30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // The retry interval and the disk check interval are both 20 ms, so splits and disk-full
        // stops show up well within the 30 s waits.
        CWndInfo::SetRetryIntervalMs(20);
        QVERIFY(fx.Setup(4));
        // Installed before any session exists, so file names and notified times come from g_now.
        CRealPlaySession::SetClock(FakeNow);
        CRealPlayMdl::SetDiskCheckIntervalMs(20);
        SetDiskSpaceProbe(FakeSpace);
        CAppContext *context = CAppContext::GetInstance();
        context->m_strHandleRecordPath = RecordDir();
        context->m_strPicturePath = PictureDir();
    }
    void cleanupTestCase()
    {
        fx.Teardown();
        // Both hooks are reset to nullptr after teardown.
        CRealPlaySession::SetClock(nullptr);
        SetDiskSpaceProbe(nullptr);
    }
    void init()
    {
        // Each test starts at kT with free space, picture format 0, pack interval 0 (30 minutes,
        // per the split rows) and no overwriting.
        g_now = kT;
        g_full = false;
        CAppContext *context = CAppContext::GetInstance();
        context->m_nPictureFormat = 0;
        context->m_nHandlePackInterval = 0;
        context->m_bOverwrite = false;
        // Emptying storage lets StoredFiles see only the files this test produced.
        QDir(m_root.filePath("storage")).removeRecursively();
    }
    void cleanup()
    {
        // Sessions close after their last window closes and may outlive the test body, so the next
        // test waits for them. The name goes back to "Live", which snapshotAfterOpen and the split
        // file name expect.
        QTRY_COMPARE_WITH_TIMEOUT(Module()->SessionCount(), 0, 30000);
        Rename(fx.device, "Live");
        fx.Clear();
    }

    void recordingNamesStayInTheFolder_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        // Names carry the device name, the channel plus one (channel 0 gives 1) and kT as
        // yyyyMMdd_HHmmss. Format 0 gives .h264, 1 gives .avi and 2 gives .mp4.
        QTest::newRow("raw stream") << QByteArray("Gate") << 0 << "09_Gate_1_20201210_075510.h264";
        QTest::newRow("avi") << QByteArray("Gate") << 1 << "09_Gate_1_20201210_075510.avi";
        QTest::newRow("mp4") << QByteArray("Gate") << 2 << "09_Gate_1_20201210_075510.mp4";
        // Slashes and backslashes in the device name become underscores while dots are kept, so
        // the file lands directly in the records folder.
        QTest::newRow("climbing name") << QByteArray("../../x") << 0 << "09_.._.._x_1_20201210_075510.h264";
        QTest::newRow("separators") << QByteArray("a/b\\c") << 0 << "09_a_b_c_1_20201210_075510.h264";
    }
    void recordingNamesStayInTheFolder()
    {
        QFETCH(QByteArray, device);
        QFETCH(int, format);
        QFETCH(QString, name);
        Rename(fx.device, device.constData());
        Window window;
        QCOMPARE(Open(fx.device, 0, &window), 0);
        QVERIFY(GotFrames(&window));
        QCOMPARE(Record(MSG_REALPLAY_START_RECORD, fx.device, 0, format), 0);
        QVERIFY(CDataCenter::GetInstance()->IsChannelRecording(CDataCenter::ChannelKey(fx.device, 0)));
        // Moving the clock 7 s before stopping makes the notified end time kT + 7.
        g_now = kT + 7;
        QCOMPARE(Record(MSG_REALPLAY_STOP_RECORD, fx.device, 0), 0);
        Inner_Msg_t closed;
        QVERIFY(Wait(MSG_NTF_RECORD_FILE, &closed));
        QCOMPARE(int(RecordFileNotify::reason(closed)), int(CRealPlayMdl::ReasonStopped));
        QCOMPARE(int(RecordFileNotify::channel(closed)), 0);
        QCOMPARE(int(RecordFileNotify::device(closed)), fx.device);
        QCOMPARE(int(RecordFileNotify::start(closed)), kT);
        QCOMPARE(int(RecordFileNotify::end(closed)), kT + 7);
        // text[0] carries the bare file name and text[1] carries the directory.
        QCOMPARE(QString::fromUtf8(closed.text[0]), name);
        QCOMPARE(QString::fromUtf8(closed.text[1]), RecordDir());
        QCOMPARE(StoredFiles(), QStringList{"records/" + name});
        Close(fx.device, 0, &window);
    }

    void recordRequestsThatDoNothing()
    {
        Window window;
        QCOMPARE(Open(fx.device, 1, &window), 0);
        // Nothing to record without a stream, and nothing to stop before a start.
        QCOMPARE(Record(MSG_REALPLAY_START_RECORD, fx.device, 2), -1);
        QCOMPARE(Record(MSG_REALPLAY_STOP_RECORD, fx.device, 1), -1);
        QCOMPARE(Record(MSG_REALPLAY_START_RECORD, fx.device, 1), 0);
        const QByteArray file = Session(fx.device, 1)->RecordFile();
        g_now = kT + 3;
        // Three seconds later, a second start is refused. The file is unchanged, whereas a new
        // file would have been named by kT + 3.
        QCOMPARE(Record(MSG_REALPLAY_START_RECORD, fx.device, 1), -1);
        QCOMPARE(Session(fx.device, 1)->RecordFile(), file);
        QVERIFY(Session(fx.device, 1)->IsRecording());
        // Closing the last window ends the recording.
        Close(fx.device, 1, &window);
        Inner_Msg_t closed;
        QVERIFY(Wait(MSG_NTF_RECORD_FILE, &closed));
        QCOMPARE(QByteArray(closed.text[0]), file);
        // Only one file notification came, since Wait consumed it.
        QCOMPARE(fx.CountOf(MSG_NTF_RECORD_FILE), 0);
    }

    void recordingIsCutAtThePackInterval_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("minutes");
        QTest::newRow("one minute") << 1 << 1;
        // A pack interval of 0 or below falls back to 30 minutes.
        QTest::newRow("not set") << 0 << 30;
        QTest::newRow("negative") << -4 << 30;
    }
    void recordingIsCutAtThePackInterval()
    {
        QFETCH(int, setting);
        QFETCH(int, minutes);
        CAppContext::GetInstance()->m_nHandlePackInterval = setting;
        Window window;
        QCOMPARE(Open(fx.device, 0, &window), 0);
        QCOMPARE(Record(MSG_REALPLAY_START_RECORD, fx.device, 0), 0);
        const QByteArray first = Session(fx.device, 0)->RecordFile();
        // Waiting for data first ensures the cut below acts on a file that is really being
        // written.
        QVERIFY(Written(fx.device, 0));
        // A second short of the interval: two checks go by without a cut.
        g_now = kT + minutes * 60 - 1;
        // Two more disk checks are awaited, not one, so that at least one whole check ran after
        // g_now moved to a second before the interval.
        const int checks = Module()->DiskCheckCount();
        QVERIFY(QTest::qWaitFor([&] { return Module()->DiskCheckCount() >= checks + 2; }, 30000));
        QCOMPARE(fx.CountOf(MSG_NTF_RECORD_FILE), 0);

        g_now = kT + minutes * 60;
        Inner_Msg_t cut;
        QVERIFY(Wait(MSG_NTF_RECORD_FILE, &cut));
        QCOMPARE(int(RecordFileNotify::reason(cut)), int(CRealPlayMdl::ReasonSplit));
        QCOMPARE(int(RecordFileNotify::start(cut)), kT);
        QCOMPARE(int(RecordFileNotify::end(cut)), kT + minutes * 60);
        QCOMPARE(QByteArray(cut.text[0]), first);
        // The recording goes on in a file named by the new time.
        const QByteArray next =
            LocalFileNames::RecordFileName(LiveFixture::SimFac, "Live", 0, kT + minutes * 60, ".h264");
        QTRY_VERIFY(QFileInfo::exists(RecordDir() + "/" + next));
        QVERIFY(Session(fx.device, 0)->IsRecording());
        QCOMPARE(Record(MSG_REALPLAY_STOP_RECORD, fx.device, 0), 0);
        Inner_Msg_t stopped;
        QVERIFY(Wait(MSG_NTF_RECORD_FILE, &stopped));
        QCOMPARE(int(RecordFileNotify::reason(stopped)), int(CRealPlayMdl::ReasonStopped));
        QCOMPARE(QByteArray(stopped.text[0]), next);
        Close(fx.device, 0, &window);
    }

    void fullDriveStopsEveryRecording()
    {
        Window a, b;
        QCOMPARE(Open(fx.device, 0, &a), 0);
        QCOMPARE(Open(fx.device, 1, &b), 0);
        QCOMPARE(Record(MSG_REALPLAY_START_RECORD, fx.device, 0), 0);
        QCOMPARE(Record(MSG_REALPLAY_START_RECORD, fx.device, 1), 0);
        // The disk watch runs while recordings are active and stops once none is left.
        QVERIFY(Module()->DiskWatchRunning());
        g_full = true;
        Inner_Msg_t first, second;
        QVERIFY(Wait(MSG_NTF_RECORD_FILE, &first));
        QVERIFY(Wait(MSG_NTF_RECORD_FILE, &second));
        QCOMPARE(int(RecordFileNotify::reason(first)), int(CRealPlayMdl::ReasonDiskFull));
        QCOMPARE(int(RecordFileNotify::reason(second)), int(CRealPlayMdl::ReasonDiskFull));
        // The two channels may stop in either order, so their notifications are compared as a set.
        QCOMPARE(QSet<int>({int(RecordFileNotify::channel(first)), int(RecordFileNotify::channel(second))}),
                 QSet<int>({0, 1}));
        QTRY_VERIFY(!Module()->DiskWatchRunning());
        QVERIFY(!Session(fx.device, 0)->IsRecording());
        QVERIFY(!Session(fx.device, 1)->IsRecording());

        // With recycling allowed the recording goes on and the GUI is told the drive is full.
        CAppContext::GetInstance()->m_bOverwrite = true;
        // The drive is still full. With overwrite set, recording starts anyway, and DISK_LOW is
        // sent more than once rather than the recording being stopped.
        QCOMPARE(Record(MSG_REALPLAY_START_RECORD, fx.device, 0), 0);
        Inner_Msg_t low;
        QVERIFY(Wait(MSG_NTF_DISK_LOW, &low));
        QVERIFY(Wait(MSG_NTF_DISK_LOW, &low));
        QVERIFY(Session(fx.device, 0)->IsRecording());
        QCOMPARE(fx.CountOf(MSG_NTF_RECORD_FILE), 0);
        Close(fx.device, 0, &a);
        Close(fx.device, 1, &b);
    }

    void snapshotNames_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        // Alarm snapshot names use the translated alarm text: type 2 gives the motion text and
        // type 5 the sensor text. The pattern is [type][device_channel+1]time, with format 0
        // giving .jpg and 1 giving .bmp.
        const QString motion = CInitLanguage::GetInstance()->translate("Alarm.Motion");
        const QString sensor = CInitLanguage::GetInstance()->translate("Alarm.AlarmSensor");
        QTest::newRow("manual") << QByteArray("Gate") << 0 << kManualCapture << 0
                                << "[RealCapture][Gate_1]20201210_075510.jpg";
        QTest::newRow("bmp") << QByteArray("Gate") << 0 << kManualCapture << 1
                             << "[RealCapture][Gate_1]20201210_075510.bmp";
        QTest::newRow("motion") << QByteArray("Gate") << 3 << 2 << 0 << "[" + motion + "][Gate_4]20201210_075510.jpg";
        QTest::newRow("type 5") << QByteArray("Gate") << 0 << 5 << 0 << "[" + sensor + "][Gate_1]20201210_075510.jpg";
        QTest::newRow("no name") << QByteArray() << 0 << kManualCapture << 0
                                 << "[RealCapture][127.0.0.1_1]20201210_075510.jpg";
        // Dots survive while slashes turn into underscores, so the picture stays in the pictures
        // folder.
        QTest::newRow("climbing name") << QByteArray("../..") << 0 << kManualCapture << 0
                                       << "[RealCapture][.._.._1]20201210_075510.jpg";
    }
    void snapshotNames()
    {
        QFETCH(QByteArray, device);
        QFETCH(int, channel);
        QFETCH(int, type);
        QFETCH(int, format);
        QFETCH(QString, name);
        Rename(fx.device, device.constData());
        Window window;
        QCOMPARE(Open(fx.device, channel, &window), 0);
        QVERIFY(GotFrames(&window, 2));
        Snapshot(fx.device, channel, type, format);
        Inner_Msg_t saved;
        QVERIFY(Wait(MSG_NTF_SNAPSHOT, &saved));
        QCOMPARE(saved.result, 0);
        QCOMPARE(int(SnapshotNotify::channel(saved)), channel);
        QCOMPARE(int(SnapshotNotify::captureType(saved)), type);
        QCOMPARE(int(SnapshotNotify::time(saved)), kT);
        QCOMPARE(QString::fromUtf8(saved.text[0]), PictureDir() + "/" + name);
        QCOMPARE(StoredFiles(), QStringList{"pictures/" + name});
        // The saved file must decode as an image at the main stream's size.
        QVERIFY(QImage(QString::fromUtf8(saved.text[0])).size()
                == QSize(LiveFixture::MainWidth, LiveFixture::MainHeight));
        Close(fx.device, channel, &window);
    }

    void snapshotsWithoutAStream()
    {
        // Not logged in: nothing comes back. The next snapshot's answer shows the first was passed over.
        Snapshot(fx.offDevice, 0, kManualCapture, 0);
        Snapshot(fx.device, 2, kManualCapture, 0);
        Inner_Msg_t answer;
        QVERIFY(Wait(MSG_NTF_SNAPSHOT, &answer));
        QCOMPARE(int(SnapshotNotify::device(answer)), fx.device);
        QCOMPARE(answer.result, -1);
        QCOMPARE(QByteArray(answer.text[0]), QByteArray());
        QCOMPARE(int(SnapshotNotify::time(answer)), 0);
        // Nothing is left queued, so the not-logged-in device got no answer at all.
        QCOMPARE(fx.CountOf(MSG_NTF_SNAPSHOT), 0);
    }

    void snapshotAfterOpen()
    {
        Window window;
        // Capture type 16 triggers a snapshot as soon as the stream opens, named with the
        // translated "Alarm.Lost" text.
        QCOMPARE(Open(fx.device, 0, &window, 16), 0);
        Inner_Msg_t shot;
        QVERIFY(Wait(MSG_NTF_SNAPSHOT, &shot));
        QCOMPARE(int(SnapshotNotify::captureType(shot)), 16);
        QCOMPARE(int(SnapshotNotify::time(shot)), kT);
        const QString lost = CInitLanguage::GetInstance()->translate("Alarm.Lost");
        QCOMPARE(QString::fromUtf8(shot.text[0]), PictureDir() + "/[" + lost + "][Live_1]20201210_075510.jpg");
        Close(fx.device, 0, &window);
    }

    void recordingsPlayBack_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("raw stream") << 0;
        QTest::newRow("avi") << 1;
        QTest::newRow("mp4") << 2;
    }
    void recordingsPlayBack()
    {
        QFETCH(int, format);
        Window window;
        QCOMPARE(Open(fx.device, 0, &window), 0);
        QCOMPARE(Record(MSG_REALPLAY_START_RECORD, fx.device, 0, format), 0);
        // Two seconds of stream bring at least one key frame in.
        const quint64 shown = LiveFixture::Frames(&window);
        QVERIFY(GotFrames(&window, shown + 50));
        QCOMPARE(Record(MSG_REALPLAY_STOP_RECORD, fx.device, 0), 0);
        Inner_Msg_t closed;
        QVERIFY(Wait(MSG_NTF_RECORD_FILE, &closed));
        Close(fx.device, 0, &window);

        // The path is rebuilt from the notification's directory (text[1]) and file name (text[0]).
        const QByteArray path = QByteArray(closed.text[1]) + "/" + QByteArray(closed.text[0]);
        PlayedFile played;
        played.PlayToEnd(LiveFixture::SimFac, path);
        // The played file must be whole at 25 and the main width; Describe gives the failure
        // message.
        QVERIFY2(played.Whole(25, LiveFixture::MainWidth), played.Describe().constData());
    }
};

QTEST_MAIN(TestLocalRecord)
#include "TestLocalRecord.moc"
