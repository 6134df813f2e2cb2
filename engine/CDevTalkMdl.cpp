#include "engine/CDevTalkMdl.h"

CDevTalkMdl::CDevTalkMdl(CLogicMdl *router)
    : CProcessBase(router, false)
{
}

CDevTalkMdl::~CDevTalkMdl() = default;
