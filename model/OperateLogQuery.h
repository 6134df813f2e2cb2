#pragma once

#include "model/OperateLogRow.h"

#include <QString>
#include <cstdint>

// An operation-log search, passed by value to CProcessInfoDb::QueryOperateLogs.
struct OperateLogQuery
{
    QString userName;              // empty: the user logged in
    int64_t startTime = 0;         // seconds since 1970, inclusive
    int64_t endTime = 0;           // seconds since 1970, exclusive
    OperateLogRow *rows = nullptr; // null: no query
    int limit = 0;
};
