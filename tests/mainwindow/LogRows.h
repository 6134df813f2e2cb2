#pragma once
// What the program's alarm and operation log hold, as the log page would find them.
#include "model/CDataCenter.h"
#include "model/CProcessInfoDb.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

// The current user's alarm-log rows of a device (at most 10), -1 when the query fails.
inline int AlarmLogRows(int device)
{
    AlarmLogQuery query;
    query.deviceId = device;
    query.channel = -1;
    query.alarmType = 13;
    query.startTime = 0;
    query.endTime = QDateTime::currentSecsSinceEpoch() + 60;
    query.limit = 10;
    AlarmLogRow rows[10];
    return CDataCenter::GetInstance()->GetProcessInfoDb()->QueryAlarmLogs(query, rows);
}

// The texts of the current user's operation-log rows (at most 100).
inline QStringList OperationLogTexts()
{
    std::vector<AlarmLogRow> times(100);
    std::vector<OperateLogRow> rows(100);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].record = &times[i];
    OperateLogQuery query;
    query.startTime = 0;
    query.endTime = QDateTime::currentSecsSinceEpoch() + 60;
    query.rows = rows.data();
    query.limit = int(rows.size());
    const int count = CDataCenter::GetInstance()->GetProcessInfoDb()->QueryOperateLogs(query);
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QString::fromUtf8(rows[size_t(i)].description);
    return texts;
}
