#pragma once

#include "engine/CProcessBase.h"

// Worker module MODULE_TALK: two-way talk.
class CDevTalkMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_TALK };
    explicit CDevTalkMdl(CLogicMdl *router);
    ~CDevTalkMdl() override;
};
