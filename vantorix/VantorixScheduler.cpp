/*
 * Records the plan's channels by driving one VantorixRecorder per channel from a periodic Tick.
 * Tick first drops devices that lost their connection. It then works out each channel's record
 * type from the plan and the device events, and starts, keeps or stops that channel's recorder.
 * Start logs in on demand and opens a stream on a free port. Keep begins a file once a picture has
 * arrived and cuts it at the pack interval. EndFile enters each closed file in the storage index.
 * The devices, their login handles, the recorders and the open files' record types are shared
 * state among these steps.
 */
#include "vantorix/VantorixScheduler.h"

#include "model/CDataCenter.h"
#include "model/CStorageIndex.h"
#include "model/DEVICE_INFO.h"
#include "model/XMLDeviceInfo.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkManager.h"
#include "vantorix/VantorixRecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QSettings>
#include <cstring>

namespace {
// Ports of the record program's own play library; it plays nothing else.
const int kPorts = 64;
const int kLoginErrorPreset = 32;
// A file this small holds no picture: removed rather than entered, as the live session does.
const qint64 kSmallestRecording = 1024;
} // namespace

VantorixScheduler::VantorixScheduler(const QString &dataDir)
    : m_dataDir(dataDir), m_index(std::make_unique<CStorageIndex>(dataDir))
{
    // Recording is off (m_byPlan false) after construction, so no channel starts until
    // SetRecording(true) and a Tick.
    ReadSettings();
    LoadDevices();
    m_plan.Load(m_dataDir);
}

VantorixScheduler::~VantorixScheduler()
{
    // Recordings are stopped and indexed first. Then listening on each device's adapter is turned
    // off, and only then are the devices logged out.
    StopAll();
    CSdkManager *sdk = CSdkManager::GetInstance();
    for (const Device &device : qAsConst(m_devices))
        m_events.Listen(sdk->GetNetSdk(device.fac), false);
    LogoutAll();
}

int64_t VantorixScheduler::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

void VantorixScheduler::ReadSettings()
{
    QSettings ini(m_dataDir + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // An empty setting falls back to a folder inside the data directory.
    QString dir = ini.value(QStringLiteral("Storage/BackupRecordPath")).toString();
    if (dir.isEmpty())
        dir = m_dataDir + QStringLiteral("/BackupRecordPath");
    m_recordDir = dir.toUtf8();
    m_format = ini.value(QStringLiteral("Storage/Record")).toInt();
    const int minutes = ini.value(QStringLiteral("Storage/TimePackInterval")).toInt();
    // Example: 5 minutes gives 300 seconds. Zero or a negative value gives 0, which means files
    // are never cut.
    m_packSeconds = minutes > 0 ? minutes * 60 : 0;
}

void VantorixScheduler::LoadDevices()
{
    m_devices.clear();
    XMLDeviceInfo store;
    // If the store fails to open, there are no devices, and Start fails for every channel.
    if (store.Open((m_dataDir + QStringLiteral("/data.xml")).toUtf8().constData()) != XMLDeviceInfo::OK)
        return;
    DEVICE_INFO local;
    local.Clear();
    // The loop runs until NOT_FOUND. Other non-OK results skip that record, and Clear stops fields
    // carrying over to the next one.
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
            // A repeated ID replaces the earlier device.
            m_devices.insert(local.ID, device);
        }
        local.Clear();
    }
}

void VantorixScheduler::Reload()
{
    // Recorders and logins are dropped before the stores are read again, so none of them refers to
    // a device that gets replaced.
    StopAll();
    LogoutAll();
    ReadSettings();
    LoadDevices();
    m_plan.Load(m_dataDir);
}

void VantorixScheduler::SetRecording(bool byPlan)
{
    m_byPlan = byPlan;
    // Turning recording on starts nothing here; the next Tick does.
    if (!byPlan)
        StopAll();
}

int64_t VantorixScheduler::Tick()
{
    const int64_t now = Now();
    // Lost logins are cleared first, so their channels can log in and start again in this same
    // tick.
    DropLostLogins(now);
    // When not recording by the plan, kinds is 0, and every open recorder is stopped.
    const int kinds = m_byPlan ? m_plan.KindsAt(now) : 0;
    for (const VantorixPlan::Channel &channel : m_plan.Channels()) {
        const Key key(channel.deviceId, channel.channel);
        const int recordType = kinds ? RecordTypeOf(channel, kinds) : 0;
        auto found = m_recorders.find(key);
        if (recordType == 0) {
            if (found != m_recorders.end())
                Stop(key, now);
        } else if (found == m_recorders.end()) {
            Start(channel); // a failure is tried again at the next tick
        } else {
            // The record type is stored when a file begins. A change of type mid-file shows only
            // in the next file after a cut.
            Keep(**found, recordType, now);
        }
    }
    return now;
}

int VantorixScheduler::RecordTypeOf(const VantorixPlan::Channel &channel, int kinds)
{
    // Example: kinds 6 (MOTION and REGULAR) gives TIME_RECORD with motion off and MOTION_RECORD
    // with motion on. Alarm is checked first, so an active alarm wins over motion.
    const int events = kinds & (VantorixPlan::ALARM | VantorixPlan::MOTION);
    if (events) {
        // Motion and alarms are only heard from a device logged in.
        auto device = m_devices.find(channel.deviceId);
        // Checking events can log the device in, even when no recorder runs yet.
        const int login = device == m_devices.end() ? 0 : Login(*device);
        if (login != 0) {
            if ((events & VantorixPlan::ALARM) && m_events.AlarmOn(device->fac, login))
                return ALARM_RECORD;
            if ((events & VantorixPlan::MOTION) && m_events.MotionOn(device->fac, login, channel.channel))
                return MOTION_RECORD;
        }
    }
    return (kinds & VantorixPlan::REGULAR) ? int(TIME_RECORD) : 0;
}

void VantorixScheduler::Keep(VantorixRecorder &recorder, int recordType, int64_t now)
{
    if (!recorder.HasFile()) {
        // The file is begun with the first picture, when the stream's kind is known.
        if (recorder.HasPicture())
            BeginFile(recorder, recordType, now);
        return;
    }
    // Example: with a 300-second pack, a file begun at 1000 is cut at 1300, and the next one
    // begins at 1300.
    if (m_packSeconds > 0 && now - recorder.FileBegun() >= m_packSeconds) {
        EndFile(recorder, now);
        BeginFile(recorder, recordType, now);
    }
}

bool VantorixScheduler::BeginFile(VantorixRecorder &recorder, int recordType, int64_t now)
{
    const Device &device = m_devices[recorder.DeviceId()];
    if (!recorder.BeginFile(m_recordDir, device.fac, device.name, static_cast<int32_t>(now), m_format))
        return false;
    // Every begun path is listed, including files later removed as too small.
    m_files.append(recorder.File());
    m_recordTypes.insert(Key(recorder.DeviceId(), recorder.Channel()), recordType);
    return true;
}

void VantorixScheduler::EndFile(VantorixRecorder &recorder, int64_t now)
{
    if (!recorder.HasFile())
        return;
    const QByteArray path = recorder.File();
    const int32_t begun = recorder.FileBegun();
    // take drops the stored type; a missing one gives 0.
    const int recordType = m_recordTypes.take(Key(recorder.DeviceId(), recorder.Channel()));
    recorder.EndFile();

    const QString name = QString::fromUtf8(path);
    const QFileInfo info(name);
    if (!info.exists())
        return;
    // A file of 1024 bytes or less is deleted and gets no index entry.
    if (info.size() <= kSmallestRecording) {
        QFile::remove(name);
        return;
    }
    VG_Record_File_Info entry;
    std::memset(&entry, 0, sizeof entry);
    // The entry holds 255 bytes of path and a zero: a longer one would name another file.
    if (path.size() >= int(sizeof entry.szFileName))
        return;
    entry.dwDeviceId = uint32_t(recorder.DeviceId());
    entry.bRecordType = uint8_t(recordType);
    entry.bChannel = uint8_t(recorder.Channel());
    entry.tStart = begun;
    // A clock set back does not give the file an end before its start.
    entry.tEnd = static_cast<int32_t>(qMax<int64_t>(now, begun));
    std::memcpy(entry.szFileName, path.constData(), size_t(path.size()));
    // The index stores the size in KiB; for example, 3145728 bytes gives 3072.
    entry.dwFileSize = uint32_t(info.size() / 1024);
    const QByteArray address = m_devices.value(recorder.DeviceId()).address;
    std::memcpy(entry.szDeviceAddress, address.constData(),
                size_t(qMin(address.size(), int(sizeof entry.szDeviceAddress) - 1)));
    m_index->Insert(entry);
}

void VantorixScheduler::Stop(const Key &key, int64_t now)
{
    // The recorder leaves the map first, and a key with no recorder does nothing. EndFile runs
    // before Close so the file is entered in the index.
    const std::shared_ptr<VantorixRecorder> recorder = m_recorders.take(key);
    if (!recorder)
        return;
    EndFile(*recorder, now);
    recorder->Close();
}

void VantorixScheduler::DropLostLogins(int64_t now)
{
    for (auto device = m_devices.begin(); device != m_devices.end(); ++device) {
        if (device->loginHandle == 0 || !m_events.TakeLost(device->fac, device->loginHandle))
            continue;
        // keys() is a copy, because Stop removes entries during the loop.
        for (const Key &key : m_recorders.keys())
            if (key.first == device.key())
                Stop(key, now);
        // After Logout the handle is 0, so the next Login connects again.
        Logout(*device);
    }
}

bool VantorixScheduler::Start(const VantorixPlan::Channel &channel)
{
    auto device = m_devices.find(channel.deviceId);
    if (device == m_devices.end())
        return false;
    // With all ports in use, Start fails before any login.
    const int port = FreePort();
    if (port < 0)
        return false;
    CSdkManager *sdk = CSdkManager::GetInstance();
    CNetSdkWrapper *adapter = sdk->GetNetSdk(device->fac);
    const int decodeFac = sdk->GetDecodeFac(device->fac);
    // A decode factory of -1 means the device's own factory's play library is used.
    CPlaySdkWrapper *player = sdk->GetPlaySdk(decodeFac == -1 ? device->fac : decodeFac);
    if (!adapter || !player)
        return false;
    const int login = Login(*device);
    if (login == 0)
        return false;

    // The folder is created if it is missing, each time a channel starts.
    QDir().mkpath(QString::fromUtf8(m_recordDir));
    auto recorder = std::make_shared<VantorixRecorder>(port, channel.deviceId, channel.channel);
    // The discarded recorder's destructor calls Close, which releases whatever Open acquired. The
    // login is kept.
    if (!recorder->Open(adapter, player, login))
        return false; // tried again on the next tick
    m_recorders.insert(QPair<int, int>(channel.deviceId, channel.channel), recorder);
    return true;
}

int VantorixScheduler::Login(Device &device)
{
    if (device.loginHandle != 0)
        return device.loginHandle;
    CNetSdkWrapper *adapter = CSdkManager::GetInstance()->GetNetSdk(device.fac);
    if (!adapter)
        return 0;
    QByteArray address = device.address;
    // Connect type 1 resolves the name to its first address. If nothing resolves, the stored
    // address is passed as it is.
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
    // Negative handles become 0, so 0 is the only value meaning not logged in.
    if (device.loginHandle < 0)
        device.loginHandle = 0;
    if (device.loginHandle != 0)
        m_events.Listen(adapter, true);
    return device.loginHandle;
}

int VantorixScheduler::FreePort() const
{
    for (int port = 0; port < kPorts; ++port) {
        bool used = false;
        // This returns the lowest port no recorder uses, checking all open recorders for each
        // port.
        for (const auto &recorder : m_recorders)
            used = used || recorder->Port() == port;
        if (!used)
            return port;
    }
    return -1;
}

void VantorixScheduler::StopAll()
{
    const int64_t now = Now();
    // keys() is a copy, because Stop removes entries.
    for (const Key &key : m_recorders.keys())
        Stop(key, now);
}

void VantorixScheduler::Logout(Device &device)
{
    if (CNetSdkWrapper *adapter = CSdkManager::GetInstance()->GetNetSdk(device.fac))
        adapter->Logout(device.loginHandle);
    // The events for this login are forgotten even when no adapter is found. The handle is then
    // reset so Login starts over.
    m_events.Forget(device.fac, device.loginHandle);
    device.loginHandle = 0;
}

void VantorixScheduler::LogoutAll()
{
    for (Device &device : m_devices)
        if (device.loginHandle != 0)
            Logout(device);
}
