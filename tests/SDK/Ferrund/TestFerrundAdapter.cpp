// The Ferrund adapter as the program loads it (the tree's "SDKInfo.xml"), against a running device simulator.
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

extern "C" {
#include <libavformat/avformat.h>
}

using namespace kit;

namespace {
// This id is passed to the bench at start and is expected back as devcFac in search answers.
const int kFac = 5; // Ferrund's entry in the runnable tree's "SDKInfo.xml"

// Audio bytes of a media file's audio streams; -1 when the file cannot be read.
int AudioBytes(const QString &path)
{
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return -1;
    int bytes = 0;
    AVPacket *p = av_packet_alloc();
    while (av_read_frame(ctx, p) >= 0) {
        if (ctx->streams[p->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            bytes += p->size;
        av_packet_unref(p);
    }
    av_packet_free(&p);
    avformat_close_input(&ctx);
    return bytes;
}
} // namespace

// One bench serves every test. initTestCase starts it and logs in once, and that login in
// m_bench.held stays open until cleanupTestCase. m_dir holds download targets.
class TestFerrundAdapter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsInWithTheDevicesValues_data();
    void logsInWithTheDevicesValues();
    void loginFailures_data();
    void loginFailures();
    void liveVideoDecodesAtTheStreamsSize_data();
    void liveVideoDecodesAtTheStreamsSize();
    void aStreamStopsFromInsideItsOwnCallback();
    void aStreamThatCannotStartGivesNoHandle();
    void searchesTheNetwork();
    void recordQueryAnswersOncePerQuery();
    void secondQueryWhileRunningIsBusy();
    void playsARecordingByFileAndTime();
    void downloads_data();
    void downloads();
    void downloadToAFolderThatDoesNotExistFails();
    void talksWithTheDevice();
    void talkFramesReachTheDeviceWhole_data();
    void talkFramesReachTheDeviceWhole();
    void steersPtz_data();
    void steersPtz();
    void switchesOutputs();
    void readsAndWritesConfiguration();
    void reportsAlarmsAndALostConnection();

private:
    bool Query(quvo_time_t start, quvo_time_t end, int pageSize, SearchAnswer *answer);
    VG_Record_File_Info OneRecording();

    AdapterBench m_bench;
    QTemporaryDir m_dir;
};

void TestFerrundAdapter::initTestCase()
{
    // Devices are addressed by index in login() and port(): 0 is the two-channel NVR, 1 is locked,
    // 2 is an IPC and 3 belongs to another family.
    QVERIFY(m_bench.start(
        {
            "name=\"fer-a\" family=\"Ferrund\" user=\"admin\" password=\"secret\" kind=\"NVR\" channels=\"2\" alarmIn=\"4\" "
            "alarmOut=\"2\" mac=\"02:00:00:00:00:2a\" width=\"704\" height=\"576\" subWidth=\"352\" subHeight=\"288\" "
            "recordDays=\"2\" recordSeconds=\"4\" recordAudio=\"1\"",
            "name=\"fer-locked\" family=\"Ferrund\" user=\"admin\" password=\"secret\" locked=\"1\" mac=\"02:00:00:00:00:2b\"",
            "name=\"fer-ipc\" family=\"Ferrund\" user=\"admin\" password=\"secret\" kind=\"IPC\" mac=\"02:00:00:00:00:2c\"",
            "name=\"dor\" family=\"Dorvane\" mac=\"02:00:00:00:00:2d\"",
        },
        kFac));
    m_bench.held = m_bench.login();
    QVERIFY(m_bench.held != 0);
}

void TestFerrundAdapter::cleanupTestCase()
{
    m_bench.stop();
}

void TestFerrundAdapter::logsInWithTheDevicesValues_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("deviceClass");
    // The columns are the device index, the expected channel count and the expected device class.
    QTest::newRow("NVR") << 0 << 2 << 4;
    QTest::newRow("IPC") << 2 << 1 << 2;
}

void TestFerrundAdapter::logsInWithTheDevicesValues()
{
    QFETCH(int, device);
    QFETCH(int, channels);
    QFETCH(int, deviceClass);
    LoginResultBlock info = {};
    // Each row logs in afresh and logs out at the end, so the held login is never touched.
    const int login = m_bench.login(device, "secret", &info);
    QVERIFY(login > 0);
    QCOMPARE(info.nChannelCount, channels);
    QCOMPARE(info.nDevType, deviceClass);
    if (device == 0) {
        QCOMPARE(info.nAlarmInCount, 4);
        QCOMPARE(info.nLoginInfo08, 2);
        QCOMPARE(info.nLoginInfo12, 2); // an NVR: its channel count
    }
    m_bench.lib->Logout(login);
}

void TestFerrundAdapter::loginFailures_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << 0 << "nope";
    QTest::newRow("locked") << 1 << "secret";
}

void TestFerrundAdapter::loginFailures()
{
    QFETCH(int, device);
    QFETCH(QString, password);
    LoginResultBlock info = {};
    // A failed login answers 0 and still fills the block, with 0 channels and class 1, whether the
    // password is wrong or the device is locked.
    QCOMPARE(m_bench.login(device, password.toUtf8().constData(), &info), 0);
    QCOMPARE(info.nChannelCount, 0);
    QCOMPARE(info.nDevType, 1);
}

void TestFerrundAdapter::liveVideoDecodesAtTheStreamsSize_data()
{
    LiveStreamRows();
}

void TestFerrundAdapter::liveVideoDecodesAtTheStreamsSize()
{
    QFETCH(int, streamType);
    QFETCH(int, width);
    QFETCH(int, height);
    LiveRun run;
    QVERIFY(DecodeLive(m_bench.lib, m_bench.play, 15, m_bench.held, 1, streamType, &run));
    CheckLiveRunWithKeyHeader(run, width, height);
    // The check below reads the first block, which may not exist if an earlier check failed.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.blocks[0].at(4), '\x02');
}

void TestFerrundAdapter::aStreamStopsFromInsideItsOwnCallback()
{
    // The frame whose header was being handed out still gets its second call; nothing after it.
    const int afterStop = StopFromInsideTheCallback(m_bench.lib, m_bench.held);
    QVERIFY(afterStop == 0 || afterStop == 1);
}

void TestFerrundAdapter::aStreamThatCannotStartGivesNoHandle()
{
    Sink sink;
    int error = -1;
    // The device has two channels: the vendor answers a value that is no handle.
    QCOMPARE(m_bench.lib->StartRealPlay(m_bench.held, 7, 1, 0, &Sink::OnData, &sink, &error), 0);
    // The vendor's error code is passed back through error.
    QCOMPARE(error, -11202);
    error = -1;
    // An unknown login gives no handle either. After it, stopping handle 0, an IoControl with no
    // buffer and a P2P setup with empty values must all fail.
    QCOMPARE(m_bench.lib->StartRealPlay(4999, 0, 1, 0, &Sink::OnData, &sink, &error), 0);
    QVERIFY(!m_bench.lib->StopPlayback(0, 0, 0));
    QVERIFY(!m_bench.lib->IoControl(m_bench.held, 4, nullptr, 4));
    QVERIFY(!m_bench.lib->InitP2PServerAddress("", 0, "", "", 0));
}

void TestFerrundAdapter::searchesTheNetwork()
{
    LanSearch search;
    // Three answers are expected, one per Ferrund device; the device of the other family is not
    // among them. byPort is looked up by each device's port.
    QCOMPARE(search.run(m_bench.lib, 1500), 3);
    const VG_SEARCH_DEVICE_INFO *nvr = search.byPort.at(m_bench.port(0));
    QCOMPARE(QByteArray(nvr->szDevName), QByteArray("fer-a"));
    QCOMPARE(nvr->devcType, 4u);
    QCOMPARE(nvr->devcFac, uint32_t(kFac)); // the id the program knows the adapter by
    QCOMPARE(QByteArray(nvr->szMac), QByteArray("02:00:00:00:00:2a"));
    QCOMPARE(QByteArray(nvr->szPassWord), QByteArray("qirnu"));
    QCOMPARE(search.byPort.at(m_bench.port(2))->devcType, 2u);
}

// Retries QueryRecrodFile for up to 60 s until it answers 0, then waits until the answer callback
// has run. Either timeout returns false.
bool TestFerrundAdapter::Query(quvo_time_t start, quvo_time_t end, int pageSize, SearchAnswer *answer)
{
    RecordQueryInfo query = {};
    query.nLoginHandle = m_bench.held;
    query.dwDeviceId = 42;
    query.nChannel = 0;
    query.tStart = start;
    query.tEnd = end;
    query.nPageSize = pageSize;
    if (!QTest::qWaitFor([&] { return m_bench.lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, answer) == 0; },
                         60000))
        return false;
    return QTest::qWaitFor([&] { return answer->calls > 0; }, 60000);
}

// Searches the last six hours with a page of 50 and returns the last entry found. On failure it
// returns an all-zero record, so callers check szFileName[0]. The mutex is taken because the
// answer callback fills entries.
VG_Record_File_Info TestFerrundAdapter::OneRecording()
{
    const quvo_time_t now = quvo_time_t(time(nullptr));
    SearchAnswer answer;
    if (!Query(now - 6 * 3600, now, 50, &answer))
        return VG_Record_File_Info{};
    std::unique_lock<std::mutex> lock(answer.mutex);
    return answer.entries.empty() ? VG_Record_File_Info{} : answer.entries.back();
}

void TestFerrundAdapter::recordQueryAnswersOncePerQuery()
{
    const quvo_time_t now = quvo_time_t(time(nullptr));
    SearchAnswer answer;
    // Forty hours hold more recordings than the page of 10.
    QVERIFY(Query(now - 40 * 3600, now, 10, &answer));
    // The short wait gives a second answer time to show up before the count is checked.
    QTest::qWait(100);
    QCOMPARE(answer.calls.load(), 1);
    QCOMPARE(answer.lastCount.load(), 10); // at most the page, though the device holds more
    std::unique_lock<std::mutex> lock(answer.mutex);
    for (const VG_Record_File_Info &r : answer.entries) {
        QCOMPARE(r.dwDeviceId, 42u);
        // Each recording spans 4 s, matching the device's recordSeconds.
        QCOMPARE(r.tEnd - r.tStart, 4);
        QVERIFY(r.dwFileSize > 0); // KiB
        QVERIFY(QByteArray(r.szFileName).startsWith("fer-a_ch01_"));
    }
    lock.unlock();
    SearchAnswer none;
    // A window in the future still gets one answer, with a count of 0.
    QVERIFY(Query(now + 86400, now + 90000, 10, &none));
    QCOMPARE(none.lastCount.load(), 0);
    // An unknown login: the vendor refuses, the answer says so.
    RecordQueryInfo query = {};
    query.nLoginHandle = 4999;
    query.nPageSize = 5;
    SearchAnswer refused;
    QVERIFY(QTest::qWaitFor(
        [&] { return m_bench.lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, &refused) == 0; }, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(refused.calls.load(), 1, 60000);
    // A refused query is answered with a count of -1.
    QCOMPARE(refused.lastCount.load(), -1);
}

void TestFerrundAdapter::secondQueryWhileRunningIsBusy()
{
    RecordQueryInfo query = {};
    query.nLoginHandle = m_bench.held;
    query.tEnd = quvo_time_t(time(nullptr));
    query.tStart = query.tEnd - 86400;
    query.nPageSize = 50;
    QVERIFY(SecondSearchIsBusy(m_bench.lib, m_bench.sim.process.processId(), query));
}

void TestFerrundAdapter::playsARecordingByFileAndTime()
{
    VG_Record_File_Info file = OneRecording();
    QVERIFY(file.szFileName[0]);
    // The decoder is fed every block the playback delivers, together with its data type.
    Decoder decoder(m_bench.play, 16);
    QVERIFY(decoder.OpenStream());
    Sink sink;
    sink.onBytes = [&](int dataType, const char *data, int length) {
        decoder.Input(QByteArray(data, length), dataType);
    };
    const int handle = m_bench.lib->PlaybackByRecordFile(m_bench.held, 0, &file, &Sink::OnPos, &Sink::OnData, &sink);
    QVERIFY(handle > 0);
    auto stop = qScopeGuard([&] { m_bench.lib->StopPlayback(handle, 0, 0); });
    // At least three pictures must decode, at the main stream's width of 704.
    QTRY_VERIFY_WITH_TIMEOUT(decoder.pictures >= 3, 60000);
    QCOMPARE(decoder.width.load(), 704);
    // Pauses and then resumes.
    QVERIFY(m_bench.lib->PausePlayback(handle, 0, 0, 1));
    QVERIFY(m_bench.lib->PausePlayback(handle, 0, 0, 0));
    QVERIFY(m_bench.lib->SeekPlayBack(handle, -1, 1000, 0, 0));
    // Playback must run to its end.
    QTRY_VERIFY_WITH_TIMEOUT(sink.finished, 60000);
    QVERIFY(sink.allHandlesAre(handle));
    QVERIFY(m_bench.lib->StopPlayback(handle, 0, 0));
    // Once stopped, the handle is gone, so a second stop fails.
    QVERIFY(!m_bench.lib->StopPlayback(handle, 0, 0));

    Sink byTime;
    // Plays the same recording by its time range. The first block must open with the 00 00 01 FD
    // key-frame header.
    const int timed = m_bench.lib->PlaybackByTime(m_bench.held, 0, file.tStart, file.tEnd, &Sink::OnPos, &Sink::OnData,
                                                  &byTime, 0, 0);
    QVERIFY(timed > 0);
    QTRY_VERIFY_WITH_TIMEOUT(byTime.blockCount >= 4, 60000);
    QVERIFY(byTime.block(0).startsWith(QByteArray("\x00\x00\x01\xFD", 4)));
    QVERIFY(m_bench.lib->StopPlayback(timed, 0, 0));
    // stopped is set only after the stop, so any callback that comes later is counted in
    // afterStop, and the 200 ms wait gives such callbacks time to arrive.
    byTime.stopped = true;
    QTest::qWait(200);
    QCOMPARE(byTime.afterStop.load(), 0);
}

void TestFerrundAdapter::downloads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("avi");
    QTest::newRow("raw") << "clip.h264" << false;
    QTest::newRow("avi") << "clip.avi" << true;
}

void TestFerrundAdapter::downloads()
{
    QFETCH(QString, name);
    QFETCH(bool, avi);
    VG_Record_File_Info file = OneRecording();
    QVERIFY(file.szFileName[0]);
    const QString path = m_dir.filePath(name);
    Sink sink;
    const int handle =
        m_bench.lib->DownLoadByRecordFile(m_bench.held, 0, &file, path.toUtf8().constData(), &Sink::OnPos, &sink);
    QVERIFY(handle > 0);
    // The guard stops the download if a check fails before the explicit stop.
    auto stop = qScopeGuard([&] { m_bench.lib->StopDownLoad(handle, 0, 0); });
    QTRY_VERIFY_WITH_TIMEOUT(sink.finished, 120000);
    // The total is dwFileSize times 1024, because the record file size is counted in KiB.
    QCOMPARE(sink.lastTotal.load(), int(file.dwFileSize * 1024));
    const std::vector<int> positions = sink.allPositions();
    QVERIFY(positions.size() >= 2);
    // Positions must be sorted except for the last one, which is left out of the check.
    QVERIFY(std::is_sorted(positions.begin(), positions.end() - 1));
    QVERIFY(m_bench.lib->StopDownLoad(handle, 0, 0));
    sink.stopped = true;
    Decoder decoder(m_bench.play, 17);
    // Reads the written file back and checks that it decodes at 704x576.
    QVERIFY(decoder.OpenFile(path.toUtf8().constData()));
    QTRY_VERIFY_WITH_TIMEOUT(decoder.pictures >= 10, 60000);
    QCOMPARE(decoder.width.load(), 704);
    QCOMPARE(decoder.height.load(), 576);
    QCOMPARE(sink.afterStop.load(), 0);
    // The recording's sound, which follows each picture, is in the AVI file: 16-bit samples of
    // 8000 a second, for the four seconds.
    if (avi)
        QVERIFY2(AudioBytes(path) >= 3 * 8000 * 2, qPrintable(QString::number(AudioBytes(path))));
}

void TestFerrundAdapter::downloadToAFolderThatDoesNotExistFails()
{
    VG_Record_File_Info file = OneRecording();
    Sink sink;
    // Both a folder that does not exist and a file name the device lacks give 0. The second case
    // must leave no file behind.
    QCOMPARE(
        m_bench.lib->DownLoadByRecordFile(m_bench.held, 0, &file, "/nonexistent-folder/x.h264", &Sink::OnPos, &sink),
        0);
    VG_Record_File_Info missing = {};
    strcpy(missing.szFileName, "nothing-like-it.h264");
    const QString path = m_dir.filePath("missing.h264");
    QCOMPARE(
        m_bench.lib->DownLoadByRecordFile(m_bench.held, 0, &missing, path.toUtf8().constData(), &Sink::OnPos, &sink),
        0);
    QVERIFY(!QFile::exists(path));
}

void TestFerrundAdapter::talksWithTheDevice()
{
    TalkLog talk;
    VG_TALK_PARAM param = {1, 16, 8000, 0};
    const int handle = m_bench.lib->StartTalk(m_bench.held, &param, &TalkLog::OnAudio, &talk);
    QVERIFY(handle > 0);
    auto stop = qScopeGuard([&] { m_bench.lib->StopTalk(handle, 0); });
    // At least two audio frames from the device must arrive, each carrying this talk's handle.
    QTRY_VERIFY_WITH_TIMEOUT(talk.frames >= 2, 60000);
    QCOMPARE(talk.handle.load(), handle);
    QVERIFY(m_bench.lib->StopTalk(handle, 0));
    talk.stopped = true;
    QTest::qWait(200);
    QCOMPARE(talk.afterStop.load(), 0);
    // A talk already stopped cannot be stopped again.
    QVERIFY(!m_bench.lib->StopTalk(handle, 0));
    VG_TALK_PARAM_TABLE table = {};
    // Reading item 2 returns the device's talk formats: one entry with 16-bit samples.
    QVERIFY(m_bench.lib->GetDevConfig(m_bench.held, 2, -1, 0, &table, 1000, 0, 0));
    QCOMPARE(table.nCount, 1);
    QCOMPARE(table.entries[0].nBitsPerSample, 16);
}

void TestFerrundAdapter::talkFramesReachTheDeviceWhole_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("sent");
    QTest::newRow("a frame") << TalkFrame(12) << true;
    QTest::newRow("the largest frame") << TalkFrame(int(devsim::kMaxTalkFrame)) << true;
    // One byte over kMaxTalkFrame is refused, and so are bytes that are not a talk frame.
    QTest::newRow("one byte past the bound") << TalkFrame(int(devsim::kMaxTalkFrame) + 1) << false;
    QTest::newRow("not a talk frame") << QByteArray("12345678abcd") << false;
}

// The device hears each frame sent whole, or nothing of a frame refused; the talk goes on.
void TestFerrundAdapter::talkFramesReachTheDeviceWhole()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, sent);
    const int service = m_bench.sim.servicePort;
    DevsimTalkHeard::of(QStringLiteral("fer-a"), service, true);
    TalkLog talk;
    VG_TALK_PARAM param = {1, 16, 8000, 0};
    const int handle = m_bench.lib->StartTalk(m_bench.held, &param, &TalkLog::OnAudio, &talk);
    QVERIFY(handle > 0);
    auto stop = qScopeGuard([&] { m_bench.lib->StopTalk(handle, 0); });
    QCOMPARE(m_bench.lib->SendTalkData(handle, frame.constData(), frame.size()) != 0, sent);
    const QByteArray next = TalkFrame(12);
    // A frame sent after a refused one still goes through, so a refusal does not end the talk.
    QVERIFY(m_bench.lib->SendTalkData(handle, next.constData(), next.size()) != 0);
    const QVector<DevsimTalkHeard> heard = DevsimTalkHeard::of(QStringLiteral("fer-a"), service);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard[0].frames, sent ? 2 : 1);
    QCOMPARE(heard[0].bytes, (sent ? frame.size() : 0) + next.size());
    QCOMPARE(heard[0].tag, 7);
    QVERIFY2(heard[0].level > 20000, qPrintable(QString::number(heard[0].level)));
}

void TestFerrundAdapter::steersPtz_data()
{
    PtzRows();
    QTest::newRow("up at speed 8") << 0 << 8 << false << true << "1|0|0|5|0|0";
    QTest::newRow("diagonal at speed 7") << 33 << 7 << false << true << "1|33|4|4|0|0";
    QTest::newRow("tour stop") << 14 << 1 << true << true << "1|13|0|1|96|0";
    QTest::newRow("not a PTZ command") << 20 << 1 << false << false << "";
}

void TestFerrundAdapter::steersPtz()
{
    // The row's command and speed are sent on channel 1, with the speed carried in nValue2.
    // "0|1|0|0|0|0" is passed along with them.
    SteerPtzRow(m_bench, 1, QStringLiteral("0|1|0|0|0|0"), [&](int command, int speed, VG_PTZ_PARAM *param) {
        param->nValue2 = speed;
        return m_bench.lib->SendPtzCtrl(m_bench.held, 1, command, param, nullptr, 0, 0);
    });
}

void TestFerrundAdapter::switchesOutputs()
{
    const uint16_t state[2] = {1, 1}; // output 1 on
    // Two 16-bit values make 4 bytes, the length passed.
    QVERIFY(m_bench.lib->IoControl(m_bench.held, 1, const_cast<uint16_t *>(state), 4));
    QCOMPARE(m_bench.ask(devsim::MsgFamilyState).value("io"), std::string("2|65537"));
}

void TestFerrundAdapter::readsAndWritesConfiguration()
{
    VG_NET_CONFIGURE net = {};
    // Item 41 is the network block, which holds the simulator's address and device 0's port.
    QVERIFY(m_bench.lib->GetDevConfig(m_bench.held, 41, -1, 0, &net, 1000, 0, 0));
    QCOMPARE(QByteArray(net.szIp), QByteArray("127.0.0.1"));
    QCOMPARE(int(net.dwPort), m_bench.port(0));
    strcpy(net.szIp, "127.0.0.9");
    QVERIFY(m_bench.lib->SetDevConfig(m_bench.held, 41, -1, &net, 1, 0));
    // The written address is checked on the simulator's side, not read back through the adapter.
    QCOMPARE(m_bench.ask(devsim::MsgFamilyConfigGet, devsim::DevsimFields().add("item", "network")).value("ip"),
             std::string("127.0.0.9"));
    // The names of the whole device, as the program reads them (channel -1), and from channel 0.
    for (int channel : {-1, 0}) {
        VG_CHANNELNAME_CFG names = {};
        QVERIFY(m_bench.lib->GetDevConfig(m_bench.held, 1, channel, 0, &names, 1000, 0, 0));
        QCOMPARE(QByteArray(names.entries[1].szName), QByteArray("CH2"));
        QCOMPARE(names.entries[1].nChannel, 1);
    }
    VG_CHANNELNAME_CFG names = {};
    // Item 7 cannot be read, and an unknown login fails for any item.
    QVERIFY(!m_bench.lib->GetDevConfig(m_bench.held, 7, 0, 0, &names, 1000, 0, 0));
    QVERIFY(!m_bench.lib->GetDevConfig(4999, 41, 0, 0, &net, 1000, 0, 0));
}

void TestFerrundAdapter::reportsAlarmsAndALostConnection()
{
    MessageLogs logs(m_bench.lib);
    AlarmLog &log = logs.alarms;
    DisconnectLog &lost = logs.lost;
    QCOMPARE(m_bench.control("alarm device=fer-a kind=2 index=1 state=1"), 0);
    QCOMPARE(m_bench.control("alarm device=fer-a kind=6 index=0 state=1"), 0);
    QCOMPARE(m_bench.control("alarm device=fer-a kind=1 index=0 state=1"), 0);
    // Three alarms are raised and only two messages are expected.
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 2, 60000);
    {
        std::unique_lock<std::mutex> lock(log.mutex);
        QCOMPARE(log.messages[0].first, int(ALARM_TYPE_VIDEO_LOSS));
        QCOMPARE(log.messages[0].second, QByteArray("\0\1", 2) + QByteArray(30, '\0'));
        QCOMPARE(log.messages[1].first, int(ALARM_TYPE_MOTION));
        QCOMPARE(log.loginHandle.load(), m_bench.held);
    }
    // A separate login to the IPC is the one cut, so the held login survives. The loss must be
    // reported exactly once, with this login's handle.
    const int login = m_bench.login(2);
    QVERIFY(login > 0);
    QCOMPARE(m_bench.control("disconnect device=fer-ipc"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(lost.calls.load(), 1, 60000);
    QCOMPARE(lost.loginHandle.load(), login);
    m_bench.lib->Logout(login);
}

QTEST_GUILESS_MAIN(TestFerrundAdapter)
#include "TestFerrundAdapter.moc"
