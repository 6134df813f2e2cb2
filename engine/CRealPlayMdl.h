#pragma once

#include <QByteArray>
#include <map>
#include <mutex>
#include <string>

#include "engine/CProcessBase.h"

class CRealPlaySession;

// Worker module MODULE_REALPLAY: live video. One session per device channel, however many windows
// show it; results and events go to the GUI as notifications.
class CRealPlayMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_REALPLAY };
    // Channels a device may have; indexes from messages beyond it are refused.
    enum { MaxDeviceChannel = 1024 };

    explicit CRealPlayMdl(CLogicMdl *router);
    ~CRealPlayMdl() override;

    // Open-result codes of notification 3 beyond the mapped adapter errors.
    enum { ResultNotLoggedIn = -3, ResultNoDevice = -7, ResultAlreadyShown = -14 };

    CRealPlaySession *FindSession(const std::string &key);
    int SessionCount();

protected:
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
    int OnNotify(const Inner_Msg_Envelope_t *envelope) override;

private:
    void AddSession(const std::string &key, CRealPlaySession *session);
    void RemoveSession(const std::string &key);
    void DeleteAllSessions();

    int ReplyOk(const Inner_Msg_Envelope_t *request);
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

    std::map<std::string, CRealPlaySession *> m_sessions;
    std::mutex m_sessionsMutex;
};
