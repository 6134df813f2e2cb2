#include "engine/CPlayBackMdl.h"

CPlayBackMdl::CPlayBackMdl(CLogicMdl *router)
    : CProcessBase(router, false)
{
}

CPlayBackMdl::~CPlayBackMdl() = default;
