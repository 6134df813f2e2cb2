#include "video/CEventLogWriter.h"

#include "app/CAppContext.h"
#include "core/ToolFunctions.h"
#include "model/CDataCenter.h"
#include "model/CProcessInfoDb.h"
#include "model/OperateLogRow.h"
#include "msg/AlarmMsgFields.h"

#include <cstring>

namespace {
QString TextOf(const Inner_Msg_t &msg)
{
    return QString::fromUtf8(msg.text[0], static_cast<int>(strnlen(msg.text[0], sizeof msg.text[0])));
}
} // namespace

CEventLogWriter::CEventLogWriter(QObject *parent) : QObject(parent)
{
}

AlarmEventRecord CEventLogWriter::RecordOf(const Inner_Msg_t &msg, bool alarm)
{
    AlarmEventRecord record;
    record.deviceId = static_cast<int32_t>(LogRecordNotify::device(msg));
    record.channel = static_cast<uint8_t>(LogRecordNotify::channel(msg));
    record.eventType = static_cast<uint8_t>(LogRecordNotify::logType(msg));
    record.isAlarm = alarm;
    record.time = static_cast<int64_t>(LogRecordNotify::time(msg));
    return record;
}

bool CEventLogWriter::IsOperation(const Inner_Msg_t &msg)
{
    return int(LogRecordNotify::logType(msg)) == LogRecordNotify::OperationLogType;
}

AlarmEventRecord *CEventLogWriter::Pooled(const AlarmEventRecord &record)
{
    // A pooled record may come back with an earlier event's contents: every field is set.
    AlarmEventRecord *pooled = CAppContext::GetInstance()->NewEventRecord();
    const int32_t id = pooled->id;
    *pooled = record;
    pooled->id = id;
    return pooled;
}

// An alarm's row in the alarm log, or an operation's in the operation log; other events have none.
void CEventLogWriter::WriteRow(const AlarmEventRecord &record, const QString &text)
{
    CProcessInfoDb *db = CDataCenter::GetInstance()->GetProcessInfoDb();
    if (record.isAlarm) {
        db->InsertAlarmLog(record);
        return;
    }
    if (record.eventType != LogRecordNotify::OperationLogType)
        return;
    AlarmEventRecord stamp = record;
    OperateLogRow row;
    row.record = &stamp;
    // A longer text is cut at a character boundary to fit the row.
    CopyBounded(row.description, sizeof row.description, text);
    db->InsertOperateLog(row);
}

long CEventLogWriter::WriteAlarm(const AlarmEventRecord &record)
{
    AlarmEventRecord *pooled = Pooled(record);
    pooled->isAlarm = true;
    WriteRow(*pooled, QString());
    // Once told, the record is the GUI's: it may be freed and handed out again at once.
    const long id = pooled->id;
    emit sig_AlarmLogged(id);
    return id;
}

long CEventLogWriter::WriteOperation(const Inner_Msg_t &msg)
{
    AlarmEventRecord *pooled = Pooled(RecordOf(msg, false));
    const QString text = TextOf(msg);
    WriteRow(*pooled, text);
    const long id = pooled->id;
    emit sig_OperationLogged(id, text);
    return id;
}

long CEventLogWriter::Write(const Inner_Msg_t &msg)
{
    return IsOperation(msg) ? WriteOperation(msg) : WriteAlarm(RecordOf(msg, true));
}

void CEventLogWriter::Store(const Inner_Msg_t &msg)
{
    WriteRow(RecordOf(msg, !IsOperation(msg)), TextOf(msg));
}
