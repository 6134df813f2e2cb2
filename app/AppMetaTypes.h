#pragma once

#include "SDK/common/QuvoSdk.h"
#include "model/Series_Play_Info_t.h"
#include "msg/InnerMsg.h"

#include <QMetaType>

Q_DECLARE_METATYPE(LOGININFO)
Q_DECLARE_METATYPE(VG_NET_CONFIGURE)
Q_DECLARE_METATYPE(VG_CONFIG_NET_COMMON)
Q_DECLARE_METATYPE(VG_Record_Result_Info)
Q_DECLARE_METATYPE(Series_Play_Info_t)

// Registers the records that travel through queued signals, each under its name and its name
// followed by "&" (signals of the pages carry some of them by reference).
void RegisterAppMetaTypes();
