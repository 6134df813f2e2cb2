// Local recording, disk watch and snapshots of the live-video module.
#include "engine/CRealPlayMdl.h"

#include <QDir>
#include <atomic>

#include "core/ToolFunctions.h"
#include "engine/CDeviceRef.h"
#include "engine/CRealPlaySession.h"
#include "engine/FieldText.h"
#include "engine/LocalFileNames.h"
#include "model/CDataCenter.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"

namespace {
// The login state GetDeviceLoginState must report before CapturePicture takes a picture; for any
// other state the request is dropped without a notification.
const int kLoggedIn = 2;
// Free space at or below this many MiB counts as a full drive, because CheckRecordDiskSpace
// compares with <=.
const unsigned kFullMiB = 1;
// Atomic because a test may set it while the disk-space thread reads it on each pass; one value
// serves every module instance.
std::atomic<int> s_diskCheckMs{5000};
} // namespace

void CRealPlayMdl::SetDiskCheckIntervalMs(int ms)
{
    // Values of zero or below become 1 ms, so the loop still waits between passes; for example 0
    // or -5 gives 1.
    s_diskCheckMs = ms > 0 ? ms : 1;
}

bool CRealPlayMdl::DiskWatchRunning()
{
    // Read under m_diskMutex because the disk-space thread clears the flag as it leaves.
    std::lock_guard<std::mutex> lock(m_diskMutex);
    return m_diskActive;
}

// Fails with -1 when the message names no session or its channel is already recording; only a
// started recording is answered and turns on the disk watch.
int CRealPlayMdl::StartRecord(const Inner_Msg_Envelope_t *envelope)
{
    const Inner_Msg_t &msg = envelope->msg;
    std::string key;
    CRealPlaySession *session = SessionOf(msg, &key);
    if (!session || session->IsRecording())
        return -1;
    const LocalStorageSettings settings = LocalStorageSettings::FromContext();
    const bool started =
        session->StartRecord(int(LiveRecord::format(msg)), QByteArray::fromStdString(settings.recordDir));
    // The data center's recording flag is written on failure too, so it never keeps showing a
    // recording that did not start.
    CDataCenter::GetInstance()->SetChannelRecording(key, started ? 1 : 0);
    if (!started)
        return -1;
    // Each successful start also hands the watcher the newest settings, even when its thread is
    // already running.
    StartDiskWatch(settings);
    return ReplyOk(envelope);
}

int CRealPlayMdl::StopRecord(const Inner_Msg_Envelope_t *envelope)
{
    std::string key;
    CRealPlaySession *session = SessionOf(envelope->msg, &key);
    if (!session || !session->IsRecording())
        return -1;
    session->StopRecord();
    ReplyOk(envelope);
    // Sent after StopRecord so the session's end time is the stop time; the reply goes out before
    // this notification.
    NotifyRecordFile(session->DeviceId(), session->Channel(), ReasonStopped, session->RecordStart(),
                     session->RecordEnd(), session->RecordFile(), session->RecordDir());
    return 0;
}

// Every failure returns an empty path with *captureTime left at 0. The file name is limited to
// MAX_NAME_BYTES minus the folder and its '/', so with a 40-byte folder it may take MAX_NAME_BYTES
// − 41 bytes.
QByteArray CRealPlayMdl::MakeCaptureFileName(int deviceId, int channel, int captureType, int format,
                                             const QByteArray &dir, int32_t *captureTime)
{
    *captureTime = 0;
    CDeviceRef device(deviceId);
    // Without a folder the picture would land in the file system's root.
    if (!device || dir.isEmpty())
        return QByteArray();
    // A failed mkpath is not checked here; it shows later when the picture cannot be written.
    QDir().mkpath(QString::fromUtf8(dir));
    // The device name labels the file; a device without one is labelled by its address.
    QByteArray label = FieldText(device->DevName);
    if (label.isEmpty())
        label = FieldText(device->Adress);
    const int32_t now = CRealPlaySession::Now();
    // The path travels in a 256-byte text area.
    const QByteArray name = LocalFileNames::CaptureFileName(label, channel, captureType, format != 0, now,
                                                            LocalFileNames::MAX_NAME_BYTES - dir.size() - 1);
    if (name.isEmpty())
        return QByteArray();
    *captureTime = now;
    return dir + '/' + name;
}

void CRealPlayMdl::NotifySnapshot(int result, int deviceId, int channel, int captureType, int32_t time,
                                  const QByteArray &path)
{
    Inner_Msg_t msg;
    msg.msgId = MSG_NTF_SNAPSHOT;
    msg.result = result;
    SnapshotNotify::channel(msg) = channel;
    SnapshotNotify::captureType(msg) = captureType;
    SnapshotNotify::device(msg) = deviceId;
    SnapshotNotify::time(msg) = time;
    // The path is cut to fit text[0]; on failure it is empty or names a file that was not written.
    CopyBounded(msg.text[0], sizeof msg.text[0], path.constData());
    SendToGui(msg);
}

// The format is reduced to 0 or 1. A logged-in device with no session for the channel gets result
// -1 with an empty path and time 0.
void CRealPlayMdl::CapturePicture(const Inner_Msg_t &msg)
{
    const int deviceId = int(LiveSnapshot::device(msg));
    const int channel = int(LiveSnapshot::channel(msg));
    const int captureType = int(LiveSnapshot::captureType(msg));
    const int format = LiveSnapshot::pictureFormat(msg) != 0 ? 1 : 0;
    if (CDataCenter::GetInstance()->GetDeviceLoginState(deviceId) != kLoggedIn)
        return;
    int result = -1;
    int32_t time = 0;
    QByteArray path;
    std::string key;
    if (CRealPlaySession *session = SessionOf(msg, &key)) {
        path = MakeCaptureFileName(deviceId, channel, captureType, format,
                                   QByteArray::fromStdString(LocalStorageSettings::FromContext().pictureDir), &time);
        if (!path.isEmpty() && session->CatchPic(path.constData(), format))
            result = 0;
    }
    NotifySnapshot(result, deviceId, channel, captureType, time, path);
}

// Unlike CapturePicture, the picture format comes from the stored settings and not from the
// message. The session is looked up again by key, and a notification is sent whatever happens.
void CRealPlayMdl::SnapshotAfterOpen(const Inner_Msg_t &msg, const std::string &key)
{
    const int deviceId = int(LiveOpen::device(msg));
    const int channel = int(LiveOpen::channel(msg));
    const int captureType = int(LiveOpen::captureType(msg));
    const LocalStorageSettings settings = LocalStorageSettings::FromContext();
    const int format = settings.pictureFormat != 0 ? 1 : 0;
    int32_t time = 0;
    const QByteArray path = MakeCaptureFileName(deviceId, channel, captureType, format,
                                                QByteArray::fromStdString(settings.pictureDir), &time);
    CRealPlaySession *session = FindSession(key);
    const bool saved = !path.isEmpty() && session && session->CatchPic(path.constData(), format);
    NotifySnapshot(saved ? 0 : -1, deviceId, channel, captureType, time, path);
}

void CRealPlayMdl::StartDiskWatch(const LocalStorageSettings &settings)
{
    std::lock_guard<std::mutex> lock(m_diskMutex);
    // The settings are stored before the checks, so a running thread picks them up on its next
    // pass.
    m_diskSettings = settings;
    // Once m_diskStop is set, no new thread is started.
    if (m_diskActive || m_diskStop)
        return;
    m_diskActive = true;
    m_diskThread.wait(); // a thread that gave up watching ends without taking a lock again
    m_diskThread.setCallback(&CRealPlayMdl::DiskSpaceLoop, reinterpret_cast<intptr_t>(this));
    m_diskThread.start(QThread::InheritPriority);
}

// A failed GetDiskSpace query counts as a full drive.
int CRealPlayMdl::CheckRecordDiskSpace(const std::string &dir)
{
    unsigned freeMiB = 0;
    if (!GetDiskSpace(freeMiB, dir.c_str(), 1) || freeMiB <= kFullMiB)
        return -1;
    return 0;
}

void CRealPlayMdl::DiskSpaceLoop(intptr_t arg)
{
    auto *self = reinterpret_cast<CRealPlayMdl *>(arg);
    std::unique_lock<std::mutex> lock(self->m_diskMutex);
    while (!self->m_diskStop) {
        // The settings are copied under the lock, and the lock is dropped for the slow check and
        // the packing so StartDiskWatch is not held up.
        const LocalStorageSettings settings = self->m_diskSettings;
        lock.unlock();
        if (CheckRecordDiskSpace(settings.recordDir) == -1) {
            if (!settings.cover) {
                // Every recording stops and watching ends; a 157 served after this finds the thread
                // gone and starts it again.
                std::lock_guard<std::mutex> handler(self->m_handlerMutex);
                self->StopAllRecords(ReasonDiskFull);
                std::lock_guard<std::mutex> disk(self->m_diskMutex);
                self->m_diskActive = false;
                return;
            }
            // When recycling is allowed, a low drive only warns the GUI. The warning repeats on
            // every pass while space stays low, and packing goes on.
            self->NotifyDiskLow();
        }
        self->PackRecords(settings);
        ++self->m_diskChecks;
        lock.lock();
        // The wait ends early when m_diskStop is set and the condition is notified.
        self->m_diskWake.wait_for(lock, std::chrono::milliseconds(s_diskCheckMs.load()),
                                  [self] { return self->m_diskStop; });
    }
    // Still under the re-taken lock, so DiskWatchRunning sees a consistent value.
    self->m_diskActive = false;
}

void CRealPlayMdl::NotifyDiskLow()
{
    Inner_Msg_t msg;
    msg.msgId = MSG_NTF_DISK_LOW;
    SendToGui(msg);
}

void CRealPlayMdl::PackRecords(const LocalStorageSettings &settings)
{
    // Locks are taken in the module's order, handler then sessions, so no message is served while
    // recordings are cut.
    std::lock_guard<std::mutex> handler(m_handlerMutex);
    const int64_t now = CRealPlaySession::Now();
    // The pack interval in seconds, in 64-bit arithmetic: with packMinutes 30 the length is 1800,
    // and a recording started at 1000 is cut on the first pass where now ≥ 2800.
    const int64_t length = int64_t(settings.packMinutes) * 60;
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    for (auto &item : m_sessions) {
        CRealPlaySession *session = item.second;
        if (!session->IsRecording() || now - session->RecordStart() < length)
            continue;
        session->StopRecord();
        // The closed file's times, name and folder are captured before StartRecord overwrites them
        // for the next file.
        const int32_t start = session->RecordStart(), end = session->RecordEnd();
        const QByteArray file = session->RecordFile(), dir = session->RecordDir();
        // A next file that cannot be started ends the recording: the closed file is then reported as
        // stopped, so that the window does not go on showing a recording.
        const bool next = session->StartRecord(-1, QByteArray::fromStdString(settings.recordDir));
        if (!next)
            CDataCenter::GetInstance()->SetChannelRecording(item.first, 0);
        NotifyRecordFile(session->DeviceId(), session->Channel(), next ? ReasonSplit : ReasonStopped, start, end, file,
                         dir);
    }
}

// The caller must hold m_handlerMutex, as DiskSpaceLoop does; each session's recording is ended
// with the given reason.
void CRealPlayMdl::StopAllRecords(int reason)
{
    std::lock_guard<std::mutex> lock(m_sessionsMutex);
    for (auto &item : m_sessions)
        EndRecording(item.second, reason);
}
