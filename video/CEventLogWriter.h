#pragma once

#include "app/AlarmEventRecord.h"
#include "model/CProcessInfoDb.h"
#include "msg/InnerMsg.h"

#include <QObject>
#include <QString>
#include <vector>

// Writes the rows of the alarm and operation logs and tells the GUI of each by its record in the
// context's event pool, from the thread that decided the row: the alarm linkage thread writes an
// alarm's row here at once instead of handing a log message back through the GUI inbox; the pump
// writes the log messages other threads send; the GUI thread writes what is left at the close.
// The GUI hears of a row through a queued signal.
class CEventLogWriter : public QObject
{
    Q_OBJECT
public:
    explicit CEventLogWriter(QObject *parent = nullptr);

    // An alarm's row; returns the pooled record's id.
    long WriteAlarm(const AlarmEventRecord &record);
    // A log message (MSG_NTF_LOG_RECORD) as an operation: its row when its type is the operation
    // log's (other events have none), and the signal in any case.
    long WriteOperation(const Inner_Msg_t &msg);
    // A log message by its type: an operation's or an alarm's.
    long Write(const Inner_Msg_t &msg);
    // Log messages in the order they came, as Write each: their rows in one transaction, then their
    // signals in order. The pump hands what waits in the inbox at once.
    void WriteAll(const std::vector<Inner_Msg_t> &msgs);
    // The rows of log messages only, in one transaction, with no pooled record and no signal: for
    // the close, when no page is left to tell.
    static void StoreAll(const std::vector<Inner_Msg_t> &msgs);

    // The record a log message carries, without a pool id.
    static AlarmEventRecord RecordOf(const Inner_Msg_t &msg, bool alarm);
    static bool IsOperation(const Inner_Msg_t &msg);

signals:
    void sig_AlarmLogged(long recordId);
    void sig_OperationLogged(long recordId, QString text);

private:
    // A pooled record to tell the GUI of once its row is written.
    struct Told
    {
        long id;
        bool alarm;
        QString text;
    };
    static Told Take(const AlarmEventRecord &record, const QString &text, std::vector<CProcessInfoDb::LogRow> *rows);
    void Tell(const Told &told);
    static AlarmEventRecord *Pooled(const AlarmEventRecord &record);
    // Adds the row of an alarm or an operation; other events have none.
    static void AddRow(const AlarmEventRecord &record, const QString &text, std::vector<CProcessInfoDb::LogRow> *rows);
    static void WriteRows(std::vector<CProcessInfoDb::LogRow> rows);
};
