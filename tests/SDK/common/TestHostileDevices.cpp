// Every framed family's adapter, loaded as the program loads it, against a device that lies at one
// step: login, stream open, the stream, record search, playback, download and the LAN search. The
// adapter must neither crash nor hang, and each failure must reach the program: a refused call, a
// lost connection, an end of playback or an answer to the search.
#include "SDK/AdapterTestKit.h"
#include "SDK/common/HostilePeer.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <ctime>

using hostile::HostilePeer;
using hostile::Lie;
using namespace kit;

namespace {

struct Family
{
    const char *name;
    int fac;
    int familyOk; // the family's "done" code in its own replies
    bool records; // searches, plays and downloads recordings
    // Tells the loss of a stream's own connection. Calvest hears of losses through its alarm
    // centre's session alone; a stream that goes quiet is the program's stall watchdog's to notice.
    bool streamLoss;
};

const Family kFamilies[] = {
    {"Pelmark", 9, 0, true, true},   {"Dorvane", 4, 0, true, true},  {"Ferrund", 5, 1, true, true},
    {"Calvest", 7, 0, false, false}, {"Brisolt", 8, 0, false, true},
};

enum Step { Login, StreamOpen, StreamMedia, Search, PlayOpen, PlayMedia, DownloadOpen, DownloadMedia, LanSearchStep };

struct StepInfo
{
    const char *name;
    std::vector<uint16_t> types;
    bool inMedia;
    bool needsRecords;
};

const std::map<Step, StepInfo> kSteps = {
    {Login, {"login", {devsim::MsgLogin}, false, false}},
    {StreamOpen, {"stream open", {devsim::MsgStreamOpen}, false, false}},
    {StreamMedia, {"stream", {devsim::MsgStreamOpen}, true, false}},
    {Search, {"record search", {devsim::MsgRecordSearch}, false, true}},
    {PlayOpen, {"playback open", {devsim::MsgPlayFile, devsim::MsgPlayTime}, false, true}},
    {PlayMedia, {"playback", {devsim::MsgPlayFile, devsim::MsgPlayTime}, true, true}},
    // A family may fetch a recording by playing it as fast as it comes.
    {DownloadOpen, {"download open", {devsim::MsgDownload, devsim::MsgPlayFile, devsim::MsgPlayTime}, false, true}},
    {DownloadMedia, {"download", {devsim::MsgDownload, devsim::MsgPlayFile, devsim::MsgPlayTime}, true, true}},
    {LanSearchStep, {"lan search", {devsim::MsgLanSearch}, false, false}},
};

// Lies after which the connection cannot carry anything any more.
bool Breaks(Lie lie)
{
    return lie == Lie::Close || lie == Lie::Garbage || lie == Lie::OverLength || lie == Lie::Truncated;
}

const int kWaitMs = 60000;

} // namespace

Q_DECLARE_METATYPE(Lie)

class TestHostileDevices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void survivesALieAtEachStep_data();
    void survivesALieAtEachStep();

private:
    // One recording as the adapter found it on the (honest) peer; false when none.
    bool FindRecording(CNetSdkWrapper *lib, int login, VG_Record_File_Info *file);
    void CheckStream(const Family &family, CNetSdkWrapper *lib, int login, Lie lie, bool inMedia, bool liedAlready,
                     DisconnectLog &lost, const hostile::HostilePeer &peer);
    void CheckSearch(CNetSdkWrapper *lib, int login, Lie lie);
    void CheckPlayback(CNetSdkWrapper *lib, int login, Lie lie, bool inMedia, DisconnectLog &lost);
    void CheckDownload(CNetSdkWrapper *lib, int login, Lie lie, bool inMedia, DisconnectLog &lost);
    void CheckLanSearch(CNetSdkWrapper *lib, HostilePeer &peer, Lie lie);

    CSdkManager *m_sdk = nullptr;
    // Registered once, as the program does: an adapter may drop its vendor's message entry for good
    // when the callback is taken away.
    std::map<int, std::unique_ptr<MessageLogs>> m_logs;
    QTemporaryDir m_dir;
};

void TestHostileDevices::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Each row points the stand-ins' service port at its own peer; the adapters load once.
    QVERIFY(LoadTreeAdapter(kit::ClosedPort(), kFamilies[0].fac, &m_sdk));
    for (const Family &family : kFamilies) {
        CNetSdkWrapper *lib = m_sdk->GetNetSdk(family.fac);
        QVERIFY(lib);
        m_logs[family.fac] = std::make_unique<MessageLogs>(lib);
    }
}

void TestHostileDevices::cleanupTestCase()
{
    m_logs.clear();
    if (m_sdk)
        for (const Family &family : kFamilies)
            if (CNetSdkWrapper *lib = m_sdk->GetNetSdk(family.fac))
                lib->UnInitSDK();
    delete m_sdk;
}

void TestHostileDevices::survivesALieAtEachStep_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("step");
    QTest::addColumn<Lie>("lie");
    for (int f = 0; f < int(sizeof kFamilies / sizeof kFamilies[0]); ++f) {
        for (const auto &step : kSteps) {
            if (step.second.needsRecords && !kFamilies[f].records)
                continue;
            for (const auto &lie : hostile::AllLies()) {
                // A silent peer costs the client's whole time-out: once per family is enough.
                if (lie.first == Lie::StalledLength && step.first != Login && step.first != StreamMedia)
                    continue;
                QTest::addRow("%s %s %s", kFamilies[f].name, step.second.name, lie.second)
                    << f << int(step.first) << lie.first;
            }
        }
    }
}

void TestHostileDevices::survivesALieAtEachStep()
{
    QFETCH(int, family);
    QFETCH(int, step);
    QFETCH(Lie, lie);
    const Family &fam = kFamilies[family];
    const StepInfo &info = kSteps.at(Step(step));
    CNetSdkWrapper *lib = m_sdk->GetNetSdk(fam.fac);
    QVERIFY(lib);
    HostilePeer peer(fam.name, fam.familyOk);
    peer.lieAt(info.types, info.inMedia, lie);
    QVERIFY(peer.start());
    qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(peer.port()));
    DisconnectLog &lost = m_logs.at(fam.fac)->lost;
    lost.calls = 0;

    if (step == LanSearchStep) {
        CheckLanSearch(lib, peer, lie);
        return;
    }
    LoginResultBlock result = {};
    int error = 0;
    const int login = lib->LoginDevice("127.0.0.1", peer.port(), "admin", "secret", &result, &error, 0);
    const auto logout = qScopeGuard([&] {
        if (login > 0)
            lib->Logout(login);
    });
    if (step == Login) {
        QVERIFY(peer.liesTold() >= 1);
        if (lie != Lie::Nonsense)
            QCOMPARE(login, 0);
        return;
    }
    // A family that opens its stream with the login meets a stream's lie there.
    const bool liedAlready = peer.liesTold() > 0;
    if (liedAlready && login <= 0)
        return;
    QVERIFY(login > 0);
    switch (Step(step)) {
    case StreamOpen:
    case StreamMedia: CheckStream(fam, lib, login, lie, info.inMedia, liedAlready, lost, peer); break;
    case Search: CheckSearch(lib, login, lie); break;
    case PlayOpen:
    case PlayMedia: CheckPlayback(lib, login, lie, info.inMedia, lost); break;
    case DownloadOpen:
    case DownloadMedia: CheckDownload(lib, login, lie, info.inMedia, lost); break;
    default: break;
    }
    QVERIFY(peer.liesTold() >= 1);
}

void TestHostileDevices::CheckStream(const Family &family, CNetSdkWrapper *lib, int login, Lie lie, bool inMedia,
                                     bool liedAlready, DisconnectLog &lost, const hostile::HostilePeer &peer)
{
    Sink sink;
    int error = -1;
    const int stream = lib->StartRealPlay(login, 0, 1, 0, &Sink::OnData, &sink, &error);
    if (stream > 0) {
        if (Breaks(lie) && family.streamLoss)
            QTRY_VERIFY_WITH_TIMEOUT(lost.calls > 0, kWaitMs);
        else if (lie == Lie::Nonsense && inMedia && !liedAlready)
            // The honest frames after the nonsense still come through.
            QTRY_VERIFY_WITH_TIMEOUT(sink.blockCount > 0, kWaitMs);
        // A lie in the frames (a stalled length, say) comes after the open's answer: the stop must
        // not come before the peer has told it.
        QTRY_VERIFY_WITH_TIMEOUT(peer.liesTold() >= 1, kWaitMs);
        lib->StopRealPlay(stream, login, 0);
        sink.stopped = true;
    } else if (liedAlready && Breaks(lie)) {
        // The lie came with the login's own stream: the loss is told for it.
        QTRY_VERIFY_WITH_TIMEOUT(lost.calls > 0, kWaitMs);
    }
}

bool TestHostileDevices::FindRecording(CNetSdkWrapper *lib, int login, VG_Record_File_Info *file)
{
    const quvo_time_t now = quvo_time_t(time(nullptr));
    RecordQueryInfo query = {};
    query.nLoginHandle = login;
    query.nChannel = 0;
    query.tStart = now - 3600;
    query.tEnd = now;
    query.nPageSize = 50;
    SearchAnswer answer;
    if (!QTest::qWaitFor([&] { return lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, &answer) == 0; }, kWaitMs)
        || !QTest::qWaitFor([&] { return answer.lastCount >= 0 || answer.lastCount == -1; }, kWaitMs))
        return false;
    std::unique_lock<std::mutex> lock(answer.mutex);
    if (answer.entries.empty())
        return false;
    *file = answer.entries.front();
    return true;
}

void TestHostileDevices::CheckSearch(CNetSdkWrapper *lib, int login, Lie lie)
{
    const quvo_time_t now = quvo_time_t(time(nullptr));
    RecordQueryInfo query = {};
    query.nLoginHandle = login;
    query.tStart = now - 3600;
    query.tEnd = now;
    query.nPageSize = 50;
    SearchAnswer answer;
    // A search of an earlier row may still be winding up.
    QVERIFY(
        QTest::qWaitFor([&] { return lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, &answer) == 0; }, kWaitMs));
    // The search is answered, whatever the device said; a failure says so in its count.
    QTRY_VERIFY_WITH_TIMEOUT(answer.calls > 0 && answer.lastCount != -2, kWaitMs);
    if (Breaks(lie))
        QVERIFY(answer.lastCount <= 0);
    std::unique_lock<std::mutex> lock(answer.mutex);
    for (const VG_Record_File_Info &entry : answer.entries)
        QVERIFY(strnlen(entry.szFileName, sizeof entry.szFileName) < sizeof entry.szFileName);
}

void TestHostileDevices::CheckPlayback(CNetSdkWrapper *lib, int login, Lie lie, bool inMedia, DisconnectLog &lost)
{
    VG_Record_File_Info file = {};
    QVERIFY(FindRecording(lib, login, &file));
    Sink sink;
    const int handle = lib->PlaybackByRecordFile(login, 0, &file, &Sink::OnPos, &Sink::OnData, &sink);
    if (handle > 0) {
        // Played to its end, or the loss of the device is told.
        if (Breaks(lie) || (inMedia && lie == Lie::Nonsense))
            QTRY_VERIFY_WITH_TIMEOUT(sink.finished || lost.calls > 0, kWaitMs);
        lib->StopPlayback(handle, 0, 0);
        sink.stopped = true;
    } else {
        QVERIFY(!inMedia || lost.calls > 0 || Breaks(lie));
    }
}

void TestHostileDevices::CheckDownload(CNetSdkWrapper *lib, int login, Lie lie, bool inMedia, DisconnectLog &lost)
{
    VG_Record_File_Info file = {};
    QVERIFY(FindRecording(lib, login, &file));
    const QByteArray path = m_dir.filePath(QStringLiteral("%1.h264").arg(QTest::currentDataTag())).toUtf8();
    Sink sink;
    const int handle = lib->DownLoadByRecordFile(login, 0, &file, path.constData(), &Sink::OnPos, &sink);
    if (handle > 0) {
        if (Breaks(lie) || (inMedia && lie == Lie::Nonsense))
            QTRY_VERIFY_WITH_TIMEOUT(sink.finished || lost.calls > 0, kWaitMs);
        lib->StopDownLoad(handle, 0, 0);
        sink.stopped = true;
    }
}

void TestHostileDevices::CheckLanSearch(CNetSdkWrapper *lib, HostilePeer &peer, Lie lie)
{
    LanSearch search;
    const int found = search.run(lib, 500);
    QVERIFY(peer.asked(devsim::MsgLanSearch));
    QVERIFY(found <= int(search.found.size()));
    if (Breaks(lie))
        QVERIFY(search.at(peer.port()).isEmpty());
    for (int i = 0; i < found; ++i) {
        const VG_SEARCH_DEVICE_INFO &d = search.found[size_t(i)];
        QVERIFY(strnlen(d.szDevName, sizeof d.szDevName) < sizeof d.szDevName);
        QVERIFY(strnlen(d.szDevIP, sizeof d.szDevIP) < sizeof d.szDevIP);
        QVERIFY(strnlen(d.szMac, sizeof d.szMac) < sizeof d.szMac);
    }
}

QTEST_GUILESS_MAIN(TestHostileDevices)
#include "TestHostileDevices.moc"
