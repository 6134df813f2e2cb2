/*
 * Records by the plan from a single Tick. Tick reads the clock and asks the plan whether it
 * records now. If not, every recorder is closed. If so, each plan channel without a recorder is
 * started: the device is logged in on first need and the recorder takes the lowest free play port.
 * A recorder whose file is not yet begun gets its file once it has a picture. Devices and their
 * login handles live in m_devices, keyed by id. Recorders live in m_recorders, keyed by device id
 * and channel. Every begun file path is appended to m_files. Closing recorders always comes before
 * logging out.
 */
#include "platform/vantorix/VantorixScheduler.h"

#include "model/CDataCenter.h"
#include "model/DEVICE_INFO.h"
#include "model/XMLDeviceInfo.h"
#include "platform/vantorix/VantorixRecorder.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"

#include <QDateTime>
#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QSettings>

namespace {
// Ports of the record program's own play library; it plays nothing else.
const int kPorts = 64;
// The starting value of the error out-value that the login call may overwrite.
const int kLoginErrorPreset = 32;
} // namespace

VantorixScheduler::VantorixScheduler(const QString &dataDir) : m_dataDir(dataDir)
{
    // m_byPlan starts false, so nothing is recorded after construction until SetRecording(true)
    // and a Tick.
    ReadSettings();
    LoadDevices();
    m_plan.Load(m_dataDir);
}

VantorixScheduler::~VantorixScheduler()
{
    StopAll();
    LogoutAll();
}

void VantorixScheduler::ReadSettings()
{
    // A missing file or key gives an empty value. The folder then falls back to BackupRecordPath
    // under the data folder, and a missing Storage/Record gives format 0.
    QSettings ini(m_dataDir + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    QString dir = ini.value(QStringLiteral("Storage/BackupRecordPath")).toString();
    if (dir.isEmpty())
        dir = m_dataDir + QStringLiteral("/BackupRecordPath");
    m_recordDir = dir.toUtf8();
    m_format = ini.value(QStringLiteral("Storage/Record")).toInt();
}

void VantorixScheduler::LoadDevices()
{
    // Clearing drops devices no longer in data.xml, together with their login handles. For that
    // reason Reload logs out before this runs.
    m_devices.clear();
    XMLDeviceInfo store;
    // If data.xml cannot be opened, the map stays empty and Start fails for every channel.
    if (store.Open((m_dataDir + QStringLiteral("/data.xml")).toUtf8().constData()) != XMLDeviceInfo::OK)
        return;
    DEVICE_INFO local;
    local.Clear();
    // The loop runs until NOT_FOUND. Any other result that is not OK skips that entry and goes on
    // to the next.
    for (int r = store.GetFirstDevice(&local); r != XMLDeviceInfo::NOT_FOUND; r = store.GetNextDevice(&local)) {
        if (r == XMLDeviceInfo::OK) {
            Device device;
            device.name = QByteArray(local.DevName);
            device.address = QByteArray(local.Adress);
            device.user = QByteArray(local.UserName);
            device.password = QByteArray(local.PassWord);
            device.port = local.Port;
            device.fac = local.DevFac;
            device.connectType = local.bIp;
            // A later entry with the same ID replaces the earlier one.
            m_devices.insert(local.ID, device);
        }
        local.Clear();
    }
}

void VantorixScheduler::Reload()
{
    // The order matters: recorders close before their sessions are logged out, and logout runs
    // before LoadDevices discards the handles it needs.
    StopAll();
    LogoutAll();
    ReadSettings();
    LoadDevices();
    m_plan.Load(m_dataDir);
}

void VantorixScheduler::SetRecording(bool byPlan)
{
    // Turning recording on starts nothing by itself; the next Tick starts the channels.
    m_byPlan = byPlan;
    if (!byPlan)
        StopAll();
}

int64_t VantorixScheduler::Tick()
{
    const int64_t now = m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
    const bool due = m_byPlan && m_plan.RecordsAt(now);
    // Outside a period or while paused, every tick closes all recorders. This is cheap when there
    // are none.
    if (!due) {
        StopAll();
        return now;
    }
    for (const VantorixPlan::Channel &channel : m_plan.Channels()) {
        const QPair<int, int> key(channel.deviceId, channel.channel);
        auto found = m_recorders.find(key);
        if (found == m_recorders.end()) {
            // A failed Start leaves no entry, so the channel is tried again on the next tick.
            Start(channel);
            continue;
        }
        // The file is begun with the first picture, when the stream's kind is known.
        VantorixRecorder *recorder = found->get();
        if (!recorder->HasFile() && recorder->HasPicture()) {
            const Device &device = m_devices[channel.deviceId];
            // A failed BeginFile leaves the recorder without a file and is retried on the next
            // tick. Only a begun file's path is appended.
            if (recorder->BeginFile(m_recordDir, device.fac, device.name, static_cast<int32_t>(now), m_format))
                m_files.append(recorder->File());
        }
    }
    return now;
}

bool VantorixScheduler::Start(const VantorixPlan::Channel &channel)
{
    auto device = m_devices.find(channel.deviceId);
    if (device == m_devices.end())
        return false;
    // The port is taken before logging in, so with all ports in use no login is attempted.
    const int port = FreePort();
    if (port < 0)
        return false;
    CSdkManager *sdk = CSdkManager::GetInstance();
    CNetSdkWrapper *adapter = sdk->GetNetSdk(device->fac);
    const int decodeFac = sdk->GetDecodeFac(device->fac);
    // A decode factory of -1 means the device's own factory supplies the player.
    CPlaySdkWrapper *player = sdk->GetPlaySdk(decodeFac == -1 ? device->fac : decodeFac);
    if (!adapter || !player)
        return false;
    const int login = Login(*device);
    // Handle 0 means the login failed. It is not cached, so the next tick logs in again.
    if (login == 0)
        return false;
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(QString::fromUtf8(m_recordDir));
    auto recorder = std::make_shared<VantorixRecorder>(port, channel.deviceId, channel.channel);
    // On failure the recorder is dropped with its shared pointer, so its port is free again.
    if (!recorder->Open(adapter, player, login))
        return false; // tried again on the next tick
    m_recorders.insert(QPair<int, int>(channel.deviceId, channel.channel), recorder);
    return true;
}

int VantorixScheduler::Login(Device &device)
{
    // One handle serves every channel of the device until LogoutAll.
    if (device.loginHandle != 0)
        return device.loginHandle;
    CNetSdkWrapper *adapter = CSdkManager::GetInstance()->GetNetSdk(device.fac);
    if (!adapter)
        return 0;
    QByteArray address = device.address;
    // Connect type 1 resolves the name to its first address. If resolution finds nothing, the name
    // is passed as it is.
    if (device.connectType == 1) {
        const QList<QHostAddress> found = QHostInfo::fromName(QString::fromUtf8(address)).addresses();
        if (!found.isEmpty())
            address = found.first().toString().toUtf8();
    }
    LoginResultBlock block{};
    int error = kLoginErrorPreset;
    device.loginHandle =
        adapter->LoginDevice(address.constData(), device.port, device.user.constData(), device.password.constData(),
                             &block, &error, CDataCenter::ConnectTypeToLoginMode(device.connectType));
    return device.loginHandle;
}

int VantorixScheduler::FreePort() const
{
    // Example: with recorders on ports 0, 1 and 3 this returns 2. With all 64 in use it returns
    // -1.
    for (int port = 0; port < kPorts; ++port) {
        bool used = false;
        for (const auto &recorder : m_recorders)
            used = used || recorder->Port() == port;
        if (!used)
            return port;
    }
    return -1;
}

void VantorixScheduler::StopAll()
{
    // Each recorder is closed before the map drops its hold on it.
    for (const auto &recorder : m_recorders)
        recorder->Close();
    m_recorders.clear();
}

void VantorixScheduler::LogoutAll()
{
    for (Device &device : m_devices) {
        if (device.loginHandle == 0)
            continue;
        if (CNetSdkWrapper *adapter = CSdkManager::GetInstance()->GetNetSdk(device.fac))
            adapter->Logout(device.loginHandle);
        // Resetting to 0 makes the next Login sign in again instead of reusing a dead handle.
        device.loginHandle = 0;
    }
}
