#pragma once
// The plug-in records that travel in queued Qt signals (network-setting requests and their answers).
// Kept apart from QuvoSdk.h so that adapters without Qt can include that one.

#include <QMetaType>

#include "SDK/common/QuvoSdk.h"

Q_DECLARE_METATYPE(LOGININFO)
Q_DECLARE_METATYPE(VG_NET_CONFIGURE)
Q_DECLARE_METATYPE(VG_CONFIG_NET_COMMON)
