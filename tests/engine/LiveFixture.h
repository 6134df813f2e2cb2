#pragma once
// The device simulator with one Pelmark device (H.264 main and H.265 sub streams); a program folder whose "SDKInfo.xml" lists the
// Pelmark adapter, a stand-in adapter that counts its calls and the play library; a data center
// with the simulator's device logged in through the adapter, the same device not logged in, a
// logged-in device of the stand-in and one of an adapter that is not loaded; the decode channels
// and a router whose GUI callback keeps every message.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <mutex>

#include "LiveTestWindow.h"
#include "decode/CDecodeChannelMgr.h"
#include "decode/DrawBackPair.h"
#include "decode/NewPlayer.h"
#include "engine/CLogicMdl.h"
#include "engine/CRealPlayMdl.h"
#include "model/CDataCenter.h"
#include "model/XMLDeviceInfo.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindowTable.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

class LiveFixture
{
public:
    enum { SimFac = 9, AdapterFac = 1, AbsentFac = 5, FerrundFac = 6, LoginHandle = 7 };
    enum { MainWidth = 352, MainHeight = 288, SubWidth = 176, SubHeight = 144 };

    int device = 0;        // the simulator's device, logged in
    int offDevice = 0;     // another device of the simulator, not logged in
    int fakeDevice = 0;    // the stand-in adapter's device, logged in
    int orphanDevice = 0;  // logged in, adapter not loaded
    int ferrundDevice = 0; // the simulator's Ferrund recorder "ferrund-0", logged in, when asked for
    CLogicMdl *router = nullptr;

    // channels: of the simulator's device; more devices of the same kind with `devices`.
    bool Setup(int channels = 4, int devices = 1)
    {
        if (!m_dir.isValid())
            return false;
        QStringList sims;
        // One more, left logged out.
        for (int i = 0; i <= devices; ++i)
            sims << QStringLiteral("name=\"live-%1\" family=\"Pelmark\" channels=\"%2\" width=\"%3\" height=\"%4\" "
                                   "subWidth=\"%5\" subHeight=\"%6\" subCodec=\"%7\"")
                        .arg(i)
                        .arg(channels)
                        .arg(m_mainWidth)
                        .arg(m_mainHeight)
                        .arg(m_subWidth)
                        .arg(m_subHeight)
                        .arg(m_subCodec)
                    + ' ' + m_deviceAttributes.value(i);
        if (m_withFerrund)
            sims << QStringLiteral("name=\"ferrund-0\" family=\"Ferrund\" kind=\"NVR\" channels=\"2\"");
        if (!m_sim.start(sims))
            return false;
        QDir root(m_dir.path());
        root.mkpath("bin/SDK");
        const QString sdk = root.filePath("bin/SDK");
        QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/PlaySDK"), sdk + "/PlaySDK");
        QFile::link(QStringLiteral(FAKE_LIVE_DIR), sdk + "/FakeLive");
        QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/Pelmark"), sdk + "/Pelmark");
        QByteArray adapters =
            "<NetSDKName path=\"Pelmark/Pelmark.dll\" fac=\"9\" Dirpath=\"Pelmark\" Info=\"Pelmark\" decode=\"0\"/>"
            "<NetSDKName path=\"FakeLive/FakeLive.dll\" fac=\"1\" Dirpath=\"FakeLive\" Info=\"Fake\" decode=\"0\"/>";
        if (m_withFerrund) {
            QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/Ferrund"), sdk + "/Ferrund");
            adapters += "<NetSDKName path=\"Ferrund/Ferrund.dll\" fac=\"6\" Dirpath=\"Ferrund\" Info=\"Ferrund\" "
                        "decode=\"0\"/>";
        }
        QFile list(sdk + "/SDKInfo.xml");
        if (!list.open(QIODevice::WriteOnly))
            return false;
        list.write("<?xml version=\"1.0\"?>\n<NetSDK><Total Number=\"" + QByteArray::number(m_withFerrund ? 3 : 2)
                   + "\">" + adapters
                   + "</Total></NetSDK>\n<PlaySDK><Total Number=\"1\">"
                     "<PlaySDKName path=\"PlaySDK/PlaySDK.dll\" fac=\"0\" Dirpath=\"PlaySDK\"/>"
                     "</Total></PlaySDK>\n");
        list.close();
        CSdkManager::GetInstance()->LoadAll(root.filePath("bin"));
        if (!Adapter() || !Sim() || (m_withFerrund && !Ferrund()))
            return false;
        CDecodeChannelMgr::GetInstance()->CreateChannels(CDecodeChannelMgr::MaxChannels);

        root.mkpath("Organization");
        XMLDeviceInfo::SetCycleIntervalMs(m_saveCycleMs);
        XMLDeviceInfo::CreateDefaultFile(root.filePath("Organization"));
        CDataCenter *center = CDataCenter::GetInstance();
        center->SetOrgDir(root.filePath("Organization"));
        center->LoadAll();
        for (int i = 0; i < devices; ++i) {
            const int handle = SimLogin(Sim(), m_sim.ports.at(i));
            if (handle <= 0)
                return false;
            simDevices << AddDevice("127.0.0.1", m_sim.ports.at(i), SimFac, handle);
        }
        device = simDevices.value(0);
        offDevice = AddDevice("127.0.0.1", m_sim.ports.at(devices), SimFac, 0);
        if (m_withFerrund) {
            const int handle = SimLogin(Ferrund(), m_sim.ports.at(devices + 1));
            if (handle <= 0)
                return false;
            ferrundDevice = AddDevice("127.0.0.1", m_sim.ports.at(devices + 1), FerrundFac, handle);
        }
        fakeDevice = AddDevice("127.0.0.1", 9002, AdapterFac, LoginHandle);
        orphanDevice = AddDevice("127.0.0.1", 9003, AbsentFac, LoginHandle);
        NewPlayer::GetInstance();
        router = new CLogicMdl();
        router->SetGuiCallback(&LiveFixture::OnGuiMessage, this);
        return device > 0 && offDevice > 0 && fakeDevice > 0 && orphanDevice > 0 && !simDevices.contains(0);
    }

    // A Ferrund recorder on the simulator besides, logged in through its adapter; before Setup.
    void AddFerrundDevice() { m_withFerrund = true; }

    // Picture size of the simulator's main stream; before Setup.
    void SetMainSize(int width, int height)
    {
        m_mainWidth = width;
        m_mainHeight = height;
    }

    // Picture size of the simulator's sub stream; before Setup.
    void SetSubSize(int width, int height)
    {
        m_subWidth = width;
        m_subHeight = height;
    }

    // Codec of the simulator's sub stream ("h264" or "h265"); before Setup.
    void SetSubCodec(const QString &codec) { m_subCodec = codec; }

    // How often the device store looks for changes to save: tests see saves at once, a benchmark
    // keeps the program's own interval, whose wake-ups are not a cost of video. Before Setup.
    void SetSaveCycleMs(int ms) { m_saveCycleMs = ms; }

    // More <device> attributes for the simulator's device `index` (in Setup's order), e.g. its
    // content; before Setup.
    void SetDeviceAttributes(int index, const QString &attributes) { m_deviceAttributes[index] = attributes; }

    QList<int> simDevices;
    int SimServicePort() const { return m_sim.servicePort; }

    void Teardown()
    {
        delete router;
        router = nullptr;
        for (int id : simDevices + QList<int>{offDevice, ferrundDevice}) {
            if (DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(id)) {
                if (d->loginHandle > 0)
                    (id == ferrundDevice ? Ferrund() : Sim())->Logout(d->loginHandle);
                d->Release();
            }
        }
        m_sim.stop();
        CDecodeChannelMgr::ReleaseInstance();
        CDataCenter::ReleaseInstance();
    }

    CNetSdkWrapper *Adapter() const { return CSdkManager::GetInstance()->GetNetSdk(AdapterFac); }
    CNetSdkWrapper *Sim() const { return CSdkManager::GetInstance()->GetNetSdk(SimFac); }
    CNetSdkWrapper *Ferrund() const { return CSdkManager::GetInstance()->GetNetSdk(FerrundFac); }

    static int LivePortsInUse()
    {
        int n = 0;
        for (int i = 0; i < CDecodeChannelMgr::LivePorts; ++i)
            n += !CDecodeChannelMgr::GetInstance()->IsPortFree(i);
        return n;
    }

    template <class Fn>
    Fn Control(const char *name) const
    {
        return reinterpret_cast<Fn>(Adapter()->Resolve(name));
    }
    int StartCalls() const { return Control<int (*)()>("FakeLive_StartCalls")(); }
    int OpenStreams() const { return Control<int (*)()>("FakeLive_OpenStreams")(); }
    void Refuse(int code) const { Control<void (*)(int)>("FakeLive_Refuse")(code); }

    // Posts a message as the GUI does (from any thread); the sequence number given to it.
    int Post(int msgId, int kind, const std::function<void(Inner_Msg_t &)> &fill)
    {
        Inner_Msg_t msg;
        msg.msgId = msgId;
        msg.kind = kind;
        msg.seq = kind == MSG_KIND_REQUEST ? ++m_seq : 0;
        fill(msg);
        router->PostGuiMessage(&msg);
        return msg.seq;
    }

    static void FillOpen(Inner_Msg_t &m, int deviceId, int channel, int streamType, int windowKind,
                         LiveTestWindow *window, int windowId, DrawBackPair *drawBack = nullptr)
    {
        LiveOpen::drawBack(m) = reinterpret_cast<intptr_t>(drawBack);
        LiveOpen::channel(m) = channel;
        LiveOpen::streamType(m) = streamType;
        LiveOpen::windowKind(m) = windowKind;
        LiveOpen::window(m) = reinterpret_cast<intptr_t>(window);
        LiveOpen::windowHandle(m) = window ? window->Handle() : 0;
        LiveOpen::device(m) = deviceId;
        LiveOpen::windowId(m) = windowId;
    }

    // A draw-back pair given is the module's to free, whatever becomes of the open.
    void Open(int deviceId, int channel, int streamType, int windowKind, LiveTestWindow *window, int windowId,
              DrawBackPair *drawBack = nullptr)
    {
        Post(MSG_REALPLAY_OPEN, MSG_KIND_NOTIFY, [&](Inner_Msg_t &m) {
            FillOpen(m, deviceId, channel, streamType, windowKind, window, windowId, drawBack);
        });
    }

    // Request 152; returns its sequence number.
    int CloseWindow(int deviceId, int channel, int windowKind, LiveTestWindow *window)
    {
        return Post(MSG_REALPLAY_CLOSE, MSG_KIND_REQUEST, [&](Inner_Msg_t &m) {
            LiveClose::channel(m) = channel;
            LiveClose::windowKind(m) = windowKind;
            LiveClose::window(m) = reinterpret_cast<intptr_t>(window);
            LiveClose::windowHandle(m) = window ? window->Handle() : 0;
            LiveClose::device(m) = deviceId;
        });
    }

    int Request(int msgId, int deviceId, int channel)
    {
        return Post(msgId, MSG_KIND_REQUEST, [&](Inner_Msg_t &m) {
            LiveChannel::channel(m) = channel;
            LiveChannel::device(m) = deviceId;
        });
    }

    // The first message that `match` accepts, taken out of the kept ones.
    bool Take(const std::function<bool(const Inner_Msg_t &)> &match, Inner_Msg_t *out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < m_messages.size(); ++i) {
            if (match(m_messages[i])) {
                if (out)
                    *out = m_messages[i];
                m_messages.removeAt(i);
                return true;
            }
        }
        return false;
    }

    // Waits for notification 3 of a window; its result.
    int OpenResult(int windowId, int timeoutMs = 30000)
    {
        Inner_Msg_t m;
        auto match = [&](const Inner_Msg_t &x) {
            return x.msgId == MSG_NTF_OPEN_RESULT && x.kind == MSG_KIND_NOTIFY
                && OpenResultNotify::windowId(x) == windowId;
        };
        if (!QTest::qWaitFor([&] { return Take(match, &m); }, timeoutMs))
            return 1;
        return int(OpenResultNotify::result(m));
    }

    // Waits for the reply to a request; its result (1 when none came).
    int ReplyResult(int seq, int timeoutMs = 30000)
    {
        Inner_Msg_t m;
        auto match = [&](const Inner_Msg_t &x) { return x.kind == MSG_KIND_REPLY && x.seq == seq; };
        if (!QTest::qWaitFor([&] { return Take(match, &m); }, timeoutMs))
            return 1;
        return int(m.result);
    }

    int CountOf(int msgId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const Inner_Msg_t &m : m_messages)
            n += m.msgId == msgId;
        return n;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.clear();
    }

    static quint64 Frames(LiveTestWindow *window)
    {
        const auto target = FrameWindowTable::Find(window->Handle());
        return target ? target->FrameCount() : 0;
    }

private:
    // The adapter's login handle for the simulator's device, 0 when the login failed.
    static int SimLogin(CNetSdkWrapper *adapter, int port)
    {
        LoginResultBlock info = {};
        int error = 0;
        const int handle = adapter->LoginDevice("127.0.0.1", port, "admin", "admin", &info, &error, 0);
        return handle > 0 ? handle : 0;
    }

    int AddDevice(const char *address, int port, int fac, int loginHandle)
    {
        DEVICE_INFO d;
        d.Clear();
        qstrncpy(d.DevName, "Live", sizeof d.DevName);
        qstrncpy(d.UserName, "admin", sizeof d.UserName);
        qstrncpy(d.PassWord, "admin", sizeof d.PassWord);
        qstrncpy(d.Adress, address, sizeof d.Adress);
        d.Port = port;
        d.DevFac = fac;
        d.TotalChannel = 4;
        CDataCenter *center = CDataCenter::GetInstance();
        const int id = center->AddDevice(&d, 1);
        if (id <= 0)
            return id;
        if (DEVICE_INFO *stored = center->FindDevice(id)) {
            stored->loginHandle = loginHandle;
            stored->Release();
        }
        center->SetDeviceLoginState(id, loginHandle > 0 ? 2 : 3);
        return id;
    }

    static int OnGuiMessage(const Inner_Msg_Envelope_t *envelope, void *user)
    {
        auto *self = static_cast<LiveFixture *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_messages.append(envelope->msg);
        return 0;
    }

    DevsimTestProcess m_sim;
    int m_mainWidth = MainWidth;
    int m_mainHeight = MainHeight;
    int m_subWidth = SubWidth;
    int m_subHeight = SubHeight;
    QString m_subCodec = QStringLiteral("h265");
    int m_saveCycleMs = 10;
    QHash<int, QString> m_deviceAttributes;
    bool m_withFerrund = false;
    QTemporaryDir m_dir;
    std::mutex m_mutex;
    QList<Inner_Msg_t> m_messages;
    std::atomic<int> m_seq{0};
};
