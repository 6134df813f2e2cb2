#pragma once

#include "engine/CProcessBase.h"

// Worker module MODULE_LOGIN_DEVICE: device login, alarms and cloud accounts.
class CLoginDeviceMdl : public CProcessBase
{
public:
    enum { ModuleId = MODULE_LOGIN_DEVICE };
    explicit CLoginDeviceMdl(CLogicMdl *router);
    ~CLoginDeviceMdl() override;
};
