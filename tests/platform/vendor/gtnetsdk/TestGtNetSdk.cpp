// The gtnetsdk stand-in on its own, against the device simulator.
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/gtnetsdk/GtFraming.h"
#include "platform/vendor/gtnetsdk/GtNetSdk.h"
#include "platform/vendor/gtnetsdk/GtPtzConfig.h"

#include <QScopeGuard>
#include <QtTest>
#include <atomic>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

struct Events
{
    std::mutex mutex;
    std::vector<GtAlarmEvent> events;
    std::vector<int> logins;
    static void OnMessage(int, int login, const GtAlarmEvent *event, int, void *user)
    {
        auto *self = static_cast<Events *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->events.push_back(*event);
        self->logins.push_back(login);
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(events.size());
    }
    GtAlarmEvent last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events.back();
    }
};

struct Blocks
{
    std::atomic<int> count{0};
    std::atomic<bool> closed{false};
    std::atomic<int> afterClose{0};
    static void OnData(int, int, const char *, int, void *user)
    {
        auto *self = static_cast<Blocks *>(user);
        if (self->closed)
            ++self->afterClose;
        ++self->count;
    }
};

} // namespace

class TestGtNetSdk : public QObject
{
    Q_OBJECT
private slots:
    void framesKeyAndOtherFrames_data();
    void framesKeyAndOtherFrames();
    void initTestCase();
    void cleanupTestCase();
    void logsInAndReportsErrors();
    void alarmsOnlyWhileWatched();
    void streamIsQuietOnceClosed();
    void blocksBeforeTheEntryComeWhenItIsSet();
    void searchAnswersNotReadyThenFiles();
    void downloadsToAFile();

private:
    int Login() const;
    DevsimTestProcess m_sim;
    QTemporaryDir m_dir;
};

void TestGtNetSdk::framesKeyAndOtherFrames_data()
{
    QTest::addColumn<bool>("key");
    QTest::addColumn<QByteArray>("header");
    // 704 x 576 at 25 fps, 2026-03-04 05:06:07 local time packed, 5 bytes of frame.
    const uint32_t packed = 26u << 26 | 3u << 22 | 4u << 17 | 5u << 12 | 6u << 6 | 7u;
    QByteArray key("\x00\x00\x01\xFD\x02\x19\x58\x48\x00\x00\x00\x00\x05\x00\x00\x00", 16);
    for (int i = 0; i < 4; ++i)
        key[8 + i] = char((packed >> (8 * i)) & 0xFF);
    QTest::newRow("key frame") << true << key;
    QTest::newRow("other frame") << false << QByteArray("\x00\x00\x01\xFC\x05\x00\x00\x00", 8);
}

void TestGtNetSdk::framesKeyAndOtherFrames()
{
    QFETCH(bool, key);
    QFETCH(QByteArray, header);
    const uint8_t data[5] = {0, 0, 0, 1, 0x65};
    devsim::DevsimFrame frame;
    frame.keyFrame = key;
    frame.width = 704;
    frame.height = 576;
    frame.timeMs = int64_t(GtTimeToEpoch(GtTime{2026, 3, 4, 5, 6, 7})) * 1000 + 250;
    frame.data = data;
    frame.size = sizeof data;
    const std::string block = GtFrameBlock(frame, 25);
    QCOMPARE(QByteArray(block.data(), int(block.size())), header + QByteArray(reinterpret_cast<const char *>(data), 5));
}

void TestGtNetSdk::initTestCase()
{
    QVERIFY(
        m_sim.start({"name=\"gt\" family=\"Pelmark\" user=\"admin\" password=\"pw\" kind=\"NVR\" channels=\"3\" "
                     "alarmIn=\"2\" serial=\"GT-1\" mac=\"02:00:00:00:02:01\" recordDays=\"1\" recordSeconds=\"3\""}));
    qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
    GtDeviceInfo info = {};
    int error = 0;
    QVERIFY(GT_Login("127.0.0.1", uint16_t(m_sim.ports.at(0)), "admin", "pw", &info, &error) <= 0);
    QCOMPARE(GT_GetLastError(), int(GT_ERR_NOT_INIT));
    QCOMPARE(GT_Init(), 1);
}

void TestGtNetSdk::cleanupTestCase()
{
    GT_Cleanup();
    m_sim.stop();
}

int TestGtNetSdk::Login() const
{
    GtDeviceInfo info = {};
    int error = 0;
    return GT_Login("127.0.0.1", uint16_t(m_sim.ports.at(0)), "admin", "pw", &info, &error);
}

void TestGtNetSdk::logsInAndReportsErrors()
{
    GtDeviceInfo info = {};
    int error = -1;
    const int login = GT_Login("127.0.0.1", uint16_t(m_sim.ports.at(0)), "admin", "pw", &info, &error);
    QVERIFY(login > 0);
    QCOMPARE(error, 0);
    QCOMPARE(info.channelCount, 3);
    QCOMPARE(info.alarmInCount, 2);
    QCOMPARE(info.deviceKind, 4);
    QCOMPARE(QByteArray(info.serial), QByteArray("GT-1"));
    QCOMPARE(GT_Logout(login), 1);
    QCOMPARE(GT_Logout(login), 0);
    QVERIFY(GT_Login("127.0.0.1", uint16_t(m_sim.ports.at(0)), "admin", "bad", &info, &error) <= 0);
    QCOMPARE(error, int(GT_ERR_PASSWORD));
    QCOMPARE(GT_GetLastError(), int(GT_ERR_PASSWORD));
    // Only the loopback address is ever contacted.
    QVERIFY(GT_Login("192.0.2.1", uint16_t(m_sim.ports.at(0)), "admin", "pw", &info, &error) <= 0);
    QCOMPARE(error, int(GT_ERR_CONNECT));
}

void TestGtNetSdk::alarmsOnlyWhileWatched()
{
    Events events;
    GT_SetMessageEntry(&Events::OnMessage, &events);
    const int login = Login();
    QVERIFY(login > 0);
    const int port = m_sim.servicePort;
    QCOMPARE(devsim::DevsimClient::controlOnce("alarm device=gt kind=1 index=2 state=1", nullptr, port), 0);
    // The alarm travels on the login's own connection: a reply there comes after it, so once the
    // stream is open the unwatched alarm has been handled and cannot arrive after the watch starts.
    const int sync = GT_OpenStream(login, 0, 0, 1);
    QVERIFY(sync > 0);
    GT_CloseStream(sync);
    QCOMPARE(GT_StartAlarmWatch(login), 1);
    QCOMPARE(devsim::DevsimClient::controlOnce("alarm device=gt kind=3 index=1 state=1", nullptr, port), 0);
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 1, 60000);
    GtAlarmEvent e = events.last();
    QCOMPARE(e.code, int(GT_EVENT_BLIND));
    QCOMPARE(e.channelStates[1], 1);
    QCOMPARE(devsim::DevsimClient::controlOnce("alarm device=gt kind=4 index=0 state=1", nullptr, port), 0);
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 2, 60000);
    e = events.last();
    QCOMPARE(e.code, int(GT_EVENT_DISK_FULL));
    QCOMPARE(e.diskStates[0], 1);
    // A lost connection comes as an event of its own.
    QCOMPARE(devsim::DevsimClient::controlOnce("disconnect device=gt", nullptr, port), 0);
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 3, 60000);
    QCOMPARE(events.last().code, int(GT_EVENT_DISCONNECT));
    {
        std::lock_guard<std::mutex> lock(events.mutex);
        for (int l : events.logins)
            QCOMPARE(l, login);
    }
    GT_SetMessageEntry(nullptr, nullptr);
    QCOMPARE(GT_Logout(login), 1);
}

void TestGtNetSdk::streamIsQuietOnceClosed()
{
    const int login = Login();
    QVERIFY(login > 0);
    Blocks first;
    Blocks second;
    const int a = GT_OpenStream(login, 0, 0, 1);
    QVERIFY(a > 0);
    QCOMPARE(GT_SetDataEntry(a, &Blocks::OnData, &first, 0), 1);
    QTRY_VERIFY_WITH_TIMEOUT(first.count >= 3, 60000);
    QCOMPARE(GT_CloseStream(a), 1);
    first.closed = true;
    QCOMPARE(GT_CloseStream(a), 0);
    const int b = GT_OpenStream(login, 2, 0, 0);
    QVERIFY(b > 0 && b != a);
    QCOMPARE(GT_SetDataEntry(b, &Blocks::OnData, &second, 0), 1);
    QTRY_VERIFY_WITH_TIMEOUT(second.count >= 5, 60000);
    QCOMPARE(first.afterClose.load(), 0);
    QCOMPARE(GT_OpenStream(login, 3, 0, 0), 0); // no such channel
    // Logging out closes what is still open.
    QCOMPARE(GT_Logout(login), 1);
    second.closed = true;
    QCOMPARE(GT_CloseStream(b), 0);
    QCOMPARE(second.afterClose.load(), 0);
}

// A stream's blocks that came before its data entry was set are handed over when it is set, not
// with the stream's next block, which a stalled or finished stream never sends.
void TestGtNetSdk::blocksBeforeTheEntryComeWhenItIsSet()
{
    const int login = Login();
    QVERIFY(login > 0);
    const auto logout = qScopeGuard([login] { GT_Logout(login); });
    const int stream = GT_OpenStream(login, 1, 0, 0);
    QVERIFY(stream > 0);
    const auto sent = [this](int64_t devsim::DevsimStreamStats::*field) {
        std::vector<devsim::DevsimStreamStats> all;
        int64_t n = 0;
        if (devsim::DevsimClient::streamStatsOnce("gt", &all, m_sim.servicePort) == devsim::StOk)
            for (const devsim::DevsimStreamStats &s : all)
                if (s.channel == 1)
                    n += s.*field;
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sent(&devsim::DevsimStreamStats::sent) >= 3, 60000);
    QCOMPARE(devsim::DevsimClient::controlOnce("stall device=gt channel=1 state=1", nullptr, m_sim.servicePort), 0);
    const auto unstall = qScopeGuard(
        [this] { devsim::DevsimClient::controlOnce("stall device=gt channel=1 state=0", nullptr, m_sim.servicePort); });
    QTRY_VERIFY_WITH_TIMEOUT(sent(&devsim::DevsimStreamStats::stalled) >= 1, 60000);
    // An answer on the same connection: every block sent before the stall has reached the stand-in.
    char text[4096];
    QVERIFY(GT_ConfigGet(login, "network", 0, text, int(sizeof text)) >= 0);
    Blocks blocks;
    QCOMPARE(GT_SetDataEntry(stream, &Blocks::OnData, &blocks, 0), 1);
    QTRY_VERIFY_WITH_TIMEOUT(blocks.count >= 1, 60000);
    QCOMPARE(GT_CloseStream(stream), 1);
}

void TestGtNetSdk::searchAnswersNotReadyThenFiles()
{
    const int login = Login();
    QVERIFY(login > 0);
    const int64_t now = time(nullptr);
    const GtTime start = GtTimeFromEpoch(now - 86400);
    const GtTime end = GtTimeFromEpoch(now);
    const int find = GT_FindFile(login, 1, GT_RECORD_ALL, 0, &start, &end, 0, 10000);
    QVERIFY(find >= 0);
    std::vector<GtFileInfo> files;
    int answer = GT_FIND_NOT_READY;
    QVERIFY(QTest::qWaitFor(
        [&] {
            GtFileInfo file = {};
            answer = GT_FindNextFile(find, &file);
            if (answer == GT_FIND_FOUND)
                files.push_back(file);
            return answer != GT_FIND_FOUND && answer != GT_FIND_NOT_READY;
        },
        60000));
    QCOMPARE(answer, int(GT_FIND_NOMORE));
    QVERIFY(files.size() >= 20);
    for (const GtFileInfo &f : files) {
        QVERIFY(QByteArray(f.fileName).contains("_ch02_"));
        QVERIFY(GtTimeToEpoch(f.end) > GtTimeToEpoch(f.start));
        QVERIFY(f.recordType == GT_RECORD_SCHEDULE || f.recordType == GT_RECORD_MOTION
                || f.recordType == GT_RECORD_ALARM || f.recordType == GT_RECORD_MANUAL);
    }
    QCOMPARE(GT_Close(find), 1);
    QCOMPARE(GT_FindNextFile(find, nullptr), int(GT_FIND_ERROR));
    QVERIFY(GT_FindFile(123456, 0, GT_RECORD_ALL, 0, &start, &end, 0, 10000) < 0);
    QCOMPARE(GT_Logout(login), 1);
}

void TestGtNetSdk::downloadsToAFile()
{
    const int login = Login();
    QVERIFY(login > 0);
    const int64_t now = time(nullptr);
    const GtTime start = GtTimeFromEpoch(now - 86400);
    const GtTime end = GtTimeFromEpoch(now);
    const int find = GT_FindFile(login, 0, GT_RECORD_ALL, 0, &start, &end, 0, 10000);
    GtFileInfo file = {};
    QVERIFY(QTest::qWaitFor([&] { return GT_FindNextFile(find, &file) != GT_FIND_NOT_READY; }, 60000));
    GT_Close(find);
    char record[552] = {};
    strcpy(record + 20, file.fileName);
    const QString path = m_dir.filePath("download.h264");
    const int handle = GT_DownloadByFile(login, record, path.toUtf8().constData());
    QVERIFY(handle >= 0);
    int total = 0;
    int position = 0;
    QCOMPARE(GT_GetDownloadPos(handle, &total, &position), 0); // not started yet
    QCOMPARE(GT_PlayStart(handle), 1);
    QVERIFY(QTest::qWaitFor([&] { return GT_GetDownloadPos(handle, &total, &position) && position == 100; }, 60000));
    QCOMPARE(total, 100);
    QCOMPARE(GT_Close(handle), 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.size() > qint64(file.fileSize)); // frames and their headers
    QVERIFY(f.read(4) == QByteArray("\x00\x00\x01\xFD", 4));
    QVERIFY(GT_DownloadByFile(login, record, "/nonexistent-folder/x.h264") < 0);
    QCOMPARE(GT_Logout(login), 1);
}

QTEST_GUILESS_MAIN(TestGtNetSdk)
#include "TestGtNetSdk.moc"
