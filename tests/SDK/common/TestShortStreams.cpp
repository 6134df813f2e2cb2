// The vendor stand-ins against a device whose stream is short: six frames (and, for a recording,
// its end) that all arrive before the caller has set its data entry. A vendor library holds them
// and hands them over on a thread of its own once the entry is there; nothing later comes to carry
// them. The end may even be read before the open has tied the recording to the device's stream.
#include "SDK/common/HostilePeer.h"
#include "platform/vendor/gtnetsdk/CGtNetSdk.h"
#include "platform/vendor/gtnetsdk/GtNetSdk.h"
#include "platform/vendor/gtnetsdk/GtPtzConfig.h"
#include "platform/vendor/netsdk/CNetSdk.h"
#include "platform/vendor/netsdk/NetSdk.h"
#include "platform/vendor/qv_net/CQvNet.h"
#include "platform/vendor/qv_net/QvNetSdk.h"

#include <QtTest>
#include <atomic>
#include <ctime>

using hostile::HostilePeer;

namespace {

const int kWaitMs = 60000;

struct Received
{
    std::atomic<int> blocks{0};
    std::atomic<int> bytes{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> blockAfterEnd{false};

    static void OnNetSdk(int, int, const uint8_t *, int length, void *user)
    {
        static_cast<Received *>(user)->Block(length);
    }
    static void OnGtData(int, int, const char *, int length, void *user)
    {
        static_cast<Received *>(user)->Block(length);
    }
    static void OnPosition(int, int, int position, void *user)
    {
        if (position == -1)
            static_cast<Received *>(user)->ended = true;
    }
    static void OnQvPlay(int, int type, const char *, int length, void *user)
    {
        auto *self = static_cast<Received *>(user);
        if (type == QV_DATA_END)
            self->ended = true;
        else if (type == QV_DATA_VIDEO)
            self->Block(length);
    }
    void Block(int length)
    {
        blockAfterEnd = blockAfterEnd || ended;
        ++blocks;
        bytes += length;
    }
};

// The device answers a configuration request after all it sent before: once the answer is back,
// the library has read the recording's frames and its end.
bool QvAllRead(int login)
{
    unsigned char network[188] = {};
    int length = int(sizeof network);
    return QV_NET_GetServerConfig(login, QV_QUERY_NETWORK, network, &length) == QV_OK;
}

bool NsAllRead(int login)
{
    char network[NS_NETWORK_SIZE] = {};
    int returned = 0;
    return NS_GetConfig(login, NS_CFG_NETWORK, 0, network, int(sizeof network), &returned, 5000) == 1;
}

// The device refuses this request, but only after all it sent before.
bool GtAllRead(int login)
{
    char text[64] = {};
    return GT_ConfigGet(login, "network", 0, text, int(sizeof text)) >= 0 || GT_GetLastError() == GT_ERR_REFUSED;
}

std::atomic<int> g_hookLogin{0};
std::atomic<bool> g_hookRead{false};

template <bool (*AllRead)(int)>
void ReadAllBeforeTheStreamIsTied()
{
    g_hookRead = AllRead(g_hookLogin);
}

template <class Time>
Time Clock(time_t when)
{
    struct tm t = {};
    localtime_r(&when, &t);
    return Time{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, 0};
}

// A family whose stand-in takes a playback's entries with its open (netsdk) or before its start
// (gtnetsdk): the frames go out as they come, the end once the stream is tied to the playback.
struct EntriesFirst
{
    const char *name;
    int familyOk;
    void (*cleanup)();
    int (*login)(int port);
    bool (*allRead)(int login);
    void (*readAllHook)();
    void (*setHook)(void (*hook)());
    int (*play)(int login, Received *received); // a playback of the last hour: its handle, or -1
    void (*stop)(int login, int handle);
};

const EntriesFirst kEntriesFirst[] = {
    {"Ferrund", 1, [] { NS_Cleanup(); },
     [](int port) {
         NsDeviceInfo info = {};
         int error = 0;
         return NS_Init(nullptr, nullptr) ? NS_Login("127.0.0.1", uint16_t(port), "admin", "secret", &info, &error) : 0;
     },
     &NsAllRead, &ReadAllBeforeTheStreamIsTied<NsAllRead>, &CNetSdk::SetOpenAnsweredHook,
     [](int login, Received *received) {
         const time_t now = time(nullptr);
         const NsDateTime start = Clock<NsDateTime>(now - 3600), end = Clock<NsDateTime>(now);
         const int handle =
             NS_PlayByTime(login, 0, &start, &end, 0, &Received::OnPosition, received, &Received::OnNetSdk, received);
         return handle > 0 ? handle : -1;
     },
     [](int login, int handle) {
         NS_StopPlay(handle);
         NS_Logout(login);
     }},
    {"Pelmark", 0, [] { GT_Cleanup(); },
     [](int port) {
         GtDeviceInfo info = {};
         int error = 0;
         return GT_Init() ? GT_Login("127.0.0.1", uint16_t(port), "admin", "secret", &info, &error) : 0;
     },
     &GtAllRead, &ReadAllBeforeTheStreamIsTied<GtAllRead>, &CGtNetSdk::SetOpenAnsweredHook,
     [](int login, Received *received) {
         const time_t now = time(nullptr);
         const GtTime start = Clock<GtTime>(now - 3600), end = Clock<GtTime>(now);
         const int handle = GT_PlayByTime(login, 0, &start, &end, 0);
         return handle >= 0 && GT_SetPlayEntry(handle, &Received::OnGtData, &Received::OnPosition, received)
                 && GT_PlayStart(handle)
             ? handle
             : -1;
     },
     [](int login, int handle) {
         GT_PlayStop(handle);
         GT_Logout(login);
     }},
};

QvTimeRange ThisHour()
{
    QvTimeRange range = {};
    const time_t now = time(nullptr) - 600;
    struct tm from = {};
    localtime_r(&now, &from);
    range.startDate[0] = range.endDate[0] = uint8_t(from.tm_year - 100);
    range.startDate[1] = range.endDate[1] = uint8_t(from.tm_mon + 1);
    range.startDate[2] = range.endDate[2] = uint8_t(from.tm_mday);
    range.startTime[0] = uint8_t(from.tm_hour);
    range.endTime[0] = uint8_t(from.tm_hour);
    range.endTime[1] = 59;
    range.recordKind = 3;
    range.pictureKind = 3;
    return range;
}

} // namespace

// The peer answers honestly: six frames after the open's answer, and a recording's end after them.
class TestShortStreams : public QObject
{
    Q_OBJECT
private slots:
    void liveFramesBeforeTheEntryComeAfterIt();
    void playbackAndItsEndBeforeTheEntryComeAfterIt_data();
    void playbackAndItsEndBeforeTheEntryComeAfterIt();
    void playbackEndIsToldWhenReadBeforeTheOpenReturned_data();
    void playbackEndIsToldWhenReadBeforeTheOpenReturned();
};

void TestShortStreams::liveFramesBeforeTheEntryComeAfterIt()
{
    HostilePeer peer("Ferrund", 1);
    QVERIFY(peer.start());
    QCOMPARE(NS_Init(nullptr, nullptr), 1);
    const auto cleanup = qScopeGuard([] { NS_Cleanup(); });
    NsDeviceInfo info = {};
    int error = 0;
    const int login = NS_Login("127.0.0.1", uint16_t(peer.port()), "admin", "secret", &info, &error);
    QVERIFY(login > 0);
    const int stream = NS_RealPlay(login, 0, 0, 0);
    QVERIFY(stream > 0);
    // The device answers this on the stream's connection after its frames: once it is back, the
    // frames have all reached the library.
    NS_MakeKeyFrame(login, 0, 0);
    Received received;
    QCOMPARE(NS_SetRealDataProc(stream, &Received::OnNetSdk, &received), 1);
    QTRY_VERIFY_WITH_TIMEOUT(received.blocks > 0, kWaitMs);
    NS_StopRealPlay(stream);
    NS_Logout(login);
}

void TestShortStreams::playbackAndItsEndBeforeTheEntryComeAfterIt_data()
{
    QTest::addColumn<bool>("beforeOpenReturns");
    QTest::newRow("read after the open returned") << false;
    // The end is read before the open has tied the playback to the device's stream.
    QTest::newRow("read before the open returned") << true;
}

void TestShortStreams::playbackAndItsEndBeforeTheEntryComeAfterIt()
{
    QFETCH(bool, beforeOpenReturns);
    HostilePeer peer("Dorvane", 0);
    QVERIFY(peer.start());
    QCOMPARE(QV_NET_Init(), QV_OK);
    const auto cleanup = qScopeGuard([] {
        CQvNet::SetOpenAnsweredHook(nullptr);
        QV_NET_DeInit();
    });
    int login = 0;
    unsigned char device[152] = {};
    QCOMPARE(QV_NET_Login(&login, "admin", "secret", "127.0.0.1", uint16_t(peer.port()), QvLoginParam{{0, 2, 0, 0}},
                          5000, nullptr, device, nullptr),
             QV_OK);
    g_hookLogin = login;
    g_hookRead = false;
    if (beforeOpenReturns)
        CQvNet::SetOpenAnsweredHook(&ReadAllBeforeTheStreamIsTied<QvAllRead>);
    int handle = 0;
    QCOMPARE(QV_NET_PlayBackByTime(&handle, login, ThisHour()), QV_OK);
    CQvNet::SetOpenAnsweredHook(nullptr);
    QVERIFY(beforeOpenReturns ? bool(g_hookRead) : QvAllRead(login));
    Received received;
    QCOMPARE(QV_NET_SetPlayBackDataCallBack(handle, &received, &Received::OnQvPlay), QV_OK);
    QTRY_VERIFY_WITH_TIMEOUT(received.ended, kWaitMs);
    QVERIFY(received.blocks > 0);
    QVERIFY(!received.blockAfterEnd);
    QV_NET_StopPlayBack(handle);
    QV_NET_Logout(login);
}

void TestShortStreams::playbackEndIsToldWhenReadBeforeTheOpenReturned_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("beforeOpenReturns");
    for (int f = 0; f < int(sizeof kEntriesFirst / sizeof *kEntriesFirst); ++f) {
        QTest::addRow("%s, read after the open returned", kEntriesFirst[f].name) << f << false;
        QTest::addRow("%s, read before the open returned", kEntriesFirst[f].name) << f << true;
    }
}

void TestShortStreams::playbackEndIsToldWhenReadBeforeTheOpenReturned()
{
    QFETCH(int, family);
    QFETCH(bool, beforeOpenReturns);
    const EntriesFirst &f = kEntriesFirst[family];
    HostilePeer peer(f.name, f.familyOk);
    QVERIFY(peer.start());
    const auto cleanup = qScopeGuard([&f] {
        f.setHook(nullptr);
        f.cleanup();
    });
    const int login = f.login(peer.port());
    QVERIFY(login > 0);
    g_hookLogin = login;
    g_hookRead = false;
    if (beforeOpenReturns)
        f.setHook(f.readAllHook);
    Received received;
    const int handle = f.play(login, &received);
    f.setHook(nullptr);
    QVERIFY(handle >= 0);
    QVERIFY(beforeOpenReturns ? bool(g_hookRead) : f.allRead(login));
    QTRY_VERIFY_WITH_TIMEOUT(received.ended, kWaitMs);
    QVERIFY(received.blocks > 0);
    QVERIFY(!received.blockAfterEnd);
    f.stop(login, handle);
}

QTEST_GUILESS_MAIN(TestShortStreams)
#include "TestShortStreams.moc"
