#pragma once

#include "model/AlarmLogRow.h"

// One operation-log row: the time lives in the record it points to, the text in the row.
struct OperateLogRow
{
    AlarmLogRow *record = nullptr;
    char description[256] = {}; // NUL-terminated UTF-8
};
