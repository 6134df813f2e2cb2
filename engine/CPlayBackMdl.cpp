#include "engine/CPlayBackMdl.h"

CPlayBackMdl::CPlayBackMdl(CLogicMdl *router)
    : CProcessBase(router, false)
{
}

CPlayBackMdl::~CPlayBackMdl() = default;

int CPlayBackMdl::OnRequest(const Inner_Msg_Envelope_t *)
{
    return -1;
}
