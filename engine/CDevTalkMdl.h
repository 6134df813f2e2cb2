#pragma once

#include "engine/CProcessBase.h"

// Worker module MODULE_TALK: two-way talk.
class CDevTalkMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_TALK };
    explicit CDevTalkMdl(CLogicMdl *router);
    ~CDevTalkMdl() override;

protected:
    // No request is served yet: each is answered -1, so that no sender waits for ever.
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
};
