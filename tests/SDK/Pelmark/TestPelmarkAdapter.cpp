// The Pelmark adapter as the program loads it (the tree's "SDKInfo.xml"), against a running device simulator.
#include "SDK/AdapterTestKit.h"
#include "SDK/common/QuvoSdk.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <mutex>
#include <vector>

using kit::AlarmLog;
using kit::Sink;

namespace {

// Passed to the bench at start, and expected back as devcFac on each network search result.
const int kFac = 9; // Pelmark's entry in the runnable tree's "SDKInfo.xml"

// Collects the asynchronous answer of one record query. count stays -2 until the callback runs,
// then holds the entry count; -1 is seen for a failed search.
struct SearchAnswer
{
    std::mutex mutex;
    std::vector<VG_Record_File_Info> entries;
    std::atomic<int> count{-2};

    // Entries are copied only for a positive count, and count is set while the mutex is held. A
    // reader that sees count change and then locks the mutex therefore finds the entries in place.
    static void OnAnswer(VG_Record_File_Info *entries, int count, void *user)
    {
        auto *self = static_cast<SearchAnswer *>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        if (count > 0)
            self->entries.assign(entries, entries + count);
        self->count = count;
    }
};

} // namespace

class TestPelmarkAdapter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsIn();
    void loginFailures_data();
    void loginFailures();
    void liveStreamCarriesTheFraming_data();
    void liveStreamCarriesTheFraming();
    void unknownHandlesFail();
    void streamIdComesFreeAfterItsLoginLeft();
    void searchesTheNetwork();
    void searchesRecords();
    void answersAtMostSixtyRecords();
    void secondSearchWhileRunningIsBusy();
    void playsARecordingByFile();
    void playsATimeRange();
    void failedPlaybacksReturnZero();
    void downloadsTwoRecordingsAtOnce();
    void reportsAlarms();
    void talksWithTheDevice();

private:
    // Resolves an adapter export by name on each call and casts it to the given function pointer
    // type. A missing export stops the whole run through qFatal instead of failing one test.
    template <typename F>
    F Fn(const char *name)
    {
        void *sym = m_bench.lib->Resolve(name);
        if (!sym)
            qFatal("missing export %s", name);
        return reinterpret_cast<F>(sym);
    }
    // Logs in to device 0 as admin, with pel-a's password as the default; 0 comes back on failure.
    int Login(const char *password = "secret");
    std::vector<VG_Record_File_Info> Search(int login, int type, int channel = 0);

    // Owns the simulator (sim), the loaded adapter (lib) and the login kept for the whole run
    // (held).
    kit::AdapterBench m_bench;
    QTemporaryDir m_dir;
    // Port of pel-a, set in initTestCase and used by Login and by the network search check.
    int m_port = 0;
};

void TestPelmarkAdapter::initTestCase()
{
    // Three devices are started. pel-a, at index 0, has two channels, two alarm inputs and record
    // settings. pel-locked, at index 1, refuses logins. The third device is of another family,
    // which the network search must leave out.
    QVERIFY(m_bench.start(
        {
            "name=\"pel-a\" family=\"Pelmark\" user=\"admin\" password=\"secret\" channels=\"2\" alarmIn=\"2\" "
            "mac=\"02:00:00:00:00:0a\" width=\"704\" height=\"576\" subWidth=\"352\" subHeight=\"288\" fps=\"25\" "
            "recordDays=\"3\" recordSeconds=\"4\"",
            "name=\"pel-locked\" family=\"Pelmark\" user=\"admin\" password=\"secret\" locked=\"1\" mac=\"02:00:00:00:00:0b\"",
            "name=\"other\" family=\"Dorvane\" mac=\"02:00:00:00:00:0c\"",
        },
        kFac));
    m_port = m_bench.port(0);
    // One login kept for the whole run; tests that need a session use it instead of logging in
    // themselves.
    m_bench.held = Login();
    QVERIFY(m_bench.held != 0);
}

void TestPelmarkAdapter::cleanupTestCase()
{
    m_bench.stop();
}

int TestPelmarkAdapter::Login(const char *password)
{
    LoginResultBlock info = {};
    // error and info are discarded; callers only need the returned handle.
    int error = 32;
    return Fn<PFN_Quvo_LoginDevice>("Quvo_LoginDevice")("127.0.0.1", m_port, "admin", password, &info, &error, 0);
}

void TestPelmarkAdapter::logsIn()
{
    LoginResultBlock info = {};
    // Preset to 9 so the check below shows the login wrote the field.
    info.nChannelCount = 9;
    int error = 32;
    const int login =
        Fn<PFN_Quvo_LoginDevice>("Quvo_LoginDevice")("127.0.0.1", m_port, "admin", "secret", &info, &error, 0);
    // Handles come from the 3000–3999 range, and held already owns one, so this login gets a
    // different id.
    QVERIFY(login >= 3000 && login < 4000);
    QVERIFY(login != m_bench.held);
    QCOMPARE(info.nChannelCount, 1);
    QCOMPARE(info.nAlarmInCount, 2); // as the device reports them
    QCOMPARE(info.nDevType, 2);
    Fn<PFN_Quvo_Logout>("Quvo_Logout")(login);
    // The freed id is given again.
    const int again = Login();
    QCOMPARE(again, login);
    Fn<PFN_Quvo_Logout>("Quvo_Logout")(again);
}

void TestPelmarkAdapter::loginFailures_data()
{
    // device is a bench index, with -1 for a port where nothing listens; error is the code the
    // login must report.
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("error");
    QTest::newRow("wrong password") << 0 << "admin"
                                    << "nope" << -11301;
    QTest::newRow("unknown user") << 0 << "ghost"
                                  << "secret" << -11302;
    QTest::newRow("locked") << 1 << "admin"
                            << "secret" << -11303;
    QTest::newRow("nobody listening") << -1 << "admin"
                                      << "secret" << 0;
}

void TestPelmarkAdapter::loginFailures()
{
    QFETCH(int, device);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, error);
    int port = 0;
    if (device >= 0) {
        port = m_bench.port(device);
    } else {
        QTcpServer probe; // a port that was free a moment ago and is closed again
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
    }
    LoginResultBlock info = {};
    // A failed login must leave nChannelCount at its preset 5. code is overwritten with the
    // expected error, which is 0 when no device answered.
    info.nChannelCount = 5;
    int code = 32;
    const int login = Fn<PFN_Quvo_LoginDevice>("Quvo_LoginDevice")("127.0.0.1", port, user.toUtf8().constData(),
                                                                   password.toUtf8().constData(), &info, &code, 0);
    QCOMPARE(login, 0);
    QCOMPARE(code, error);
    QCOMPARE(info.nChannelCount, 5);
}

void TestPelmarkAdapter::liveStreamCarriesTheFraming_data()
{
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("main") << 1 << 704 << 576;
    QTest::newRow("sub") << 2 << 352 << 288;
    QTest::newRow("type 3 is the sub stream") << 3 << 352 << 288;
    QTest::newRow("type 5 is the main stream") << 5 << 704 << 576;
}

void TestPelmarkAdapter::liveStreamCarriesTheFraming()
{
    QFETCH(int, streamType);
    QFETCH(int, width);
    QFETCH(int, height);
    Sink sink;
    int error = -1;
    const int stream =
        Fn<PFN_Quvo_StartRealPlay>("Quvo_StartRealPlay")(m_bench.held, 1, streamType, 0, &Sink::OnData, &sink, &error);
    QVERIFY(stream >= 3000 && stream < 4000);
    auto stopStream = qScopeGuard([&] { Fn<PFN_Quvo_StopRealPlay>("Quvo_StopRealPlay")(stream, m_bench.held, 1); });
    // Waits up to 60 s for five blocks. The guard above stops the stream if a check fails first;
    // after the explicit stops below, its extra stop just returns 0.
    QTRY_VERIFY_WITH_TIMEOUT(sink.blockCount >= 5, 60000);

    // The first block is the FD header. Byte 5 is the 25 fps, and bytes 6 and 7 are width and
    // height over 8 (704 → 88 and 576 → 72 for main, 44 and 36 for sub). Bytes 12–15 hold the
    // block size less 16.
    const QByteArray key = sink.block(0);
    QVERIFY(key.size() > 16);
    QCOMPARE(key.left(4), QByteArray("\x00\x00\x01\xFD", 4));
    QCOMPARE(int(key[4]), 2);
    QCOMPARE(int(key[5]), 25);
    QCOMPARE(int(static_cast<uint8_t>(key[6])), width / 8);
    QCOMPARE(int(static_cast<uint8_t>(key[7])), height / 8);
    QCOMPARE(kit::Le32(key, 12), uint32_t(key.size() - 16));
    bool sawOther = false;
    // Each later block is either another FD block or an FC block whose little-endian length at
    // offset 4 is its size less 8. At least one FC block must appear among the four.
    for (size_t i = 1; i < 5; ++i) {
        const QByteArray b = sink.block(i);
        if (b.startsWith(QByteArray("\x00\x00\x01\xFC", 4))) {
            QCOMPARE(kit::Le32(b, 4), uint32_t(b.size() - 8));
            sawOther = true;
        } else {
            QVERIFY(b.startsWith(QByteArray("\x00\x00\x01\xFD", 4)));
        }
    }
    QVERIFY(sawOther);
    QVERIFY(sink.allHandlesAre(stream));

    // The first stop succeeds and frees the handle, so the second finds nothing and returns 0.
    QVERIFY(Fn<PFN_Quvo_StopRealPlay>("Quvo_StopRealPlay")(stream, m_bench.held, 1) != 0);
    // Set only after the stop, so any callback that still arrives is counted in afterStop.
    // afterStop is checked once a second stream has run for a while.
    sink.stopped = true;
    QCOMPARE(Fn<PFN_Quvo_StopRealPlay>("Quvo_StopRealPlay")(stream, m_bench.held, 1), 0);
    // Another stream on the same session runs on; the stopped one stays quiet meanwhile.
    Sink other;
    const int next =
        Fn<PFN_Quvo_StartRealPlay>("Quvo_StartRealPlay")(m_bench.held, 0, 1, 0, &Sink::OnData, &other, &error);
    QVERIFY(next != 0);
    auto stopNext = qScopeGuard([&] { Fn<PFN_Quvo_StopRealPlay>("Quvo_StopRealPlay")(next, m_bench.held, 0); });
    QTRY_VERIFY_WITH_TIMEOUT(other.blockCount >= 3, 60000);
    QVERIFY(Fn<PFN_Quvo_StopRealPlay>("Quvo_StopRealPlay")(next, m_bench.held, 0) != 0);
    QCOMPARE(sink.afterStop.load(), 0);
}

void TestPelmarkAdapter::unknownHandlesFail()
{
    Sink sink;
    int error = -1;
    // 4999 is in the handle range but is never handed out. The unknown login leaves error at -1,
    // while a bad channel on a real login writes -10009.
    QCOMPARE(Fn<PFN_Quvo_StartRealPlay>("Quvo_StartRealPlay")(4999, 0, 1, 0, &Sink::OnData, &sink, &error), 0);
    QCOMPARE(error, -1);
    QCOMPARE(Fn<PFN_Quvo_StartRealPlay>("Quvo_StartRealPlay")(m_bench.held, 9, 1, 0, &Sink::OnData, &sink, &error), 0);
    QCOMPARE(error, -10009);
    // Each remaining call gets an unknown handle or an invalid argument and must return false.
    QVERIFY(!Fn<PFN_Quvo_StopPlayback>("Quvo_StopPlayback")(12345, 0, 0));
    QVERIFY(!Fn<PFN_Quvo_StopDownLoad>("Quvo_StopDownLoad")(12345, 0, 0));
    QVERIFY(!Fn<PFN_Quvo_PausePlayback>("Quvo_PausePlayback")(0, 0, 0, 1));
    QVERIFY(!Fn<PFN_Quvo_SeekPlayBack>("Quvo_SeekPlayBack")(0, 5, -1, 0, 0));
    QVERIFY(!Fn<PFN_Quvo_GetDevConfig>("Quvo_GetDevConfig")(m_bench.held, 1, -1, 0, nullptr, 1000, 0, 0));
    QVERIFY(!Fn<PFN_QUVO_InitP2PServerAddress>("QUVO_InitP2PServerAddress")("", 0, "", "", 0));
}

// A lost device is logged out before its streams are stopped, and the vendor then refuses to
// close a stream it no longer has: the stream's id comes free all the same, or every loss would
// keep its ids until the table has none left for logins or streams.
void TestPelmarkAdapter::streamIdComesFreeAfterItsLoginLeft()
{
    // Logins and streams draw ids from one shared table, so a stream's id that is never freed is
    // lost to logins too.
    const int login = Login();
    QVERIFY(login != 0);
    Sink sink;
    int error = -1;
    const int stream = Fn<PFN_Quvo_StartRealPlay>("Quvo_StartRealPlay")(login, 0, 1, 0, &Sink::OnData, &sink, &error);
    QVERIFY(stream >= 3000 && stream < 4000);
    Fn<PFN_Quvo_Logout>("Quvo_Logout")(login);
    // A 0 here is expected; the two logins below prove the adapter still released the id.
    QCOMPARE(Fn<PFN_Quvo_StopRealPlay>("Quvo_StopRealPlay")(stream, login, 0), 0);
    // Both ids are given again, the lowest first.
    const int first = Login();
    const int second = Login();
    Fn<PFN_Quvo_Logout>("Quvo_Logout")(first);
    Fn<PFN_Quvo_Logout>("Quvo_Logout")(second);
    // The lowest free id is handed out first, so first gets the smaller of the two freed ids and
    // second the larger, whatever order they were made in.
    QCOMPARE(first, std::min(login, stream));
    QCOMPARE(second, std::max(login, stream));
}

void TestPelmarkAdapter::searchesTheNetwork()
{
    // Room for SEARCH_DEVICE_MAX results, zeroed, with a name planted in entry 0. The search also
    // fills entry 0, so the final check shows it leaves szDevName as it was.
    std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX);
    memset(out.data(), 0, out.size() * sizeof(VG_SEARCH_DEVICE_INFO));
    strcpy(out[0].szDevName, "kept");
    int count = 0;
    QVERIFY(Fn<PFN_Quvo_SearchDevice>("Quvo_SearchDevice")(out.data(), &count, 5000));
    QCOMPARE(count, 2); // the two Pelmark devices, not the other family
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const VG_SEARCH_DEVICE_INFO &r = out[i];
        QCOMPARE(QByteArray(r.szDevIP), QByteArray("127.0.0.1"));
        QCOMPARE(r.devcFac, uint32_t(kFac));
        QCOMPARE(r.devcType, uint32_t(2));
        QCOMPARE(QByteArray(r.szUserName), QByteArray("admin"));
        QCOMPARE(QByteArray(r.szPassWord), QByteArray());
        // Only the result on pel-a's port is checked for its MAC; the other result is pel-locked.
        if (int(r.dwPort) == m_port) {
            found = true;
            QCOMPARE(QByteArray(r.szMac), QByteArray("02:00:00:00:00:0a"));
        }
    }
    QVERIFY(found);
    QCOMPARE(QByteArray(out[0].szDevName), QByteArray("kept"));
}

std::vector<VG_Record_File_Info> TestPelmarkAdapter::Search(int login, int type, int channel)
{
    // The window runs from four days before now to now. dwDeviceId 42 is expected back in each
    // result.
    RecordQueryInfo query = {};
    query.nLoginHandle = login;
    query.dwDeviceId = 42;
    query.nChannel = channel;
    query.tEnd = static_cast<quvo_time_t>(time(nullptr));
    query.tStart = query.tEnd - 4 * 86400;
    query.nRecordType = type;
    SearchAnswer answer;
    int started = -1;
    // A search still running from an earlier test answers busy; ask again once it has ended.
    for (int i = 0; i < 600 && started != 0; ++i) {
        started = Fn<PFN_Quvo_QueryRecrodFile>("Quvo_QueryRecrodFile")(&query, &SearchAnswer::OnAnswer, &answer);
        // Makes up to 600 tries 50 ms apart, about 30 s, before giving up with an empty result.
        if (started != 0)
            QTest::qWait(50);
    }
    if (started != 0)
        return {};
    // Then waits up to 60 s for the callback. An empty vector on either timeout makes the callers'
    // size checks fail.
    if (!QTest::qWaitFor([&] { return answer.count != -2; }, 60000))
        return {};
    // Locked so that the entries are read only after the callback's writes are complete.
    std::unique_lock<std::mutex> lock(answer.mutex);
    return answer.entries;
}

void TestPelmarkAdapter::searchesRecords()
{
    // Motion recordings of channel 1: every fourth hour of three days.
    const std::vector<VG_Record_File_Info> found = Search(m_bench.held, 4, 1);
    // Query type 4 comes back as bRecordType 3. Three days at one recording every four hours gives
    // 18, inside these bounds; staying below 60 shows the answer was not cut at the cap.
    QVERIFY(found.size() >= 10 && found.size() < 60);
    for (const VG_Record_File_Info &r : found) {
        QCOMPARE(r.dwDeviceId, 42u);
        QCOMPARE(int(r.bChannel), 1);
        QCOMPARE(int(r.bPicture), 0);
        QCOMPARE(int(r.bRecordType), 3);
        QVERIFY(QByteArray(r.szFileName).contains("_ch02_")); // the device counts channels from 1
        QVERIFY(r.tEnd > r.tStart);
        QVERIFY(r.dwFileSize > 0);
    }
}

void TestPelmarkAdapter::answersAtMostSixtyRecords()
{
    // Exactly 60 entries answer a type-0 query over four days, the most the adapter returns.
    QCOMPARE(Search(m_bench.held, 0).size(), size_t(60));
}

void TestPelmarkAdapter::secondSearchWhileRunningIsBusy()
{
    RecordQueryInfo query = {};
    query.nLoginHandle = m_bench.held;
    query.tEnd = static_cast<quvo_time_t>(time(nullptr));
    query.tStart = query.tEnd - 86400;
    SearchAnswer first;
    SearchAnswer second;
    auto start = Fn<PFN_Quvo_QueryRecrodFile>("Quvo_QueryRecrodFile");
    {
        // The device cannot answer while its process is paused, so the first search is surely
        // still running when the second one is asked for.
        const pid_t simulator = pid_t(m_bench.sim.process.processId());
        // SIGSTOP freezes the simulator. The guard sends SIGCONT when the block ends, even if a
        // check returns early, so later tests find the device running.
        QCOMPARE(kill(simulator, SIGSTOP), 0);
        const auto resume = qScopeGuard([simulator] { kill(simulator, SIGCONT); });
        // A search of an earlier test may still be winding up: it needs no device to end.
        QVERIFY(QTest::qWaitFor([&] { return start(&query, &SearchAnswer::OnAnswer, &first) == 0; }, 60000));
        // Refused at once with -1 while the first search is still running.
        QCOMPARE(start(&query, &SearchAnswer::OnAnswer, &second), -1);
    }
    // Once resumed at the block's end, the device answers the first search with entries.
    QTRY_VERIFY_WITH_TIMEOUT(first.count != -2, 60000);
    QVERIFY(first.count > 0);
    QCOMPARE(second.count.load(), -2); // the refused search is never answered
    // An unknown login is answered through the callback as a failure.
    query.nLoginHandle = 4999;
    SearchAnswer failed;
    // Starting still returns 0 for the unknown login 4999; the failure arrives later as count -1.
    QVERIFY(QTest::qWaitFor([&] { return start(&query, &SearchAnswer::OnAnswer, &failed) == 0; }, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count.load(), -1, 60000);
}

void TestPelmarkAdapter::playsARecordingByFile()
{
    const std::vector<VG_Record_File_Info> found = Search(m_bench.held, 0);
    QVERIFY(!found.empty());
    // The last entry of the list; its dwFileSize is what lastTotal must match.
    VG_Record_File_Info file = found.back();
    Sink sink;
    const int handle = Fn<PFN_Quvo_PlaybackByRecordFile>("Quvo_PlaybackByRecordFile")(
        m_bench.held, 0, &file, &Sink::OnPos, &Sink::OnData, &sink);
    QVERIFY(handle != 0);
    auto stop = qScopeGuard([&] { Fn<PFN_Quvo_StopPlayback>("Quvo_StopPlayback")(handle, 0, 0); });
    QTRY_VERIFY_WITH_TIMEOUT(sink.blockCount >= 3, 60000);
    QVERIFY(sink.block(0).startsWith(QByteArray("\x00\x00\x01\xFD", 4)));
    QCOMPARE(sink.lastTotal.load(), int(file.dwFileSize));
    QVERIFY(Fn<PFN_Quvo_PausePlayback>("Quvo_PausePlayback")(handle, 0, 0, 1));
    QVERIFY(Fn<PFN_Quvo_PausePlayback>("Quvo_PausePlayback")(handle, 0, 0, 0));
    auto speed = Fn<PFN_Quvo_PlaybackControl>("Quvo_PlaybackControl");
    QVERIFY(speed(handle, 1, 1, 0, 0));
    QVERIFY(speed(handle, 1, 1, 0, 0)); // the same speed twice: nothing to do
    QVERIFY(speed(handle, 0, 2, 0, 0));
    QVERIFY(speed(handle, 1, 0, 0, 0));
    // A by-file seek passes -1 for the time and an offset, here half the file size; playback then
    // runs on to its end.
    QVERIFY(Fn<PFN_Quvo_SeekPlayBack>("Quvo_SeekPlayBack")(handle, -1, int(file.dwFileSize / 2), 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(sink.finished, 60000);
    QVERIFY(sink.allHandlesAre(handle));
    // The first stop frees the handle, so the repeated stop fails.
    QVERIFY(Fn<PFN_Quvo_StopPlayback>("Quvo_StopPlayback")(handle, 0, 0));
    QVERIFY(!Fn<PFN_Quvo_StopPlayback>("Quvo_StopPlayback")(handle, 0, 0));
}

void TestPelmarkAdapter::playsATimeRange()
{
    const std::vector<VG_Record_File_Info> found = Search(m_bench.held, 0);
    QVERIFY(!found.empty());
    const VG_Record_File_Info &file = found.front();
    Sink sink;
    const int handle = Fn<PFN_Quvo_PlaybackByTime>("Quvo_PlaybackByTime")(m_bench.held, 0, file.tStart, file.tEnd,
                                                                          &Sink::OnPos, &Sink::OnData, &sink, 0, 0);
    QVERIFY(handle != 0);
    auto stop = qScopeGuard([&] { Fn<PFN_Quvo_StopPlayback>("Quvo_StopPlayback")(handle, 0, 0); });
    QTRY_VERIFY_WITH_TIMEOUT(sink.blockCount >= 3, 60000);
    QVERIFY(sink.block(0).startsWith(QByteArray("\x00\x00\x01\xFD", 4)));
    // By time, lastTotal is the range length in seconds, tEnd − tStart, not a file size.
    QCOMPARE(sink.lastTotal.load(), int(file.tEnd - file.tStart));
    // A time-based seek passes a time, here one second after the start, and -1 for the offset.
    QVERIFY(Fn<PFN_Quvo_SeekPlayBack>("Quvo_SeekPlayBack")(handle, file.tStart + 1, -1, 0, 0));
    QVERIFY(Fn<PFN_Quvo_StopPlayback>("Quvo_StopPlayback")(handle, 0, 0));
    // stopped is set after the stop, so afterStop counts any callback that still arrives. Pausing
    // the stopped handle must fail.
    sink.stopped = true;
    QVERIFY(!Fn<PFN_Quvo_PausePlayback>("Quvo_PausePlayback")(handle, 0, 0, 1));
    QCOMPARE(sink.afterStop.load(), 0);
}

void TestPelmarkAdapter::failedPlaybacksReturnZero()
{
    // Each call below must fail with 0 and deliver no data. The cases are a file the device lacks,
    // the unknown login 4999, a download of that file, a range starting a day ahead, and a real
    // file to a path that cannot be created.
    VG_Record_File_Info missing = {};
    strcpy(missing.szFileName, "no-such-file.h264");
    missing.dwFileSize = 1000;
    Sink sink;
    QCOMPARE(Fn<PFN_Quvo_PlaybackByRecordFile>("Quvo_PlaybackByRecordFile")(m_bench.held, 0, &missing, &Sink::OnPos,
                                                                            &Sink::OnData, &sink),
             0);
    QCOMPARE(Fn<PFN_Quvo_PlaybackByRecordFile>("Quvo_PlaybackByRecordFile")(4999, 0, &missing, &Sink::OnPos,
                                                                            &Sink::OnData, &sink),
             0);
    QCOMPARE(Fn<PFN_Quvo_DownLoadByRecordFile>("Quvo_DownLoadByRecordFile")(
                 m_bench.held, 0, &missing, qPrintable(m_dir.filePath("missing.h264")), &Sink::OnPos, &sink),
             0);
    const int now = static_cast<int>(time(nullptr));
    // now + 86400 to now + 90000 is a 3600-second range one day in the future.
    QCOMPARE(Fn<PFN_Quvo_PlaybackByTime>("Quvo_PlaybackByTime")(m_bench.held, 0, now + 86400, now + 90000, &Sink::OnPos,
                                                                &Sink::OnData, &sink, 0, 0),
             0);
    const std::vector<VG_Record_File_Info> found = Search(m_bench.held, 0);
    QVERIFY(!found.empty());
    VG_Record_File_Info file = found.front();
    QCOMPARE(Fn<PFN_Quvo_DownLoadByRecordFile>("Quvo_DownLoadByRecordFile")(
                 m_bench.held, 0, &file, "/nonexistent-folder/x.h264", &Sink::OnPos, &sink),
             0);
    QCOMPARE(sink.blockCount.load(), 0);
}

void TestPelmarkAdapter::downloadsTwoRecordingsAtOnce()
{
    const std::vector<VG_Record_File_Info> found = Search(m_bench.held, 0);
    QVERIFY(found.size() >= 2);
    // The first two results are downloaded on the same login at the same time, each with its own
    // sink and file.
    VG_Record_File_Info files[2] = {found[0], found[1]};
    Sink sinks[2];
    int handles[2] = {};
    const QString paths[2] = {m_dir.filePath("one.h264"), m_dir.filePath("two.h264")};
    for (int i = 0; i < 2; ++i) {
        handles[i] = Fn<PFN_Quvo_DownLoadByRecordFile>("Quvo_DownLoadByRecordFile")(
            m_bench.held, 0, &files[i], paths[i].toUtf8().constData(), &Sink::OnPos, &sinks[i]);
        QVERIFY(handles[i] != 0);
    }
    // Stops both downloads if a check fails early; after the explicit stops, its calls just fail.
    auto stop = qScopeGuard([&] {
        for (int h : handles)
            Fn<PFN_Quvo_StopDownLoad>("Quvo_StopDownLoad")(h, 0, 0);
    });
    QVERIFY(handles[0] != handles[1]);
    for (int i = 0; i < 2; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(sinks[i].finished, 120000);
        QVERIFY(sinks[i].allHandlesAre(handles[i]));
        // lastTotal ends at 100 for each download, whereas the playbacks above compare it with the
        // file size or the time range.
        QCOMPARE(sinks[i].lastTotal.load(), 100);
        QVERIFY(Fn<PFN_Quvo_StopDownLoad>("Quvo_StopDownLoad")(handles[i], 0, 0));
        QFile f(paths[i]);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(16);
        QVERIFY(head.startsWith(QByteArray("\x00\x00\x01\xFD", 4)));
        // The file starts with the FD header and holds at least the recording's listed size.
        QVERIFY(f.size() >= qint64(files[i].dwFileSize));
    }
    QVERIFY(!Fn<PFN_Quvo_StopDownLoad>("Quvo_StopDownLoad")(handles[0], 0, 0));
}

void TestPelmarkAdapter::reportsAlarms()
{
    AlarmLog log;
    auto setCallback = Fn<PFN_Quvo_SetMessageCallback>("Quvo_SetMessageCallback");
    // Registered with 0 as the first argument; the alarms below still carry the held login, as the
    // loginHandle check shows.
    setCallback(0, reinterpret_cast<void *>(&AlarmLog::OnAlarm), &log);
    const int port = m_bench.sim.servicePort;
    // Each control command raises one alarm on pel-a through the simulator's service port. Waiting
    // for the first alarm before sending the next two fixes the order of the first message.
    QCOMPARE(devsim::DevsimClient::controlOnce("alarm device=pel-a kind=1 index=1 state=1", nullptr, port), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 1, 60000);
    QCOMPARE(devsim::DevsimClient::controlOnce("alarm device=pel-a kind=2 index=0 state=1", nullptr, port), 0);
    QCOMPARE(devsim::DevsimClient::controlOnce("alarm device=pel-a kind=0 index=1 state=1", nullptr, port), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 3, 60000);
    QCOMPARE(log.loginHandle.load(), m_bench.held);
    std::unique_lock<std::mutex> lock(log.mutex);
    QCOMPARE(log.messages[0].first, int(ALARM_TYPE_MOTION));
    // Each payload is 32 bytes with a 1 at the alarm's index: index 1 sets byte 1, and index 0
    // sets byte 0.
    QCOMPARE(log.messages[0].second, QByteArray("\0\1", 2) + QByteArray(30, '\0'));
    QCOMPARE(log.messages[1].first, int(ALARM_TYPE_VIDEO_LOSS));
    QCOMPARE(log.messages[1].second, QByteArray("\1", 1) + QByteArray(31, '\0'));
    QCOMPARE(log.messages[2].first, int(ALARM_TYPE_INPUT));
    QCOMPARE(log.messages[2].second, QByteArray("\0\1", 2) + QByteArray(30, '\0'));
    lock.unlock();
    // Cleared before log goes out of scope, so no later alarm reaches a destroyed object.
    setCallback(0, nullptr, nullptr);
}

namespace {
// Counts audio frames that carry data, keeps the last handle and flag, and counts callbacks that
// arrive after stopped is set.
struct Talk
{
    std::atomic<int> frames{0};
    std::atomic<int> handle{0};
    std::atomic<int> flag{-1};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};
    static void OnAudio(int talkHandle, const char *, int length, unsigned char flag, void *user)
    {
        auto *self = static_cast<Talk *>(user);
        if (self->stopped)
            ++self->afterStop;
        self->handle = talkHandle;
        self->flag = flag;
        if (length > 0)
            ++self->frames;
    }
};
} // namespace

void TestPelmarkAdapter::talksWithTheDevice()
{
    Talk talk;
    VG_TALK_PARAM param = {};
    const int handle = Fn<PFN_Quvo_StartTalk>("Quvo_StartTalk")(m_bench.held, &param, &Talk::OnAudio, &talk);
    QVERIFY(handle != 0);
    auto stop = qScopeGuard([&] { Fn<PFN_Quvo_StopTalk>("Quvo_StopTalk")(handle, 0); });
    // Waits for two audio frames from the device, then checks that they came with the talk handle
    // and a flag of 0.
    QTRY_VERIFY_WITH_TIMEOUT(talk.frames >= 2, 60000);
    QCOMPARE(talk.handle.load(), handle);
    QCOMPARE(talk.flag.load(), 0);
    // Eight bytes without the talk framing are answered with 0 rather than their length.
    QCOMPARE(Fn<PFN_Quvo_SendTalkData>("Quvo_SendTalkData")(handle, "12345678", 8), 0);
    // A frame of the family's talk framing reaches the device: 8-bit PCM, 4 bytes.
    const char frame[12] = {0, 0, 1, char(0xF0), 7, 2, 4, 0, 10, 20, 30, 40};
    // The 8-byte header carries 4 at byte 6, the length of the four sample bytes after it. The
    // call returns 12, the whole frame.
    QCOMPARE(Fn<PFN_Quvo_SendTalkData>("Quvo_SendTalkData")(handle, frame, 12), 12);
    QVERIFY(Fn<PFN_Quvo_StopTalk>("Quvo_StopTalk")(handle, 0));
    talk.stopped = true;
    // The first stop freed the handle; afterStop shows that no audio arrived after it.
    QVERIFY(!Fn<PFN_Quvo_StopTalk>("Quvo_StopTalk")(handle, 0));
    QCOMPARE(talk.afterStop.load(), 0);
    // An unknown login cannot start a talk.
    QCOMPARE(Fn<PFN_Quvo_StartTalk>("Quvo_StartTalk")(4999, &param, &Talk::OnAudio, &talk), 0);
}

QTEST_GUILESS_MAIN(TestPelmarkAdapter)
#include "TestPelmarkAdapter.moc"
