#pragma once

#include "engine/CProcessBase.h"

class CDevTalkSession;

// Worker module MODULE_TALK: two-way talk, with one device at a time.
class CDevTalkMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_TALK };
    // Results beyond 0 and -1.
    enum { ResultBusy = -2, ResultStartFailed = -3 };

    explicit CDevTalkMdl(CProcessBase *router);
    ~CDevTalkMdl() override;

    // The device of the running talk, 0 none (the module's thread; tests).
    int TalkingDevice() const;

protected:
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
    int OnNotify(const Inner_Msg_Envelope_t *envelope) override;
    int OnReply(const Inner_Msg_Envelope_t *reply, const Inner_Msg_Envelope_t *request) override;

private:
    int StartTalk(const Inner_Msg_Envelope_t *envelope);
    int StopTalk(const Inner_Msg_Envelope_t *envelope);
    void OnDeviceOffline(int deviceId);
    void EndSession();

    CDevTalkSession *m_session = nullptr;
    std::atomic<int> m_talkingDevice{0};
};
