#pragma once

#include "engine/CProcessBase.h"

// Worker module MODULE_CONFIGURE: PTZ, configuration and local-network search.
class CConfigureMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_CONFIGURE };
    explicit CConfigureMdl(CLogicMdl *router);
    ~CConfigureMdl() override;
};
