#pragma once

#include "engine/CProcessBase.h"

// Worker module MODULE_REALPLAY: live video.
class CRealPlayMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_REALPLAY };
    explicit CRealPlayMdl(CLogicMdl *router);
    ~CRealPlayMdl() override;
};
