#pragma once

#include "engine/CProcessBase.h"

// Worker module MODULE_PLAYBACK: playback and download.
class CPlayBackMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_PLAYBACK };
    explicit CPlayBackMdl(CLogicMdl *router);
    ~CPlayBackMdl() override;

protected:
    // No request is served yet: each is answered -1, so that no sender waits for ever.
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
};
