#pragma once

#include "engine/CProcessBase.h"

// Worker module MODULE_PLAYBACK: playback and download.
class CPlayBackMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_PLAYBACK };
    explicit CPlayBackMdl(CLogicMdl *router);
    ~CPlayBackMdl() override;
};
