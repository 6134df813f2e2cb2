#pragma once
// A program folder whose SDK list names one adapter, a data center on a fresh data directory,
// and a router whose GUI callback collects every message sent to the GUI.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <list>
#include <mutex>

#include "SDK/common/QuvoSdk.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "model/CDataCenter.h"
#include "model/StoredDevice.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"
#include "sdkhost/CSdkManager.h"

class GuiInbox
{
public:
    static int Callback(const Inner_Msg_Envelope_t *envelope, void *user)
    {
        auto *self = static_cast<GuiInbox *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_messages.push_back(*envelope);
        return 0;
    }

    std::list<Inner_Msg_Envelope_t> Messages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

    // Messages of one id for one device, in arrival order.
    QList<Inner_Msg_t> Of(int msgId, int deviceId, int kind = MSG_KIND_NOTIFY)
    {
        QList<Inner_Msg_t> out;
        for (const Inner_Msg_Envelope_t &e : Messages())
            if (e.msg.msgId == msgId && e.msg.kind == kind && e.msg.param[MSG_PARAM_DEVICE] == deviceId)
                out << e.msg;
        return out;
    }

    // Notification ids for one device, in arrival order.
    QList<int> NotifyIds(int deviceId)
    {
        QList<int> out;
        for (const Inner_Msg_Envelope_t &e : Messages())
            if (e.msg.kind == MSG_KIND_NOTIFY && e.msg.param[MSG_PARAM_DEVICE] == deviceId)
                out << e.msg.msgId;
        return out;
    }

private:
    std::mutex m_mutex;
    std::list<Inner_Msg_Envelope_t> m_messages;
};

// Loads the adapter once per process: the SDK manager is process-wide and never unloads.
inline bool LoadAdapterOnce(const QString &programDir, const QByteArray &sdkInfoXml, const QString &pluginSource,
                            const QString &pluginTarget)
{
    if (!QDir(programDir).mkpath(QFileInfo(programDir + "/SDK/" + pluginTarget).path()))
        return false;
    if (!pluginSource.isEmpty() && !QFile::copy(pluginSource, programDir + "/SDK/" + pluginTarget))
        return false;
    QFile list(programDir + "/SDK/SDKInfo.xml");
    if (!list.open(QIODevice::WriteOnly) || list.write(sdkInfoXml) != sdkInfoXml.size())
        return false;
    list.close();
    CSdkManager::GetInstance()->LoadAll(programDir);
    return CSdkManager::GetInstance()->NetSdkCount() > 0;
}

inline QByteArray SdkInfoXml(int fac, const QByteArray &path, const QByteArray &dirPath)
{
    return "<?xml version=\"1.0\"?>\n<NetSDK><Total Number=\"1\"><NetSDKName path=\"" + path + "\" fac=\""
        + QByteArray::number(fac) + "\" Dirpath=\"" + dirPath + "\" decode=\"1\" Info=\"" + dirPath
        + "\"></NetSDKName></Total></NetSDK>\n<PlaySDK><Total Number=\"0\"></Total></PlaySDK>\n";
}

class LoginFixture
{
public:
    LoginFixture()
    {
        XMLDeviceInfo::CreateDefaultFile(m_dataDir.path());
        CDataCenter::ReleaseInstance();
        CDataCenter *dc = CDataCenter::GetInstance();
        dc->SetOrgDir(m_dataDir.path());
        dc->LoadAll();
    }
    ~LoginFixture()
    {
        StopRouter();
        CDataCenter::ReleaseInstance();
    }

    void StartRouter()
    {
        m_router = new CLogicMdl;
        m_router->SetGuiCallback(&GuiInbox::Callback, &inbox);
    }
    void StopRouter()
    {
        delete m_router;
        m_router = nullptr;
    }
    CLogicMdl *Router() const { return m_router; }
    CLoginDeviceMdl *Module() const { return m_router->LoginDeviceMdl(); }

    int AddDevice(int fac, const char *address, int port, const char *user, const char *password, int connectType = 0,
                  const char *ddnsId = "")
    {
        DEVICE_INFO d;
        d.Clear();
        std::strncpy(d.DevName, "cam", sizeof d.DevName - 1);
        std::strncpy(d.Adress, address, sizeof d.Adress - 1);
        std::strncpy(d.UserName, user, sizeof d.UserName - 1);
        std::strncpy(d.PassWord, password, sizeof d.PassWord - 1);
        std::strncpy(d.MAC, ddnsId, sizeof d.MAC - 1);
        d.Port = port;
        d.bIp = connectType;
        d.TotalChannel = 8;
        d.AlarmChannel = 1;
        d.DevFac = fac;
        d.DevType = 2;
        return CDataCenter::GetInstance()->AddDevice(&d, 1);
    }

    // A copy of the device record as it is now.
    static DEVICE_INFO Device(int deviceId) { return StoredDevice(deviceId); }

    static void SetPassword(int deviceId, const char *password)
    {
        if (DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(deviceId)) {
            std::strncpy(d->PassWord, password, sizeof d->PassWord - 1);
            d->Release();
        }
    }

    static int DcState(int deviceId) { return CDataCenter::GetInstance()->GetDeviceLoginState(deviceId); }

    void PostGui(int msgId, int kind, int deviceId, intptr_t param1 = 0, intptr_t param7 = 0, int seq = 0)
    {
        Inner_Msg_t msg;
        msg.msgId = msgId;
        msg.kind = kind;
        msg.seq = seq;
        LogoutRequest::mode(msg) = param1;
        LogoutRequest::device(msg) = deviceId;
        LogoutRequest::loginHandle(msg) = param7;
        m_router->PostGuiMessage(&msg);
    }

    // Sends request 202 and waits for its reply; returns the result.
    int RequestLogin(int deviceId)
    {
        const int seq = ++m_seq;
        PostGui(MSG_LOGIN_DEVICE, MSG_KIND_REQUEST, deviceId, 0, 0, seq);
        int result = 99;
        [&] { QTRY_VERIFY_WITH_TIMEOUT(ReplyFor(seq, &result), 60000); }();
        return result;
    }

    bool ReplyFor(int seq, int *result)
    {
        for (const Inner_Msg_Envelope_t &e : inbox.Messages())
            if (e.msg.kind == MSG_KIND_REPLY && e.msg.seq == seq) {
                *result = e.msg.result;
                return true;
            }
        return false;
    }

    // A device logged in by its first request: on line, with the notifications in their order
    // (its counts differ from the record's, so the save request comes between).
    void CheckFirstLogin(int deviceId)
    {
        const DEVICE_INFO d = Device(deviceId);
        QVERIFY(d.loginHandle != 0);
        QCOMPARE(d.loginState, int(CLoginDeviceMdl::STATE_ONLINE));
        QCOMPARE(DcState(deviceId), int(CLoginDeviceMdl::DC_LOGGED_IN));
        QTRY_COMPARE_WITH_TIMEOUT(inbox.NotifyIds(deviceId),
                                  (QList<int>{MSG_NTF_DEVICE_UPDATED, MSG_NTF_SAVE_DEVICE, MSG_NTF_DEVICE_DISCONNECT}),
                                  30000);
        QCOMPARE(DisconnectNotify::lostHandle(inbox.Of(MSG_NTF_DEVICE_DISCONNECT, deviceId).first()), intptr_t(0));
    }

    // After CheckFirstLogin and one lost connection of `handle`.
    void CheckDisconnectReported(int deviceId, int handle)
    {
        QTRY_COMPARE_WITH_TIMEOUT(inbox.Of(MSG_NTF_DEVICE_DISCONNECT, deviceId).size(), 2, 30000);
        QCOMPARE(DcState(deviceId), int(CLoginDeviceMdl::DC_CONNECTION_LOST));
        const QList<Inner_Msg_t> alarms = inbox.Of(MSG_NTF_DEVICE_ALARM, deviceId);
        QCOMPARE(alarms.size(), 1);
        QCOMPARE(AlarmNotify::channel(alarms.first()), intptr_t(0));
        QCOMPARE(AlarmNotify::alarmType(alarms.first()), intptr_t(ALARM_TYPE_DISCONNECT));
        QCOMPARE(AlarmNotify::start(alarms.first()), intptr_t(1));
        QVERIFY(AlarmNotify::time(alarms.first()) > 0);
        QCOMPARE(inbox.NotifyIds(deviceId).mid(3), (QList<int>{MSG_NTF_DEVICE_ALARM, MSG_NTF_DEVICE_DISCONNECT}));
        QCOMPARE(DisconnectNotify::lostHandle(inbox.Of(MSG_NTF_DEVICE_DISCONNECT, deviceId).last()), intptr_t(handle));
        // The record keeps its handle until the GUI releases it.
        QCOMPARE(Device(deviceId).loginHandle, handle);
    }

    // A device refused for its password is logged in by the worker, on short pauses, once the
    // password is right.
    void CheckWorkerLogsIn(int fac, const char *address, int port, const char *wrong, const char *right)
    {
        StopRouter();
        CLoginDeviceMdl::SetWorkerIntervals(1, 2);
        StartRouter();
        const int id = AddDevice(fac, address, port, "admin", wrong);
        QCOMPARE(RequestLogin(id), -2);
        QCOMPARE(Device(id).loginState, int(CLoginDeviceMdl::STATE_WRONG_PASSWORD));
        // The worker reads the record without a lock, as the module does everywhere: the record is
        // changed while the device is off the list (taking it off waits for an attempt under way).
        Module()->RemoveAutoLogin(id);
        SetPassword(id, right);
        Module()->AddAutoLogin(id);
        QTRY_COMPARE_WITH_TIMEOUT(inbox.Of(MSG_NTF_DEVICE_DISCONNECT, id).size(), 1, 60000);
        QCOMPARE(Device(id).loginState, int(CLoginDeviceMdl::STATE_ONLINE));
        QCOMPARE(DcState(id), int(CLoginDeviceMdl::DC_LOGGED_IN));
        QVERIFY(Module()->RetryItems().empty());
    }

    GuiInbox inbox;

private:
    QTemporaryDir m_dataDir;
    CLogicMdl *m_router = nullptr;
    int m_seq = 0;
};
