#pragma once

#include <QPoint>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "core/CSeqCounter.h"
#include "msg/InnerMsg.h"

class CLogicBus;
class CLiveViewHost;
class CPlayWndInfo;

// The live-view controller: every page, dialog and the tour runner ask for live video through it.
// Each operation turns into a logic message posted through the main window's entry (the host);
// replies and notifications come back through OnLogicReply and OnLogicNotify, which the main
// window's dispatcher hands from its pump thread to the GUI thread.
//
// Windows: kind 1 live, 2 alarm pop-up video, 3 live window driven by a tour, 4 configuration
// preview, 5 e-map pop-up. A live window's id is page * 1000 + index; the others are named by their
// index. An operation on a window id outside its kind's windows does nothing.
//
// Threads: operations run on the caller's thread (GUI, tour), the handlers on the GUI thread, an open
// released by a login reply on the pump thread. Only the parked-open map has a lock of its own.
class CRealPlayHandle
{
public:
    enum WindowKind { KIND_LIVE = 1, KIND_ALARM = 2, KIND_TOUR = 3, KIND_PREVIEW = 4, KIND_EMAP = 5 };
    enum WindowType { TYPE_LIVE = 0, TYPE_ALARM = 1, TYPE_PLAYBACK = 2, TYPE_PREVIEW = 4, TYPE_EMAP = 5 };
    // Results of ToggleRecord.
    enum { RECORD_NO_FOLDER = -1, RECORD_DISK_FULL = -2 };
    enum { MANUAL_CAPTURE = 14 };

    static CRealPlayHandle *GetInstance();
    // Drops the parked opens; called once at shut-down, after the pump has stopped.
    static void ReleaseInstance();

    // The main window's entry and forwarders; without a host nothing is posted.
    void SetHost(CLiveViewHost *host);
    // Where requests are posted; without one they go through the host.
    void SetBus(CLogicBus *bus) { m_bus = bus; }

    // Device login and logout.
    void LoginDevice(int devId);
    void LogoutDevice(int devId);
    void CloseDeviceAndLogout(int devId, int loginHandle, int devFac);
    void AddAutoLogin(int devId);
    void RemoveAutoLogin(int devId);
    void ReloginDevice(int devId);
    void RefreshDeviceState(bool flag);
    void NotifyDeviceOffline(int devId);

    // Video. stream: 1 main, 2 sub; the four ints after wndKind are not used; autoStream 1 lets the
    // stream follow the layout (SwitchStreamByLayout).
    void OpenChannel(int devId, int channel, int stream, int wndId, int wndKind, int, int, int, int, int autoStream);
    void CloseWindow(int wndId, int wndKind);
    void CloseChannelWindows(int devId, int channel);
    void SwitchStreamByLayout(int wndId);
    void ChangeShowWnd(int count);

    // Instant replay.
    void StartInstantReplay(int devId, int channel, int wndId);
    void CloseInstantReplay(int devId, int channel);
    void StopInstantReplay(int devId, int channel, bool pause);
    void SeekInstantReplay(int devId, int channel, int position);

    // Local recording and snapshots. ToggleRecord: 0, RECORD_NO_FOLDER or RECORD_DISK_FULL.
    int ToggleRecord(int wndId);
    void StartRecord(CPlayWndInfo *wnd);
    void StopRecord(CPlayWndInfo *wnd);
    // The live-video module names the file itself; `path` travels along for the record.
    bool CapturePicture(int wndId, const char *path, int pictureFormat);

    // Sound, volume and colour: false without a record (and for the colour calls, a window that
    // plays nothing); the answers to GetVolume and GetImageParam come back as notifications 14 and 18.
    bool OpenSound(CPlayWndInfo *wnd);
    bool CloseSound(CPlayWndInfo *wnd);
    bool SetVolume(CPlayWndInfo *wnd, int volume);
    bool GetVolume(CPlayWndInfo *wnd);
    bool SetImageParam(int brightness, int contrast, int saturation, int hue);
    bool GetImageParam(CPlayWndInfo *wnd);

    // Talk and the device's own screen (the channel after its last video channel).
    // audioType: the talk codec 0..4 of the device's talk-audio table, which the talk module reads.
    void StartTalk(int devId, int audioType);
    void StopTalk(int devId);
    void SendMouseClick(int wndId, int nMousType, int nDownUp, QPoint point, int width, int height);

    // PTZ of the active window of a live page (CRealPlayHandlePtz.cpp): picks request 259, 260 or 261
    // for the command, completes speed and numbers from the context, turns a start into a stop when
    // the channel's function runs. Nothing is posted without live video in that window.
    void PtzControl(int page, int command, int flag, int speed);
    // The main window's entry for the pages below it (the PTZ panel's preset and cruise requests).
    void PostLogicMsg(Inner_Msg_t *msg);

    // Opens waiting for a device login, by parking key.
    int ParkRequest(Inner_Msg_t msg);
    int TakeParked(int key, Inner_Msg_t *out);
    // Drops the opens of `wndKind` parked for the window: it was closed while its login ran (a
    // stopped tour's window that had not played yet). Closing or opening a window drops them itself.
    void DropParkedOpens(int wndId, int wndKind);

    // Pump thread. Replies 152 to 159, 202, 272, 352 and 353 with their requests; notifications
    // 1, 3, 4, 6, 7, 8, 12, 13, 16 and 35.
    int OnLogicReply(const Inner_Msg_t *request, const Inner_Msg_t *reply);
    int OnLogicNotify(const Inner_Msg_t *msg);

    // Window records and their ids; null for an id outside the kind's windows.
    static CPlayWndInfo *WindowRecord(int wndKind, int wndId);
    static int WindowIdOf(const CPlayWndInfo *wnd);
    static int WindowTypeOf(int wndKind);

private:
    CRealPlayHandle() = default;

    void Post(Inner_Msg_t &msg);
    // A message of LiveChannel fields: the channel, the value and the device.
    void Post(int msgId, int kind, int channel, int devId, int value = 0);
    // Request 152 for what the record shows, then the record goes idle.
    void PostCloseWindow(CPlayWndInfo *wnd);
    // Drops the opens parked for the record's window (of `onlyKind` windows; 0 any): the login
    // reply would otherwise open a stream in a window closed or given another channel meanwhile.
    void DropParkedOpens(const CPlayWndInfo *wnd, int onlyKind);
    // Resets every live and alarm record showing the device; true when there was one.
    bool ResetDeviceWindows(int devId);

    // Replies.
    void OnLoginReply(const Inner_Msg_t &request, const Inner_Msg_t &reply);
    // A talk that did not start, or that the talk module ended as its device went offline, is no
    // longer the talking one (the menus offer to start it, sound may play), and the operator is told.
    void OnTalkStartFailed(int devId);
    void OnTalkEnded(int devId);
    // Clears the talking device when it is `devId`; false when another talk (or none) is the GUI's.
    static bool ForgetTalk(int devId);
    void TellTalk(int devId, const char *key);
    // An alarm pop-up window's open that waited for the login: the record is filled as for a device
    // that was logged in, and the open goes out.
    void OpenParkedAlarm(Inner_Msg_t open);
    void OnCloseWindowReply(const Inner_Msg_t &request);
    void OnCloseDeviceReply(const Inner_Msg_t &request, const Inner_Msg_t &reply);
    void OnSwapReply(const Inner_Msg_t &request);
    void OnRecordReply(const Inner_Msg_t &request);
    void OnSwitchStreamReply(const Inner_Msg_t &request, const Inner_Msg_t &reply);

    // Notifications (CRealPlayHandleNotify.cpp).
    int OnDeviceDisconnect(const Inner_Msg_t &msg);
    int OnOpenResult(const Inner_Msg_t &msg);
    // An open the channel gate refused: the window closes and says why, until another open for it.
    void OnOpenRefused(CPlayWndInfo *wnd, int wndId, int wndKind, int devId, int channel);
    void MarkRefused(int type, int wndId, bool refused);
    bool IsRefused(int type, int wndId);
    int OnAlarmLink(const Inner_Msg_t &msg);
    int OnStreamClosed(const Inner_Msg_t &msg);
    int OnStreamFlow(const Inner_Msg_t &msg, bool stalled);
    int OnRecordFileClosed(const Inner_Msg_t &msg);
    int OnDiskLow(const Inner_Msg_t &msg);
    int OnSnapshotSaved(const Inner_Msg_t &msg);
    // The live windows of the device's channel (every channel: AllChannels) wait for the device's
    // return; the reconnect timer opens them again.
    enum { AllChannels = -1 };
    void AwaitDevice(int devId, int channel);
    // The device tree shows the channel without video.
    void ShowChannelIdle(int devId, int channel);
    // Resets every live and alarm record showing the channel and shows the text in them.
    void ResetChannelWindows(int devId, int channel, const QString &text);
    // Enters a closed recording or a snapshot in the storage index.
    static void IndexFile(int devId, int channel, int recordType, bool picture, int32_t start, int32_t end,
                          const QByteArray &path, qint64 size);

    std::atomic<CLiveViewHost *> m_host{nullptr};
    std::atomic<CLogicBus *> m_bus{nullptr};
    std::map<int32_t, Inner_Msg_t> m_parkedMap;
    std::mutex m_parkedMutex; // held only to store or take one message
    // Windows (type, id) that say their channel was refused; the GUI and the tour thread mark them.
    std::set<std::pair<int, int>> m_refusedWindows;
    std::mutex m_refusedMutex;
    CSeqCounter m_parkCounter;
};
