#include "engine/CRealPlayMdl.h"

CRealPlayMdl::CRealPlayMdl(CLogicMdl *router)
    : CProcessBase(router, false)
{
}

CRealPlayMdl::~CRealPlayMdl() = default;
