#pragma once
// What the engine-level adapter tests share: the simulator with the adapter of one family loaded,
// recorders of the adapters' callbacks and a decoder that feeds stream blocks to the play library
// the way a live session does.
#include "SDK/common/QuvoSdk.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "platform/devsim/client/DevsimFamilyProtocol.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CPlaySdkWrapper.h"
#include "sdkhost/CSdkManager.h"

#include <QByteArray>
#include <QHostAddress>
#include <QScopeGuard>
#include <QString>
#include <QTcpServer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace kit {

inline uint32_t Le32(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// The blocks and positions of one stream, playback or download.
struct Sink
{
    std::mutex mutex;
    std::vector<QByteArray> blocks; // the first 50
    std::vector<int> dataTypes;
    std::vector<int> handles;
    std::vector<int> positions;
    std::atomic<int> blockCount{0};
    std::atomic<int> lastTotal{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};
    std::function<void(int handle)> onBlock;                                 // run inside the callback
    std::function<void(int dataType, const char *data, int length)> onBytes; // likewise, with every block

    static void OnData(int handle, int dataType, const char *data, int length, void *user)
    {
        auto *self = static_cast<Sink *>(user);
        if (self->stopped)
            ++self->afterStop;
        {
            std::unique_lock<std::mutex> lock(self->mutex);
            if (self->blocks.size() < 50) {
                self->blocks.emplace_back(data, length);
                self->dataTypes.push_back(dataType);
            }
            self->handles.push_back(handle);
        }
        ++self->blockCount;
        if (self->onBytes)
            self->onBytes(dataType, data, length);
        if (self->onBlock)
            self->onBlock(handle);
    }
    static void OnPos(int handle, int total, int position, void *user)
    {
        auto *self = static_cast<Sink *>(user);
        if (self->stopped)
            ++self->afterStop;
        std::unique_lock<std::mutex> lock(self->mutex);
        self->handles.push_back(handle);
        self->positions.push_back(position);
        self->lastTotal = total;
        if (position == -1)
            self->finished = true;
    }
    QByteArray block(size_t i)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return i < blocks.size() ? blocks[i] : QByteArray();
    }
    std::vector<QByteArray> allBlocks()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return blocks;
    }
    std::vector<int> allPositions()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return positions;
    }
    bool allHandlesAre(int handle)
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (int h : handles)
            if (h != handle)
                return false;
        return !handles.empty();
    }
};

struct SearchAnswer
{
    std::mutex mutex;
    std::vector<VG_Record_File_Info> entries;
    std::vector<int> pages;
    std::atomic<int> calls{0};
    std::atomic<int> lastCount{-2};

    // An answer still on its way out of the callback holds the lock: it is over before the record goes.
    ~SearchAnswer() { std::lock_guard<std::mutex> lock(mutex); }

    static void OnAnswer(VG_Record_File_Info *entries, int count, void *user)
    {
        auto *self = static_cast<SearchAnswer *>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        if (count > 0)
            self->entries.insert(self->entries.end(), entries, entries + count);
        self->pages.push_back(count);
        self->lastCount = count;
        ++self->calls;
    }
};

struct AlarmLog
{
    std::mutex mutex;
    std::vector<std::pair<int, QByteArray>> messages;
    std::atomic<int> loginHandle{0};

    static void OnAlarm(int login, int type, const char *states, int length, void *user)
    {
        auto *self = static_cast<AlarmLog *>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        self->loginHandle = login;
        self->messages.emplace_back(type, QByteArray(states, length));
    }
    int size()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return static_cast<int>(messages.size());
    }
};

struct DisconnectLog
{
    std::atomic<int> calls{0};
    std::atomic<int> loginHandle{0};
    static void OnDisconnect(int login, int, int, void *user)
    {
        auto *self = static_cast<DisconnectLog *>(user);
        self->loginHandle = login;
        ++self->calls;
    }
};

// The adapter's alarms and lost connections, recorded while it lives; the callbacks go with it.
class MessageLogs
{
public:
    explicit MessageLogs(CNetSdkWrapper *lib) : m_lib(lib)
    {
        lib->SetMessageCallback(0, reinterpret_cast<void *>(&AlarmLog::OnAlarm), &alarms);
        lib->SetMessageCallback(3, reinterpret_cast<void *>(&DisconnectLog::OnDisconnect), &lost);
    }
    ~MessageLogs()
    {
        m_lib->SetMessageCallback(0, nullptr, nullptr);
        m_lib->SetMessageCallback(3, nullptr, nullptr);
    }
    MessageLogs(const MessageLogs &) = delete;
    MessageLogs &operator=(const MessageLogs &) = delete;

    AlarmLog alarms;
    DisconnectLog lost;

private:
    CNetSdkWrapper *m_lib;
};

struct TalkLog
{
    std::atomic<int> frames{0};
    std::atomic<int> handle{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};
    static void OnAudio(int talkHandle, const char *, int length, unsigned char, void *user)
    {
        auto *self = static_cast<TalkLog *>(user);
        if (self->stopped)
            ++self->afterStop;
        self->handle = talkHandle;
        if (length > 0)
            ++self->frames;
    }
};

// A talk frame of `size` bytes (8 at least) in the talk framing: 8-bit PCM of a loud square wave. Its
// header names as much of the rest as its 16-bit length can; what is left follows.
inline QByteArray TalkFrame(int size)
{
    QByteArray frame(size, '\0');
    const int length = std::min(size - 8, 0xFFFF);
    frame[2] = 1;
    frame[3] = char(0xF0);
    frame[4] = 7;
    frame[5] = 2;
    frame[6] = char(length & 0xFF);
    frame[7] = char(length >> 8);
    for (int i = 8; i < size; ++i)
        frame[i] = char(i % 2 ? 100 : -100);
    return frame;
}

// One play-library port decoding what it is given; the size of the pictures it made.
class Decoder
{
public:
    Decoder(CPlaySdkWrapper *play, int port) : m_play(play), m_port(port) {}
    ~Decoder() { Close(); }

    bool OpenStream()
    {
        m_open = m_play->OpenStreamEx(m_port, 7680000, 0, &Decoder::OnPicture, 1, this)
            && m_play->StartPlay(m_port, nullptr);
        return m_open;
    }
    bool OpenFile(const char *path)
    {
        m_file =
            m_play->OpenFileEx(m_port, path, nullptr, &Decoder::OnPicture, this) && m_play->StartPlay(m_port, nullptr);
        return m_file;
    }
    void Input(const QByteArray &block, int dataType)
    {
        m_play->InputData(m_port, reinterpret_cast<const unsigned char *>(block.constData()), block.size(), dataType);
    }
    void Close()
    {
        if (m_open || m_file)
            m_play->StopPlay(m_port);
        if (m_open)
            m_play->CloseStream(m_port);
        if (m_file)
            m_play->CloseFile(m_port);
        m_open = m_file = false;
    }
    std::atomic<int> pictures{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};

    // A stream data callback that feeds the port.
    static void Feed(int, int dataType, const char *data, int length, void *user)
    {
        static_cast<Decoder *>(user)->Input(QByteArray(data, length), dataType);
    }

private:
    static void OnPicture(int, const char *, int, int w, int h, int, int, void *user)
    {
        auto *self = static_cast<Decoder *>(user);
        self->width = w;
        self->height = h;
        ++self->pictures;
    }

    CPlaySdkWrapper *m_play;
    int m_port;
    bool m_open = false;
    bool m_file = false;
};

// The rows of a live test: the program's main and sub stream and the picture size of each.
inline void LiveStreamRows()
{
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("main") << 1 << 704 << 576;
    QTest::newRow("sub") << 2 << 352 << 288;
}

// The runnable tree's adapters loaded as the program loads them (the SDK list, whose binding runs
// Quvo_InitSDK(fac)), asking the simulator of `servicePort`; the adapter of `fac`, or null.
inline CNetSdkWrapper *LoadTreeAdapter(int servicePort, int fac, CSdkManager **sdk)
{
    qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(servicePort));
    const QString programDir = QStringLiteral(KORVEL_TREE "/bin");
    *sdk = new CSdkManager(programDir);
    (*sdk)->LoadAll(programDir);
    CNetSdkWrapper *lib = (*sdk)->GetNetSdk(fac);
    return lib && lib->IsInitialised() ? lib : nullptr;
}

// A simulator serving the devices of a test, the tree's adapter of one family and its play library.
class AdapterBench
{
public:
    ~AdapterBench() { stop(); }

    // Each device is the attribute text of one <device> without its port (see DevsimTestProcess).
    bool start(const QStringList &devices, int family)
    {
        if (!sim.start(devices))
            return false;
        lib = LoadTreeAdapter(sim.servicePort, family, &sdk);
        if (!lib)
            return false;
        play = sdk->GetPlaySdk(sdk->GetDecodeFac(family));
        return play != nullptr;
    }

    // Logs the held login out, removes the alarm and lost-connection callbacks and unloads.
    void stop()
    {
        if (lib) {
            if (held)
                lib->Logout(held);
            lib->SetMessageCallback(0, nullptr, nullptr);
            lib->SetMessageCallback(3, nullptr, nullptr);
            lib->UnInitSDK();
        }
        held = 0;
        lib = nullptr;
        play = nullptr;
        delete sdk;
        sdk = nullptr;
        sim.stop();
    }

    // A login through the adapter at the port of `device` (or at `port` when given); 0 when refused.
    int login(int device = 0, const char *pass = nullptr, LoginResultBlock *info = nullptr, int port = 0)
    {
        LoginResultBlock local = {};
        int error = 32;
        return lib->LoginDevice("127.0.0.1", port ? port : sim.ports.at(device), user.constData(),
                                pass ? pass : password.constData(), info ? info : &local, &error, 0);
    }

    // Asks a device directly, past the adapter; an empty answer when that fails.
    devsim::DevsimFields ask(uint16_t type, const devsim::DevsimFields &in = devsim::DevsimFields(), int device = 0)
    {
        devsim::DevsimClient client;
        devsim::DevsimFields out;
        if (client.connect("127.0.0.1", sim.ports.at(device)) == 0
            && client.login(user.toStdString(), password.toStdString()) == 0)
            client.request(type, in, &out);
        return out;
    }

    // A command to the simulator's service port ("alarm device=...", "disconnect device=..."); 0 when done.
    int control(const char *command) { return devsim::DevsimClient::controlOnce(command, nullptr, sim.servicePort); }

    int port(int device) const { return sim.ports.at(device); }

    DevsimTestProcess sim;
    CSdkManager *sdk = nullptr;
    CNetSdkWrapper *lib = nullptr;
    CPlaySdkWrapper *play = nullptr;
    QByteArray user = "admin"; // what login() and ask() sign in with
    QByteArray password = "secret";
    int held = 0; // a login kept for the whole test, logged out by stop()
};

// One LAN search through an adapter: what it found, by port.
struct LanSearch
{
    std::vector<VG_SEARCH_DEVICE_INFO> found = std::vector<VG_SEARCH_DEVICE_INFO>(SEARCH_DEVICE_MAX);
    std::map<int, const VG_SEARCH_DEVICE_INFO *> byPort;

    // How many devices the search found, or -1 when it failed.
    int run(CNetSdkWrapper *lib, int waitMs)
    {
        int count = -5;
        byPort.clear();
        if (!lib->SearchDevice(found.data(), &count, waitMs))
            return -1;
        for (int i = 0; i < count && i < int(found.size()); ++i)
            byPort[int(found[i].dwPort)] = &found[i];
        return count;
    }

    // What the search said of the device at `port`: "address|user|password|type|family", or "" when it was not found.
    QString at(int port) const
    {
        const auto it = byPort.find(port);
        if (it == byPort.end())
            return QString();
        const VG_SEARCH_DEVICE_INFO &d = *it->second;
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(QString::fromLatin1(d.szDevIP), QString::fromLatin1(d.szUserName), QString::fromLatin1(d.szPassWord))
            .arg(d.devcType)
            .arg(d.devcFac);
    }
};

// The columns of a PTZ table: the command and its speed, the stop flag, the export's answer and
// what the device saw last, "channel|command|value1|value2|value3|stop" ("" when nothing may reach it).
inline void PtzRows()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("seen");
}

// One row of PtzRows(): the device's channel 0 is first steered with `before` past the adapter, then
// `send(command, speed, param)` steers through it (param holding the stop flag). The answer and what the
// device saw last are checked; a row that expects nothing to arrive finds `before` still there.
template <typename Send>
void SteerPtzRow(AdapterBench &bench, int before, const QString &beforeSeen, Send send)
{
    QFETCH(int, command);
    QFETCH(int, speed);
    QFETCH(bool, stop);
    QFETCH(bool, result);
    QFETCH(QString, seen);
    bench.ask(devsim::MsgFamilyPtz, devsim::DevsimFields().add("channel", 0).add("command", before));
    VG_PTZ_PARAM param = {};
    param.bStop = stop ? 1 : 0;
    QCOMPARE(bool(send(command, speed, &param)), result);
    const QString last = QString::fromStdString(bench.ask(devsim::MsgFamilyState).value("ptz"));
    QCOMPARE(last, seen.isEmpty() ? beforeSeen : seen);
}

// A loopback port nobody listens on (free a moment ago).
inline int ClosedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// What a live stream showed through the play library.
struct LiveRun
{
    int width = 0;
    int height = 0;
    std::vector<QByteArray> blocks; // the first ones
    bool ownHandle = false;         // every callback carried the stream's handle
    int afterStop = 0;              // callbacks after the stop returned
};

// Runs a live stream into play-library port `port` until it has decoded a few pictures, then stops it.
inline bool DecodeLive(CNetSdkWrapper *lib, CPlaySdkWrapper *play, int port, int login, int channel, int streamType,
                       LiveRun *out)
{
    Decoder decoder(play, port);
    if (!decoder.OpenStream())
        return false;
    Sink sink;
    sink.onBytes = [&](int dataType, const char *data, int length) {
        decoder.Input(QByteArray(data, length), dataType);
    };
    int error = -1;
    const int stream = lib->StartRealPlay(login, channel, streamType, 0, &Sink::OnData, &sink, &error);
    if (stream <= 0)
        return false;
    const bool decoded = QTest::qWaitFor([&] { return decoder.pictures >= 5; }, 60000);
    const bool stopped = lib->StopRealPlay(stream, login, channel) != 0;
    sink.stopped = true;
    QTest::qWait(200);
    out->width = decoder.width;
    out->height = decoder.height;
    out->blocks = sink.allBlocks();
    out->ownHandle = sink.allHandlesAre(stream);
    out->afterStop = sink.afterStop;
    return decoded && stopped;
}

// A live run decoded at `width` x `height`, each callback with the stream's handle and none after the
// stop; its first block is a key frame's header alone ("\0\0\1\xFD", the picture size in eighths at
// bytes 6 and 7, the frame's length at 12) and the frame follows in a block of its own.
inline void CheckLiveRunWithKeyHeader(const LiveRun &run, int width, int height)
{
    QCOMPARE(run.width, width);
    QCOMPARE(run.height, height);
    QVERIFY(run.ownHandle);
    QCOMPARE(run.afterStop, 0);
    QVERIFY(run.blocks.size() >= 2);
    const QByteArray &key = run.blocks[0];
    QCOMPARE(key.size(), 16);
    QCOMPARE(key.left(4), QByteArray("\0\0\1\xFD", 4));
    QCOMPARE(int(uint8_t(key[6])) * 8, width);
    QCOMPARE(int(uint8_t(key[7])) * 8, height);
    QCOMPARE(int(Le32(key, 12)), run.blocks[1].size());
}

// A live stream started, run until a few blocks came and stopped; false when any of that failed.
inline bool StreamRuns(CNetSdkWrapper *lib, int login, int channel, int streamType)
{
    Sink sink;
    int error = -1;
    const int stream = lib->StartRealPlay(login, channel, streamType, 0, &Sink::OnData, &sink, &error);
    if (stream <= 0)
        return false;
    const bool runs = QTest::qWaitFor([&] { return sink.blockCount >= 4; }, 60000);
    return lib->StopRealPlay(stream, login, channel) != 0 && runs;
}

// A stream whose first callback stops it; then another stream of the device runs. The number of
// callbacks of the stopped stream after its stop returned, or -1 when something failed.
inline int StopFromInsideTheCallback(CNetSdkWrapper *lib, int login)
{
    Sink sink;
    std::atomic<int> stopResult{-1};
    std::atomic<bool> asked{false};
    sink.onBlock = [&](int handle) {
        if (!asked.exchange(true)) {
            const int stopped = lib->StopRealPlay(handle, login, 0);
            sink.stopped = true;
            // Last: once the test sees it, this callback touches none of its locals any more.
            stopResult = stopped;
        }
    };
    int error = -1;
    if (lib->StartRealPlay(login, 0, 1, 0, &Sink::OnData, &sink, &error) <= 0)
        return -1;
    if (!QTest::qWaitFor([&] { return stopResult > 0; }, 60000))
        return -1;
    Sink other;
    const int next = lib->StartRealPlay(login, 0, 2, 0, &Sink::OnData, &other, &error);
    if (next <= 0)
        return -1;
    const bool runs = QTest::qWaitFor([&] { return other.blockCount >= 4; }, 60000);
    if (!lib->StopRealPlay(next, login, 0) || !runs)
        return -1;
    return sink.afterStop;
}

// What UnsupportedExports.h answers for `login` of an adapter that uses it: talk, writing settings,
// switching outputs, the P2P server, record search, playback and download all refuse at once, and
// no callback comes of them.
inline void CheckUnsupportedExportsRefuse(CNetSdkWrapper *lib, int login)
{
    char buffer[64] = {};
    VG_TALK_PARAM talk = {};
    QCOMPARE(lib->StartTalk(login, &talk, nullptr, nullptr), 0);
    QCOMPARE(lib->StartTalk(login, nullptr, nullptr, nullptr), 0);
    QCOMPARE(lib->SendTalkData(login, buffer, 8), 0);
    QVERIFY(!lib->StopTalk(login, 0));
    for (int command : {1, 41})
        QVERIFY(!lib->SetDevConfig(login, command, 0, buffer, sizeof buffer, 0));
    QVERIFY(!lib->IoControl(login, 1, buffer, 4));
    QVERIFY(!lib->InitP2PServerAddress("", 0, "", "", 0));
    RecordQueryInfo query = {};
    query.nLoginHandle = login;
    SearchAnswer answer;
    QCOMPARE(lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, &answer), -1);
    VG_Record_File_Info file = {};
    Sink sink;
    QCOMPARE(lib->PlaybackByRecordFile(login, 0, &file, &Sink::OnPos, &Sink::OnData, &sink), 0);
    QCOMPARE(lib->DownLoadByRecordFile(login, 0, &file, "/tmp/x.h264", &Sink::OnPos, &sink), 0);
    QCOMPARE(lib->PlaybackByTime(login, 0, 0, 3600, &Sink::OnPos, &Sink::OnData, &sink, 0, 0), 0);
    QVERIFY(!lib->PlaybackControl(1, 0, 0, 0, 0));
    QVERIFY(!lib->PausePlayback(1, 0, 0, 1));
    QVERIFY(!lib->StopPlayback(1, 0, 0));
    QVERIFY(!lib->StopDownLoad(1, 0, 0));
    QVERIFY(!lib->SeekPlayBack(1, 10, 0, 0, 0));
    QCOMPARE(sink.blockCount.load(), 0);
    QCOMPARE(answer.calls.load(), 0);
}

// A record search asked for while another runs is busy (the simulator is held meanwhile, so the
// first one surely still runs): -1 for it, and the first one is answered.
inline bool SecondSearchIsBusy(CNetSdkWrapper *lib, qint64 simulatorPid, RecordQueryInfo query)
{
    SearchAnswer first, second;
    {
        const pid_t simulator = pid_t(simulatorPid);
        if (kill(simulator, SIGSTOP) != 0)
            return false;
        const auto resume = qScopeGuard([simulator] { kill(simulator, SIGCONT); });
        // A search of an earlier test may still be winding up.
        if (!QTest::qWaitFor([&] { return lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, &first) == 0; }, 60000))
            return false;
        if (lib->QueryRecrodFile(&query, &SearchAnswer::OnAnswer, &second) != -1)
            return false;
    }
    return QTest::qWaitFor([&] { return first.calls >= 1; }, 60000) && first.lastCount > 0 && second.calls == 0;
}

} // namespace kit
