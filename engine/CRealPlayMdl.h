#pragma once

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "core/CMyThread.h"
#include "engine/CProcessBase.h"
#include "engine/CTickThread.h"
#include "engine/LocalStorageSettings.h"

class CRealPlaySession;

// Worker module MODULE_REALPLAY: live video. One session per device channel, however many windows
// show it; results and events go to the GUI as notifications. Local recordings of the streams are
// watched by a disk-space thread, which cuts them at the pack interval and stops them when the drive
// is full.
//
// Lock order: m_handlerMutex, then m_sessionsMutex, then m_diskMutex. The module's thread holds
// m_handlerMutex while it serves a message and the disk-space thread while it cuts or stops
// recordings, so a session's recording is never changed by both at once.
class CRealPlayMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_REALPLAY };
    // Channels a device may have; indexes from messages beyond it are refused.
    enum { MaxDeviceChannel = 1024 };

    explicit CRealPlayMdl(CProcessBase *router);
    ~CRealPlayMdl() override;

    // Open-result codes of notification 3 beyond the mapped adapter errors.
    enum { ResultNotLoggedIn = -3, ResultNoDevice = -7, ResultAlreadyShown = -14 };

    CRealPlaySession *FindSession(const std::string &key);
    int SessionCount();

    // Notification 12 reasons.
    enum { ReasonStopped = 0, ReasonSplit = 1, ReasonDiskFull = 2, ReasonOffline = 3 };
    // The disk-space thread's pause between two checks (5000 ms; tests shorten it).
    static void SetDiskCheckIntervalMs(int ms);
    bool DiskWatchRunning();
    // Checks the disk-space thread has made so far (tests wait for passes with it).
    int DiskCheckCount() const { return m_diskChecks.load(); }

    // Instant replay, from adapter and position threads: handed to the module's thread or sent on.
    void OnReplayQueryAnswer(const Inner_Msg_Envelope_t &request, int count);
    void OnReplayEnded(int deviceId, int channel, int handle);
    void OnReplayPosition(int deviceId, int channel, int permille, int32_t time);
    // An adapter's stream event (message callback type 10).
    void QueueStreamEvent(int handle, int event);
    // The stall watchdog's pause between two checks (5000 ms); tests shorten it.
    static void SetWatchdogIntervalMs(int ms);

protected:
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
    int OnNotify(const Inner_Msg_Envelope_t *envelope) override;

private:
    void AddSession(const std::string &key, CRealPlaySession *session);
    void RemoveSession(const std::string &key);
    void DeleteAllSessions();

    // The session of the message's device and channel; null for a channel out of range.
    CRealPlaySession *SessionOf(const Inner_Msg_t &msg, std::string *key);

    int CloseWindow(const Inner_Msg_Envelope_t *envelope);
    int CloseChannel(const Inner_Msg_Envelope_t *envelope);
    int CloseDevice(const Inner_Msg_Envelope_t *envelope);
    int SwapWindows(const Inner_Msg_Envelope_t *envelope);
    int SwitchStream(const Inner_Msg_Envelope_t *envelope);
    void OpenChannel(const Inner_Msg_t &msg);
    int OpenStream(const Inner_Msg_t &msg, const std::string &key, int kind);
    void WindowControl(const Inner_Msg_t &msg);
    // Ends the device's streams; the closed state is written for 154 and kept for 171.
    int CloseDeviceSessions(int deviceId, int reason, bool writeClosedState);

    void SendToGui(Inner_Msg_t &msg);
    void NotifyOpenResult(int result, int windowId, int windowKind, int deviceId, int channel);
    void NotifyRecordFile(int deviceId, int channel, int reason, int32_t start, int32_t end, const QByteArray &name,
                          const QByteArray &dir);
    // Stops the session's local recording, if any, and reports the closed file.
    void EndRecording(CRealPlaySession *session, int reason);

    // Local recording and snapshots (under m_handlerMutex).
    int StartRecord(const Inner_Msg_Envelope_t *envelope);
    int StopRecord(const Inner_Msg_Envelope_t *envelope);
    void CapturePicture(const Inner_Msg_t &msg);
    // The snapshot a successful open asked for (LiveOpen::snapshot).
    void SnapshotAfterOpen(const Inner_Msg_t &msg, const std::string &key);
    // Full path of a new snapshot of the device's channel and its time; empty when no name can be made.
    QByteArray MakeCaptureFileName(int deviceId, int channel, int captureType, int format, const QByteArray &dir,
                                   int32_t *captureTime);
    void NotifySnapshot(int result, int deviceId, int channel, int captureType, int32_t time, const QByteArray &path);
    // Instant replay and stream events (under m_handlerMutex).
    void StartInstantReplay(const Inner_Msg_Envelope_t &envelope);
    void StartFoundReplay(const Inner_Msg_t &msg);
    // restoreLive false: the live stream is about to end too, so it is not started again.
    void CloseReplayOf(CRealPlaySession *session, const std::string &key, bool restoreLive = true);
    void ReplayControl(const Inner_Msg_t &msg);
    void NotifyReplay(int msgId, int deviceId, int channel, int value, int32_t time = 0);
    void CloseOnStreamEvent(const Inner_Msg_t &msg);
    // Posts to the module's own queue, as a notification.
    void PostToSelf(Inner_Msg_t msg);
    static void WatchdogMain(intptr_t self);
    void WatchdogLoop();

    void StartDiskWatch(const LocalStorageSettings &settings);
    static void DiskSpaceLoop(intptr_t self);
    // -1 when the record folder's file system has 1 MiB or less free, or cannot be asked.
    static int CheckRecordDiskSpace(const std::string &dir);
    void PackRecords(const LocalStorageSettings &settings);
    void StopAllRecords(int reason);
    void NotifyDiskLow();

    std::map<std::string, CRealPlaySession *> m_sessions;
    std::mutex m_sessionsMutex;
    std::mutex m_handlerMutex;

    // Disk-space thread; runs from a successful 157 until the drive is full without recycling.
    CMyThread m_diskThread;
    std::mutex m_diskMutex; // guards the three below
    std::condition_variable m_diskWake;
    bool m_diskStop = false;
    bool m_diskActive = false;
    LocalStorageSettings m_diskSettings; // taken by the last 157
    std::atomic<int> m_diskChecks{0};

    // Stall watchdog; runs from construction to destruction.
    CTickThread m_watchdogThread;
};
