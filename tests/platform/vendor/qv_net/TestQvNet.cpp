// The qv_net stand-in on its own, against the device simulator: it hands out what a device
// sends (live video as NAL units with their header bytes as encoded, a recording as the device
// stores it, in frame blocks with the recorded times) and keeps to the caller's login time-out.
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/vendor/qv_net/QvNetSdk.h"

#include <QElapsedTimer>
#include <QtTest>
#include <mutex>
#include <set>
#include <vector>

namespace {

// The header bytes of the NAL units of an Annex-B access unit.
void HeaderBytes(const uint8_t *p, size_t size, std::set<int> *out)
{
    for (size_t i = 0; i + 3 < size; ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1)
            out->insert(p[i + 3]);
}

struct Units
{
    std::mutex mutex;
    std::set<int> headers; // header bytes of the units handed out
    int calls = 0;
    int singleUnits = 0; // calls that carried one NAL unit behind a four-byte start code
    static void OnLive(int, int dataType, const char *data, int length, uint32_t, uint32_t, const QvFrameInfo *,
                       void *user)
    {
        if (dataType == QV_DATA_VIDEO)
            static_cast<Units *>(user)->Add(data, length);
    }
    void Add(const char *data, int length)
    {
        const auto *p = reinterpret_cast<const uint8_t *>(data);
        std::set<int> found;
        HeaderBytes(p, size_t(length), &found);
        std::lock_guard<std::mutex> lock(mutex);
        ++calls;
        if (length > 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1 && found.size() == 1) {
            ++singleUnits;
            headers.insert(p[4]);
        }
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// The frame blocks of a playback: each call one whole block, 00 00 01 FD (a key frame, its stored
// local time packed at offset 8) or 00 00 01 FC, its length field matching what follows.
struct Blocks
{
    std::mutex mutex;
    int calls = 0;
    int whole = 0;
    std::vector<time_t> keyTimes;
    static uint32_t Le32(const uint8_t *p)
    {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    static void OnPlay(int, int dataType, const char *data, int length, void *user)
    {
        if (dataType == QV_DATA_VIDEO)
            static_cast<Blocks *>(user)->Add(reinterpret_cast<const uint8_t *>(data), size_t(length));
    }
    void Add(const uint8_t *p, size_t size)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++calls;
        if (size < 8 || p[0] != 0 || p[1] != 0 || p[2] != 1)
            return;
        if (p[3] == 0xFC && Le32(p + 4) == size - 8) {
            ++whole;
        } else if (p[3] == 0xFD && size >= 16 && Le32(p + 12) == size - 16) {
            ++whole;
            const uint32_t t = Le32(p + 8);
            struct tm local = {};
            local.tm_year = int(t >> 26) + 100;
            local.tm_mon = int((t >> 22) & 0x0F) - 1;
            local.tm_mday = int((t >> 17) & 0x1F);
            local.tm_hour = int((t >> 12) & 0x1F);
            local.tm_min = int((t >> 6) & 0x3F);
            local.tm_sec = int(t & 0x3F);
            local.tm_isdst = -1;
            keyTimes.push_back(mktime(&local));
        }
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

} // namespace

class TestQvNet : public QObject
{
    Q_OBJECT
    DevsimTestProcess m_sim;

    int Login(int port, int timeoutMs = 5000)
    {
        int login = 0;
        unsigned char device[152] = {};
        const int result = QV_NET_Login(&login, "admin", "secret", "127.0.0.1", uint16_t(port),
                                        QvLoginParam{{0, 2, 0, 0}}, timeoutMs, nullptr, device, nullptr);
        return result == QV_OK ? login : result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start(
            {"name=\"dor\" family=\"Dorvane\" user=\"admin\" password=\"secret\" recordDays=\"1\" recordSeconds=\"4\"",
             "name=\"mute\" family=\"Dorvane\" user=\"admin\" password=\"secret\""}));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QCOMPARE(QV_NET_Init(), 0);
    }
    void cleanupTestCase() { QV_NET_DeInit(); }

    // Live units carry the header bytes the device's encoder wrote, as the simulator sends them.
    void liveUnitsAreAsEncoded()
    {
        std::set<int> sent;
        std::mutex sentMutex;
        devsim::DevsimClient direct;
        QCOMPARE(direct.connect("127.0.0.1", m_sim.ports.at(0)), int(devsim::StOk));
        QCOMPARE(direct.login("admin", "secret"), int(devsim::StOk));
        int frames = 0;
        QCOMPARE(direct.openStream(0, false,
                                   [&](const devsim::DevsimFrame &f) {
                                       std::lock_guard<std::mutex> lock(sentMutex);
                                       HeaderBytes(f.data, f.size, &sent);
                                       ++frames;
                                   }),
                 int(devsim::StOk));
        const int login = Login(m_sim.ports.at(0));
        QVERIFY(login > 0);
        Units units;
        int handle = 0;
        QCOMPARE(QV_NET_StartStream(&handle, login, 0, QV_MASK_MEDIA, 0, 0, &Units::OnLive, nullptr, &units), 0);
        // Two seconds of pictures: key frames and the others between them.
        QTRY_VERIFY_WITH_TIMEOUT(units.Calls() > 150, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                std::lock_guard<std::mutex> lock(sentMutex);
                return frames > 60;
            }(),
            60000);
        QCOMPARE(QV_NET_StopStream(handle), 0);
        direct.close();
        QV_NET_Logout(login);
        std::lock_guard<std::mutex> lock(units.mutex);
        QCOMPARE(units.singleUnits, units.calls);
        std::lock_guard<std::mutex> sentLock(sentMutex);
        QCOMPARE(units.headers, sent);
    }

    // A playback hands out the recording as the device stores it, a whole frame a call, each key
    // frame with the time it was recorded: the times of the range asked for.
    void playbackHandsOutStoredFrames()
    {
        const int login = Login(m_sim.ports.at(0));
        QVERIFY(login > 0);
        const time_t now = time(nullptr);
        const time_t hour = now - now % 3600;
        QvTimeRange range = {};
        range.channel = 0;
        struct tm from = {}, to = {};
        const time_t start = hour - 3600, end = hour - 3600 + 4;
        localtime_r(&start, &from);
        localtime_r(&end, &to);
        range.startDate[0] = uint8_t(from.tm_year - 100);
        range.startDate[1] = uint8_t(from.tm_mon + 1);
        range.startDate[2] = uint8_t(from.tm_mday);
        range.startTime[0] = uint8_t(from.tm_hour);
        range.startTime[1] = uint8_t(from.tm_min);
        range.startTime[2] = uint8_t(from.tm_sec);
        range.endDate[0] = uint8_t(to.tm_year - 100);
        range.endDate[1] = uint8_t(to.tm_mon + 1);
        range.endDate[2] = uint8_t(to.tm_mday);
        range.endTime[0] = uint8_t(to.tm_hour);
        range.endTime[1] = uint8_t(to.tm_min);
        range.endTime[2] = uint8_t(to.tm_sec);
        range.recordKind = 3;
        range.pictureKind = 3;
        int handle = 0;
        QCOMPARE(QV_NET_PlayBackByTime(&handle, login, range), 0);
        Blocks blocks;
        QV_NET_SetPlayBackDataCallBack(handle, &blocks, &Blocks::OnPlay);
        QTRY_VERIFY_WITH_TIMEOUT(blocks.Calls() > 30, 60000);
        QV_NET_StopPlayBack(handle);
        QV_NET_Logout(login);
        std::lock_guard<std::mutex> lock(blocks.mutex);
        QCOMPARE(blocks.whole, blocks.calls);
        QVERIFY(!blocks.keyTimes.empty());
        // From the key frame at or just before the start asked for.
        for (time_t t : blocks.keyTimes)
            QVERIFY2(t >= start - 1 && t <= end, qPrintable(QString::number(t - start)));
        QVERIFY(blocks.keyTimes.front() <= start + 1);
    }

    // A device that never answers the login is given up after the caller's time-out, not the
    // library's own (five seconds).
    void loginKeepsToTheCallersTimeOut()
    {
        QCOMPARE(devsim::DevsimClient::controlOnce("unreachable device=mute state=1", nullptr, m_sim.servicePort),
                 int(devsim::StOk));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Login(m_sim.ports.at(1), 200), int(QV_ERR_TIMEOUT));
        QVERIFY2(clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(devsim::DevsimClient::controlOnce("unreachable device=mute state=0", nullptr, m_sim.servicePort),
                 int(devsim::StOk));
        const int login = Login(m_sim.ports.at(1), 5000);
        QVERIFY(login > 0);
        QV_NET_Logout(login);
    }
};

QTEST_GUILESS_MAIN(TestQvNet)
#include "TestQvNet.moc"
