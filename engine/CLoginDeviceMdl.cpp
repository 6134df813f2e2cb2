#include "engine/CLoginDeviceMdl.h"

CLoginDeviceMdl::CLoginDeviceMdl(CLogicMdl *router)
    : CProcessBase(router, false)
{
}

CLoginDeviceMdl::~CLoginDeviceMdl() = default;
