#pragma once

#include "engine/CProcessBase.h"

// Worker module MODULE_CONFIGURE: PTZ, configuration and local-network search.
class CConfigureMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_CONFIGURE };
    explicit CConfigureMdl(CLogicMdl *router);
    ~CConfigureMdl() override;

protected:
    // No request is served yet: each is answered -1, so that no sender waits for ever.
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
};
