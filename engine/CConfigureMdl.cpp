#include "engine/CConfigureMdl.h"

CConfigureMdl::CConfigureMdl(CLogicMdl *router)
    : CProcessBase(router, false)
{
}

CConfigureMdl::~CConfigureMdl() = default;
