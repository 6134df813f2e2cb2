#include "engine/CConfigureMdl.h"

CConfigureMdl::CConfigureMdl(CLogicMdl *router)
    : CProcessBase(router, false)
{
}

CConfigureMdl::~CConfigureMdl() = default;

int CConfigureMdl::OnRequest(const Inner_Msg_Envelope_t *)
{
    return -1;
}
