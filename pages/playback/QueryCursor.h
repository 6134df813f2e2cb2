#pragma once

#include <QVector>

#include "SDK/common/QuvoSdk.h"

// The per-channel queries of the device panel's last search over several channels and the one
// that runs. The results dialog reads it (device ids, channels, request ids).
struct QueryCursor
{
    int nIndex = 0;
    QVector<RecordQueryInfo> list;
};
