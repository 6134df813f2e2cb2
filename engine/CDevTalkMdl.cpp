#include "engine/CDevTalkMdl.h"

CDevTalkMdl::CDevTalkMdl(CLogicMdl *router)
    : CProcessBase(router, false)
{
}

CDevTalkMdl::~CDevTalkMdl() = default;

int CDevTalkMdl::OnRequest(const Inner_Msg_Envelope_t *)
{
    return -1;
}
