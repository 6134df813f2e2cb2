// The Dorvane adapter as the program loads it (the tree's "SDKInfo.xml"), against a running device simulator.
#include "SDK/AdapterTestKit.h"
#include "SDK/common/QuvoSdk.h"
#include "platform/devsim/DevsimTalkHeard.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

using namespace kit;

namespace {
// The factory number the adapter is loaded under. The search results also report it as devcFac.
const int kFac = 4; // Dorvane's entry in the runnable tree's "SDKInfo.xml"
// The decoder factory the manager is expected to pair with the Dorvane entry.
const int kPlayFac = 0;
} // namespace

class TestDorvaneAdapter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsInWithTheDevicesChannelCount();
    void loginFailures_data();
    void loginFailures();
    void liveVideoDecodesAtTheStreamsSize_data();
    void liveVideoDecodesAtTheStreamsSize();
    void aStreamStopsFromInsideItsOwnCallback();
    void unknownHandlesFail();
    void searchesTheNetwork();
    void recordSearchAnswersInPages();
    void recordSearchThatFindsNothingIsAnswered();
    void secondRecordSearchWhileRunningIsBusy();
    void logoutFromInsideARecordAnswer();
    void playsARecordingByFileAndStopsByItsHandle();
    void playsATimeRange();
    void downloadIsWrittenAndPlays();
    void downloadToAFolderThatDoesNotExistFails();
    void talksWithTheDevice();
    void steersPtz_data();
    void steersPtz();
    void writesTheNetworkSettings();
    void setsTheClockInTheDayHour();
    void alarmArrivesOnceWhateverTheStreams();
    void lostConnectionIsReported();

private:
    template <typename F>
    F Fn(const char *name)
    {
        void *sym = m_bench.lib->Resolve(name);
        if (!sym)
            qFatal("missing export %s", name);
        return reinterpret_cast<F>(sym);
    }
    // Starts a record search on channel 0 with device id 42 and the given page size. It returns
    // false if the adapter keeps refusing for a minute.
    bool Search(int login, quvo_time_t start, quvo_time_t end, int pageSize, SearchAnswer *answer);
    // The newest or the oldest recording of channel 0 in the last six hours (empty when none).
    VG_Record_File_Info OneRecording(bool newest);

    // Holds the loaded adapter, the player, the simulator and the login shared by every test.
    AdapterBench m_bench;
    // Receives downloaded clips and is removed with the test object.
    QTemporaryDir m_dir;
};

void TestDorvaneAdapter::initTestCase()
{
    // Four simulated devices: dor-a with two channels, size settings and recordings; a locked
    // Dorvane device; dor-b; and one device of another family.
    QVERIFY(m_bench.start(
        {
            "name=\"dor-a\" family=\"Dorvane\" user=\"admin\" password=\"secret\" channels=\"2\" mac=\"02:00:00:00:00:1a\" "
            "width=\"704\" height=\"576\" subWidth=\"352\" subHeight=\"288\" fps=\"25\" recordDays=\"2\" recordSeconds=\"4\"",
            "name=\"dor-locked\" family=\"Dorvane\" user=\"admin\" password=\"secret\" locked=\"1\" mac=\"02:00:00:00:00:1b\"",
            "name=\"dor-b\" family=\"Dorvane\" user=\"admin\" password=\"secret\" mac=\"02:00:00:00:00:1c\"",
            "name=\"pel\" family=\"Pelmark\" mac=\"02:00:00:00:00:1d\"",
        },
        kFac));
    // The manager must report the player factory that goes with this adapter.
    QCOMPARE(m_bench.sdk->GetDecodeFac(kFac), kPlayFac);
    // One login that the tests share and no test logs out.
    m_bench.held = m_bench.login();
    QVERIFY(m_bench.held != 0);
}

void TestDorvaneAdapter::cleanupTestCase()
{
    m_bench.stop();
}

void TestDorvaneAdapter::logsInWithTheDevicesChannelCount()
{
    // The channel count and the error are preset so it shows which ones the login overwrites.
    LoginResultBlock info = {};
    info.nChannelCount = 9;
    int error = 32;
    // Port 0 is dor-a. A second login gives a handle of its own.
    const int login = m_bench.lib->LoginDevice("127.0.0.1", m_bench.port(0), "admin", "secret", &info, &error, 0);
    QVERIFY(login > 0);
    QVERIFY(login != m_bench.held);
    // dor-a is set to 2 channels, so the preset 9 is replaced.
    QCOMPARE(info.nChannelCount, 2);
    QCOMPARE(info.nDevType, 2);
    m_bench.lib->Logout(login);
    m_bench.lib->Logout(login); // unknown by now: nothing happens
}

void TestDorvaneAdapter::loginFailures_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << 0 << "admin"
                                    << "nope";
    QTest::newRow("unknown user") << 0 << "ghost"
                                  << "secret";
    QTest::newRow("locked") << 1 << "admin"
                            << "secret";
    QTest::newRow("nobody listening") << -1 << "admin"
                                      << "secret";
    // A null QString is passed on as a null user pointer.
    QTest::newRow("no user") << 0 << QString() << "secret";
}

void TestDorvaneAdapter::loginFailures()
{
    QFETCH(int, device);
    QFETCH(QString, user);
    QFETCH(QString, password);
    // -1 stands for a port with nothing listening.
    const int port = device >= 0 ? m_bench.port(device) : ClosedPort();
    LoginResultBlock info = {};
    info.nChannelCount = 5;
    int code = 32;
    const QByteArray u = user.toUtf8();
    // Every failure returns login handle 0.
    QCOMPARE(m_bench.lib->LoginDevice("127.0.0.1", port, user.isNull() ? nullptr : u.constData(),
                                      password.toUtf8().constData(), &info, &code, 0),
             0);
    // A failed login leaves the caller's result block as it was.
    QCOMPARE(info.nChannelCount, 5);
}

void TestDorvaneAdapter::liveVideoDecodesAtTheStreamsSize_data()
{
    LiveStreamRows();
}

void TestDorvaneAdapter::liveVideoDecodesAtTheStreamsSize()
{
    QFETCH(int, streamType);
    QFETCH(int, width);
    QFETCH(int, height);
    LiveRun run;
    QVERIFY(DecodeLive(m_bench.lib, m_bench.play, 5, m_bench.held, 1, streamType, &run));
    QCOMPARE(run.width, width);
    QCOMPARE(run.height, height);
    const QByteArray key = run.blocks.at(0);
    // The first block is the 16-byte key header.
    QCOMPARE(key.left(4), QByteArray("\x00\x00\x01\xFD", 4));
    // Bytes 6 and 7 hold the width and the height divided by 8. For example, 704x576 gives 88 and
    // 72.
    QCOMPARE(int(uint8_t(key[6])), width / 8);
    QCOMPARE(int(uint8_t(key[7])), height / 8);
    // Bytes 12 to 15 hold the length of what follows the 16-byte header, so the block is the
    // header plus one key frame.
    QCOMPARE(Le32(key, 12), uint32_t(key.size() - 16));
    QVERIFY(run.ownHandle);
    QCOMPARE(run.afterStop, 0);
}

void TestDorvaneAdapter::aStreamStopsFromInsideItsOwnCallback()
{
    QCOMPARE(StopFromInsideTheCallback(m_bench.lib, m_bench.held), 0);
}

void TestDorvaneAdapter::unknownHandlesFail()
{
    Sink sink;
    int error = -1;
    // An unknown login handle fails without writing an error code.
    QCOMPARE(m_bench.lib->StartRealPlay(4999, 0, 1, 0, &Sink::OnData, &sink, &error), 0);
    QCOMPARE(error, -1);
    // Channel 9 does not exist on the two-channel device, and the adapter reports -11202 for it.
    QCOMPARE(m_bench.lib->StartRealPlay(m_bench.held, 9, 1, 0, &Sink::OnData, &sink, &error), 0);
    QCOMPARE(error, -11202);
    QVERIFY(!m_bench.lib->StopPlayback(12345, 0, 0));
    QVERIFY(!m_bench.lib->StopDownLoad(12345, 0, 0));
    QVERIFY(!m_bench.lib->StopTalk(12345, 0));
    QVERIFY(!m_bench.lib->GetDevConfig(m_bench.held, 1, -1, 0, nullptr, 1000, 0, 0));
    QVERIFY(!m_bench.lib->InitP2PServerAddress("", 0, "", "", 0));
    RecordQueryInfo query = {};
    query.nLoginHandle = 4999;
    SearchAnswer answer;
    // A search on an unknown login answers -1 at once, rather than 0.
    QCOMPARE(m_bench.lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, &answer), -1);
}

void TestDorvaneAdapter::searchesTheNetwork()
{
    LanSearch search;
    // Three of the four simulated devices are Dorvane. The device of the other family is not
    // reported.
    QCOMPARE(search.run(m_bench.lib, 5000), 3); // the Dorvane devices, not the other family
    bool found = false;
    for (int i = 0; i < 3; ++i) {
        const VG_SEARCH_DEVICE_INFO &r = search.found[i];
        QCOMPARE(QByteArray(r.szDevIP), QByteArray("127.0.0.1"));
        QCOMPARE(r.devcFac, uint32_t(kFac));
        QCOMPARE(r.devcType, uint32_t(2));
        QCOMPARE(QByteArray(r.szPassWord), QByteArray("qirnu"));
        // The port identifies dor-a among the results.
        if (int(r.dwPort) == m_bench.port(0)) {
            found = true;
            QCOMPARE(QByteArray(r.szDevName), QByteArray("dor-a"));
            QCOMPARE(QByteArray(r.szMac), QByteArray("02:00:00:00:00:1a"));
        }
    }
    QVERIFY(found);
}

bool TestDorvaneAdapter::Search(int login, quvo_time_t start, quvo_time_t end, int pageSize, SearchAnswer *answer)
{
    RecordQueryInfo query = {};
    query.nLoginHandle = login;
    query.dwDeviceId = 42;
    query.nChannel = 0;
    query.tStart = start;
    query.tEnd = end;
    query.nPageSize = pageSize;
    // A search of an earlier test may still be winding up.
    if (!QTest::qWaitFor([&] { return m_bench.lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, answer) == 0; },
                         60000))
        return false;
    return true;
}

VG_Record_File_Info TestDorvaneAdapter::OneRecording(bool newest)
{
    const quvo_time_t now = quvo_time_t(time(nullptr));
    SearchAnswer answer;
    // The result is empty if the search is not accepted or never answers. The caller checks for
    // that through the file name.
    if (!Search(m_bench.held, now - 6 * 3600, now, 50, &answer)
        || !QTest::qWaitFor([&] { return answer.calls > 0; }, 60000))
        return VG_Record_File_Info{};
    // The callback fills the entries on another thread, so they are read under the answer's lock.
    std::unique_lock<std::mutex> lock(answer.mutex);
    if (answer.entries.empty())
        return VG_Record_File_Info{};
    return newest ? answer.entries.back() : answer.entries.front();
}

void TestDorvaneAdapter::recordSearchAnswersInPages()
{
    // Recordings at the start of every hour: the last 25 hours hold 25 of them.
    const quvo_time_t now = quvo_time_t(time(nullptr));
    // Top of the current hour, minus a day, minus a second. For example, at 10:20 the range opens
    // at 09:59:59 the day before, which takes in the hourly recordings from 10:00 then to 10:00
    // now: 25 of them.
    const quvo_time_t start = now - now % 3600 - 24 * 3600 - 1;
    SearchAnswer answer;
    QVERIFY(Search(m_bench.held, start, now, 10, &answer));
    // With pages of 10, the 25 recordings take three answers.
    QTRY_VERIFY_WITH_TIMEOUT(answer.calls == 3, 60000);
    // This gives a fourth, unexpected answer the time to arrive before the pages are checked.
    QTest::qWait(100);
    std::unique_lock<std::mutex> lock(answer.mutex);
    QCOMPARE(answer.pages, (std::vector<int>{10, 10, 5}));
    for (const VG_Record_File_Info &r : answer.entries) {
        // The search's device id comes back in every entry.
        QCOMPARE(r.dwDeviceId, 42u);
        QCOMPARE(int(r.bChannel), 0);
        QVERIFY(r.tStart >= start && r.tStart <= now);
        // Each recording lasts recordSeconds, 4 s.
        QCOMPARE(r.tEnd - r.tStart, 4);
        // Channel 0 appears as ch01 in the vendor's file names.
        QVERIFY(QByteArray(r.szFileName).contains("dor-a_ch01_"));
        QVERIFY(r.dwFileSize > 0);
        QCOMPARE(QByteArray(r.szDeviceAddress), QByteArray("127.0.0.1"));
    }
}

void TestDorvaneAdapter::recordSearchThatFindsNothingIsAnswered()
{
    const quvo_time_t now = quvo_time_t(time(nullptr));
    SearchAnswer answer;
    // A range a day ahead holds nothing, yet the search still answers once, with a count of 0.
    QVERIFY(Search(m_bench.held, now + 86400, now + 90000, 10, &answer));
    QTRY_COMPARE_WITH_TIMEOUT(answer.calls.load(), 1, 60000);
    QCOMPARE(answer.lastCount.load(), 0);
}

void TestDorvaneAdapter::secondRecordSearchWhileRunningIsBusy()
{
    RecordQueryInfo query = {};
    query.nLoginHandle = m_bench.held;
    query.tEnd = quvo_time_t(time(nullptr));
    query.tStart = query.tEnd - 86400;
    query.nPageSize = 50;
    // SecondSearchIsBusy is handed the simulator's process id alongside the query.
    QVERIFY(SecondSearchIsBusy(m_bench.lib, m_bench.sim.process.processId(), query));
}

// The program may log a device out from inside its record answer: the device goes once its
// search has ended, and the adapter goes on serving.
void TestDorvaneAdapter::logoutFromInsideARecordAnswer()
{
    // Logs its own login out on the first answer only. Later answers only count.
    struct LogsOut
    {
        CNetSdkWrapper *lib = nullptr;
        int login = 0;
        std::atomic<int> calls{0};
        std::atomic<bool> loggedOut{false};
        static void OnAnswer(VG_Record_File_Info *, int, void *user)
        {
            auto *self = static_cast<LogsOut *>(user);
            // calls++ == 0 holds just once, so Logout runs a single time even if answers keep
            // coming.
            if (self->calls++ == 0) {
                self->lib->Logout(self->login);
                self->loggedOut = true;
            }
        }
    } answer;
    answer.lib = m_bench.lib;
    // A login of its own, so the shared handle survives the logout.
    answer.login = m_bench.login();
    QVERIFY(answer.login > 0);
    const quvo_time_t now = quvo_time_t(time(nullptr));
    RecordQueryInfo query = {};
    query.nLoginHandle = answer.login;
    query.tStart = now - 6 * 3600;
    query.tEnd = now;
    query.nPageSize = 50;
    QVERIFY(
        QTest::qWaitFor([&] { return m_bench.lib->QueryRecrodFile(&query, &LogsOut::OnAnswer, &answer) == 0; }, 60000));
    // The logout happens on the adapter's thread, so the test waits for the flag.
    QTRY_VERIFY_WITH_TIMEOUT(answer.loggedOut, 60000);
    // Logged out: its handle is unknown, and the next login and search work.
    QCOMPARE(m_bench.lib->QueryRecrodFile(&query, &LogsOut::OnAnswer, &answer), -1);
    // The adapter must still take a new login and run a search on it.
    const int again = m_bench.login();
    QVERIFY(again > 0);
    SearchAnswer next;
    QVERIFY(Search(again, now - 6 * 3600, now, 50, &next));
    QTRY_VERIFY_WITH_TIMEOUT(next.calls > 0, 60000);
    QVERIFY(next.lastCount > 0);
    m_bench.lib->Logout(again);
}

void TestDorvaneAdapter::playsARecordingByFileAndStopsByItsHandle()
{
    // The newest recording is used. An empty name means none was found.
    VG_Record_File_Info file = OneRecording(true);
    QVERIFY(file.szFileName[0]);
    // 6 is the player port used for this decoder.
    Decoder decoder(m_bench.play, 6);
    QVERIFY(decoder.OpenStream());
    Sink sink;
    // Every block the playback delivers goes to the decoder with its data type.
    sink.onBytes = [&](int dataType, const char *data, int length) {
        decoder.Input(QByteArray(data, length), dataType);
    };
    const int handle = m_bench.lib->PlaybackByRecordFile(m_bench.held, 0, &file, &Sink::OnPos, &Sink::OnData, &sink);
    QVERIFY(handle > 0);
    // Stops the playback if a check fails first. After the explicit stop, this second call only
    // returns false.
    auto stop = qScopeGuard([&] { m_bench.lib->StopPlayback(handle, 0, 0); });
    QTRY_VERIFY_WITH_TIMEOUT(decoder.pictures >= 3, 60000);
    QCOMPARE(decoder.width.load(), 704);
    QVERIFY(sink.block(0).startsWith(QByteArray("\x00\x00\x01\xFD", 4)));
    QVERIFY(!m_bench.lib->PausePlayback(handle, 0, 0, 1)); // the vendor has no such control
    QTRY_VERIFY_WITH_TIMEOUT(sink.finished, 60000);
    // When playback ends, the reported total equals the file's size in bytes.
    QCOMPARE(sink.lastTotal.load(), int(file.dwFileSize));
    QVERIFY(sink.allHandlesAre(handle));
    // The program stops by the handle alone.
    QVERIFY(m_bench.lib->StopPlayback(handle, 0, 0));
    // A handle that was stopped once is unknown after that.
    QVERIFY(!m_bench.lib->StopPlayback(handle, 0, 0));
}

void TestDorvaneAdapter::playsATimeRange()
{
    const quvo_time_t now = quvo_time_t(time(nullptr));
    const quvo_time_t hour = now - now % 3600;
    Sink sink;
    // Channel 1, three seconds from an hour before the current hour began, when a recording
    // starts.
    const int handle = m_bench.lib->PlaybackByTime(m_bench.held, 1, hour - 3600, hour - 3600 + 3, &Sink::OnPos,
                                                   &Sink::OnData, &sink, 0, 0);
    QVERIFY(handle > 0);
    QTRY_VERIFY_WITH_TIMEOUT(sink.blockCount >= 3, 60000);
    QVERIFY(sink.block(0).startsWith(QByteArray("\x00\x00\x01\xFD", 4)));
    QVERIFY(m_bench.lib->StopPlayback(handle, 0, 0));
    // From here on, any block counts as arriving after the stop.
    sink.stopped = true;
    QTest::qWait(200);
    QCOMPARE(sink.afterStop.load(), 0);
    // A range with no recording gives no playback handle.
    QCOMPARE(m_bench.lib->PlaybackByTime(m_bench.held, 0, now + 86400, now + 90000, &Sink::OnPos, &Sink::OnData, &sink,
                                         0, 0),
             0);
}

void TestDorvaneAdapter::downloadIsWrittenAndPlays()
{
    // The oldest recording is used here.
    VG_Record_File_Info file = OneRecording(false);
    QVERIFY(file.szFileName[0]);
    const QString path = m_dir.filePath("clip.h264");
    Sink sink;
    const int handle =
        m_bench.lib->DownLoadByRecordFile(m_bench.held, 0, &file, path.toUtf8().constData(), &Sink::OnPos, &sink);
    // A download has no handle of its own, so the second request on the same login is refused
    // while this one runs.
    QCOMPARE(handle, m_bench.held); // the download handle is the login handle
    QCOMPARE(m_bench.lib->DownLoadByRecordFile(m_bench.held, 0, &file,
                                               m_dir.filePath("second.h264").toUtf8().constData(), &Sink::OnPos, &sink),
             0); // one download per device at a time
    QTRY_VERIFY_WITH_TIMEOUT(sink.finished, 120000);
    QCOMPARE(sink.lastTotal.load(), 100);
    const std::vector<int> positions = sink.allPositions();
    // The positions never go down, except perhaps the final one, which is left out of the check.
    QVERIFY(std::is_sorted(positions.begin(), positions.end() - 1));
    QVERIFY(m_bench.lib->StopDownLoad(handle, 0, 0));
    QFileInfo written(path);
    // 4 s at 25 fps is 100 frames: 4 key frames with 16-byte headers and 96 others with 8-byte
    // headers, on top of the recorded bytes.
    QCOMPARE(written.size(), qint64(file.dwFileSize) + 16 * 4 + 8 * 96); // 4 s at 25 fps: 4 key frames
    Decoder decoder(m_bench.play, 7);
    // The written file must play from disk with the same player.
    QVERIFY(decoder.OpenFile(path.toUtf8().constData()));
    QTRY_VERIFY_WITH_TIMEOUT(decoder.pictures >= 10, 60000);
    QCOMPARE(decoder.width.load(), 704);
    QCOMPARE(decoder.height.load(), 576);
}

void TestDorvaneAdapter::downloadToAFolderThatDoesNotExistFails()
{
    VG_Record_File_Info file = {};
    // A file name that the search never returned, for a date with no recording.
    strcpy(file.szFileName, "dor-a_ch01_20000101000000.h264");
    Sink sink;
    // The target folder does not exist, so the download is refused.
    QCOMPARE(
        m_bench.lib->DownLoadByRecordFile(m_bench.held, 0, &file, "/nonexistent-folder/x.h264", &Sink::OnPos, &sink),
        0);
    const QString path = m_dir.filePath("missing.h264");
    // The folder exists but the recording does not, and this is refused as well.
    QCOMPARE(m_bench.lib->DownLoadByRecordFile(m_bench.held, 0, &file, path.toUtf8().constData(), &Sink::OnPos, &sink),
             0);
    QVERIFY(!QFile::exists(path)); // a refused download leaves no empty file behind
    QCOMPARE(sink.blockCount.load(), 0);
}

void TestDorvaneAdapter::talksWithTheDevice()
{
    TalkLog talk;
    VG_TALK_PARAM param = {};
    // Like downloads, talk uses the login handle as its handle.
    const int handle = m_bench.lib->StartTalk(m_bench.held, &param, &TalkLog::OnAudio, &talk);
    QCOMPARE(handle, m_bench.held);
    auto stop = qScopeGuard([&] { m_bench.lib->StopTalk(handle, 0); });
    // Audio from the device arrives through the callback, with the talk handle.
    QTRY_VERIFY_WITH_TIMEOUT(talk.frames >= 2, 60000);
    QCOMPARE(talk.handle.load(), handle);
    // A frame reaches the device whole.
    DevsimTalkHeard::of(QStringLiteral("dor-a"), m_bench.sim.servicePort, true);
    const QByteArray frame = TalkFrame(12);
    // A successful send returns 1.
    QCOMPARE(m_bench.lib->SendTalkData(handle, frame.constData(), frame.size()), 1);
    const QVector<DevsimTalkHeard> heard = DevsimTalkHeard::of(QStringLiteral("dor-a"), m_bench.sim.servicePort);
    // The device heard exactly one frame of the size sent.
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard[0].frames, 1);
    QCOMPARE(heard[0].bytes, frame.size());
    QVERIFY(m_bench.lib->StopTalk(handle, 0));
    // From here on, any audio callback counts as arriving after the stop.
    talk.stopped = true;
    QTest::qWait(200);
    QCOMPARE(talk.afterStop.load(), 0);
    // Talk on an unknown login gives no handle.
    QCOMPARE(m_bench.lib->StartTalk(4999, &param, &TalkLog::OnAudio, &talk), 0);
}

void TestDorvaneAdapter::steersPtz_data()
{
    PtzRows(); // the speed goes in the export's value argument
    // The rows after PtzRows are the adapter's own. For "up", command 0 with speed 3 gives the
    // vendor record 1|4097|3|0|0|0.
    QTest::newRow("up") << 0 << 3 << false << true << "1|4097|3|0|0|0";
    // A speed of 9 goes to the device as 4.
    QTest::newRow("speed clamped") << 33 << 9 << false << true << "1|4129|4|0|0|0";
    QTest::newRow("stop") << 2 << 1 << true << true << "1|4099|1|0|0|1";
    // Preset and tour commands are not sent to the device, so no record is expected.
    QTest::newRow("presets are not the vendor's") << 10 << 1 << false << false << "";
    QTest::newRow("tour") << 14 << 1 << false << false << "";
}

void TestDorvaneAdapter::steersPtz()
{
    // 0x1001 and the default record go to SteerPtzRow. Each row's command is sent on channel 1,
    // with its speed as the export's value argument.
    SteerPtzRow(m_bench, 0x1001, QStringLiteral("0|4097|0|0|0|0"), [&](int command, int speed, VG_PTZ_PARAM *param) {
        return m_bench.lib->SendPtzCtrl(m_bench.held, 1, command, param, nullptr, speed, 0);
    });
}

void TestDorvaneAdapter::writesTheNetworkSettings()
{
    VG_NET_CONFIGURE net = {};
    strcpy(net.szIp, "127.0.0.5");
    net.dwPort = uint32_t(m_bench.port(0));
    // Config item 41 writes the network settings. The port stays the device's own.
    QVERIFY(m_bench.lib->SetDevConfig(m_bench.held, 41, -1, &net, 1, 0));
    devsim::DevsimFields out = m_bench.ask(devsim::MsgFamilyConfigGet, devsim::DevsimFields().add("item", "network"));
    QCOMPARE(out.value("ip"), std::string("127.0.0.5"));
    // The gateway was not in the request and is kept.
    QCOMPARE(out.value("gateway"), std::string("127.0.0.1"));
    QVERIFY(m_bench.lib->SetDevConfig(m_bench.held, 41, -1, &net, 1, 0)); // unchanged counts as done
    strcpy(net.szIp, "10");
    // An address that does not parse is refused.
    QVERIFY(!m_bench.lib->SetDevConfig(m_bench.held, 41, -1, &net, 1, 0));
    // Item 1 is not a network setting, so it is refused.
    QVERIFY(!m_bench.lib->SetDevConfig(m_bench.held, 1, -1, &net, 1, 0));
}

void TestDorvaneAdapter::setsTheClockInTheDayHour()
{
    // The device shows its clock in the 12-hour form and is an hour and a half off.
    m_bench.ask(devsim::MsgFamilyConfigSet, devsim::DevsimFields().add("item", "display").add("hour12", 1));
    // 5400 s is the hour and a half the device's clock is set behind.
    const time_t wrong = time(nullptr) - 5400;
    struct tm w = {};
    localtime_r(&wrong, &w);
    m_bench.ask(devsim::MsgFamilyConfigSet,
                devsim::DevsimFields()
                    .add("item", "time")
                    .add("year", w.tm_year + 1900)
                    .add("month", w.tm_mon + 1)
                    .add("day", w.tm_mday)
                    .add("hour", w.tm_hour)
                    .add("minute", w.tm_min)
                    .add("second", w.tm_sec));
    // SynDeviceTime writes the host's time to the device.
    m_bench.lib->SynDeviceTime(m_bench.held);
    const devsim::DevsimFields t = m_bench.ask(devsim::MsgFamilyConfigGet, devsim::DevsimFields().add("item", "time"));
    struct tm d = {};
    d.tm_year = int(t.number("year")) - 1900;
    d.tm_mon = int(t.number("month")) - 1;
    d.tm_mday = int(t.number("day"));
    d.tm_hour = int(t.number("hour"));
    d.tm_min = int(t.number("minute"));
    d.tm_sec = int(t.number("second"));
    // -1 lets mktime work out summer time itself, as the device reports plain local fields.
    d.tm_isdst = -1;
    // Within five seconds of the host's clock, so the whole offset is gone, whatever the 12-hour
    // display form.
    QVERIFY(qAbs(qint64(mktime(&d)) - qint64(time(nullptr))) <= 5);
    QCOMPARE(t.number("hour12"), int64_t(1)); // the display form stays the device's
}

void TestDorvaneAdapter::alarmArrivesOnceWhateverTheStreams()
{
    MessageLogs logs(m_bench.lib);
    AlarmLog &log = logs.alarms;
    Sink a, b;
    int error = -1;
    // Streams on channels 0 and 1 of the same login.
    const int s1 = m_bench.lib->StartRealPlay(m_bench.held, 0, 1, 0, &Sink::OnData, &a, &error);
    const int s2 = m_bench.lib->StartRealPlay(m_bench.held, 1, 2, 0, &Sink::OnData, &b, &error);
    QVERIFY(s1 > 0 && s2 > 0);
    QCOMPARE(m_bench.control("alarm device=dor-a kind=1 index=0 state=1"), 0);
    // One alarm yields one message, even with two streams open.
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 1, 60000);
    QVERIFY(m_bench.lib->StopRealPlay(s2, m_bench.held, 1));
    // With one stream still open, the video-loss alarm comes through.
    QCOMPARE(m_bench.control("alarm device=dor-a kind=2 index=0 state=1"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 2, 60000);
    QCOMPARE(m_bench.control("alarm device=dor-a kind=0 index=0 state=1"), 0);
    // After this the login has no stream open.
    QVERIFY(m_bench.lib->StopRealPlay(s1, m_bench.held, 0));
    QCOMPARE(m_bench.control("alarm device=dor-a kind=3 index=0 state=1"), 0);
    // This gives any late message the time to arrive before the count is checked.
    QTest::qWait(300);
    std::unique_lock<std::mutex> lock(log.mutex);
    QCOMPARE(int(log.messages.size()), 2); // the alarm input and the alarm after the last stream give nothing
    QCOMPARE(log.messages[0].first, int(ALARM_TYPE_MOTION));
    QCOMPARE(log.messages[0].second, QByteArray("\1", 1) + QByteArray(31, '\0'));
    QCOMPARE(log.messages[1].first, int(ALARM_TYPE_VIDEO_LOSS));
    // Alarms are reported under the shared login's handle.
    QCOMPARE(log.loginHandle.load(), m_bench.held);
}

void TestDorvaneAdapter::lostConnectionIsReported()
{
    MessageLogs logs(m_bench.lib);
    DisconnectLog &lost = logs.lost;
    // Device 2 is dor-b, the device the simulator cuts off next.
    const int login = m_bench.login(2);
    QVERIFY(login > 0);
    QCOMPARE(m_bench.control("disconnect device=dor-b"), 0);
    // The loss is reported once, for that login.
    QTRY_COMPARE_WITH_TIMEOUT(lost.calls.load(), 1, 60000);
    QCOMPARE(lost.loginHandle.load(), login);
    // With the connection gone the vendor refuses the talk: no handle is given for it.
    TalkLog talk;
    VG_TALK_PARAM param = {};
    QCOMPARE(m_bench.lib->StartTalk(login, &param, &TalkLog::OnAudio, &talk), 0);
    // The handle is logged out even though its connection is gone.
    m_bench.lib->Logout(login);
}

QTEST_GUILESS_MAIN(TestDorvaneAdapter)
#include "TestDorvaneAdapter.moc"
