/*
 * Turns alarm and operation events into rows of the process-info database and tells the GUI about
 * each through signals. Every event passes through Take, which gets a pooled record from the app
 * context, fills it with the event while keeping the pooled id, and adds the event's row. The rows
 * go into the database in one InsertLogs call, and only then are the signals emitted, so a
 * listener already finds the row stored. StoreAll writes rows without pooled records and without
 * signals.
 */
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
    // The text ends at the first NUL or at the end of the slot, so an unterminated slot is still
    // read within its bounds.
    return QString::fromUtf8(msg.text[0], static_cast<int>(strnlen(msg.text[0], sizeof msg.text[0])));
}
} // namespace

CEventLogWriter::CEventLogWriter(QObject *parent) : QObject(parent)
{
}

AlarmEventRecord CEventLogWriter::RecordOf(const Inner_Msg_t &msg, bool alarm)
{
    AlarmEventRecord record;
    // Narrowed on the way in: channel and event type keep 8 bits, so a type of 300 becomes 44.
    record.deviceId = static_cast<int32_t>(LogRecordNotify::device(msg));
    record.channel = static_cast<uint8_t>(LogRecordNotify::channel(msg));
    record.eventType = static_cast<uint8_t>(LogRecordNotify::logType(msg));
    record.isAlarm = alarm;
    record.time = static_cast<int64_t>(LogRecordNotify::time(msg));
    return record;
}

bool CEventLogWriter::IsOperation(const Inner_Msg_t &msg)
{
    // Only the log type decides between an operation and an alarm.
    return int(LogRecordNotify::logType(msg)) == LogRecordNotify::OperationLogType;
}

AlarmEventRecord *CEventLogWriter::Pooled(const AlarmEventRecord &record)
{
    // A pooled record may come back with an earlier event's contents: every field is set.
    AlarmEventRecord *pooled = CAppContext::GetInstance()->NewEventRecord();
    // The pooled id is saved and put back because the copy overwrites it; the id is what the
    // signals carry.
    const int32_t id = pooled->id;
    *pooled = record;
    pooled->id = id;
    return pooled;
}

// An alarm's row in the alarm log, or an operation's in the operation log; other events have none.
void CEventLogWriter::AddRow(const AlarmEventRecord &record, const QString &text,
                             std::vector<CProcessInfoDb::LogRow> *rows)
{
    CProcessInfoDb::LogRow row;
    if (record.isAlarm) {
        row.record = record;
        rows->push_back(row);
        return;
    }
    // A non-alarm event other than an operation gets no row, but Take still returns it for a
    // signal.
    if (record.eventType != LogRecordNotify::OperationLogType)
        return;
    // A local copy, which operation.record points at only while OperationRow builds the row.
    AlarmEventRecord stamp = record;
    OperateLogRow operation;
    operation.record = &stamp;
    // A longer text is cut at a character boundary to fit the row.
    CopyBounded(operation.description, sizeof operation.description, text);
    // A row is added only when OperationRow succeeds.
    if (CProcessInfoDb::OperationRow(operation, &row))
        rows->push_back(row);
}

void CEventLogWriter::WriteRows(std::vector<CProcessInfoDb::LogRow> rows)
{
    // An empty batch never reaches the database.
    if (!rows.empty())
        CDataCenter::GetInstance()->GetProcessInfoDb()->InsertLogs(std::move(rows));
}

CEventLogWriter::Told CEventLogWriter::Take(const AlarmEventRecord &record, const QString &text,
                                            std::vector<CProcessInfoDb::LogRow> *rows)
{
    AlarmEventRecord *pooled = Pooled(record);
    AddRow(*pooled, text, rows);
    // Once told, the record is the GUI's: it may be freed and handed out again at once.
    return Told{pooled->id, record.isAlarm, text};
}

void CEventLogWriter::Tell(const Told &told)
{
    if (told.alarm)
        emit sig_AlarmLogged(told.id);
    else
        emit sig_OperationLogged(told.id, told.text);
}

long CEventLogWriter::WriteAlarm(const AlarmEventRecord &record)
{
    // isAlarm is forced on, whatever the caller passed.
    AlarmEventRecord alarm = record;
    alarm.isAlarm = true;
    std::vector<CProcessInfoDb::LogRow> rows;
    const Told told = Take(alarm, QString(), &rows);
    WriteRows(std::move(rows));
    Tell(told);
    return told.id;
}

long CEventLogWriter::WriteOperation(const Inner_Msg_t &msg)
{
    std::vector<CProcessInfoDb::LogRow> rows;
    const Told told = Take(RecordOf(msg, false), TextOf(msg), &rows);
    WriteRows(std::move(rows));
    Tell(told);
    return told.id;
}

long CEventLogWriter::Write(const Inner_Msg_t &msg)
{
    return IsOperation(msg) ? WriteOperation(msg) : WriteAlarm(RecordOf(msg, true));
}

void CEventLogWriter::WriteAll(const std::vector<Inner_Msg_t> &msgs)
{
    std::vector<CProcessInfoDb::LogRow> rows;
    rows.reserve(msgs.size());
    std::vector<Told> told;
    told.reserve(msgs.size());
    for (const Inner_Msg_t &msg : msgs) {
        const bool operation = IsOperation(msg);
        // An alarm carries no text; only operations take the message's text.
        told.push_back(Take(RecordOf(msg, !operation), operation ? TextOf(msg) : QString(), &rows));
    }
    WriteRows(std::move(rows));
    // All signals follow the single insert of the whole batch.
    for (const Told &one : told)
        Tell(one);
}

void CEventLogWriter::StoreAll(const std::vector<Inner_Msg_t> &msgs)
{
    std::vector<CProcessInfoDb::LogRow> rows;
    rows.reserve(msgs.size());
    for (const Inner_Msg_t &msg : msgs)
        AddRow(RecordOf(msg, !IsOperation(msg)), TextOf(msg), &rows);
    WriteRows(std::move(rows));
}
