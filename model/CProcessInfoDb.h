#pragma once

#include "core/CMyThread.h"
#include "model/AlarmLogQuery.h"
#include "model/AlarmLogRow.h"
#include "model/CThreadSqlConnection.h"
#include "model/OperateLogQuery.h"
#include "model/OperateLogRow.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class CAppContext;

// The alarm and operation logs in "ProcessInfo.db": one alarm table ("alarm" + user name) and one
// operation table ("operater" + user name) per user; every statement but the two queries addresses
// the current user's tables. A purge thread deletes rows older than the retention settings once a day.
//
// Statements come from the GUI thread, the message pump and the purge thread, each on its own
// connection to the file (CThreadSqlConnection). Every value is bound and table names are quoted, so
// texts and user names may hold apostrophes, blanks or any other character.
//
// A log row that cannot be written (a read-only or full data folder, a file that does not open) is
// held in memory, up to a bound, and written with the next row or by the purge thread, which tries
// again every tenth pass; rows beyond the bound are counted as lost. A listener hears when rows
// start being held, when they start being lost, and when the held ones were written.
class CProcessInfoDb
{
public:
    CProcessInfoDb();
    ~CProcessInfoDb();
    CProcessInfoDb(const CProcessInfoDb &) = delete;
    CProcessInfoDb &operator=(const CProcessInfoDb &) = delete;

    // The folder of the file: "../Organization" beside the program unless set (the data center sets
    // its own). Without a folder the logs live in a temporary file that every thread shares, and
    // nothing persists.
    void SetDataDir(const QString &dir);
    QString DatabasePath() const;
    // The user whose tables the statements address (the data center's current user).
    void SetCurrentUser(const QString &name);
    QString CurrentUser() const;

    // Opens the file for the calling thread (false when it cannot be opened) and starts the purge
    // thread either way. Opening again makes every thread reconnect on its next statement, and
    // rows held since are written with the next one.
    bool Open();
    void CreateTables();
    // False when the row was not written now: it is held (or, past the bound, lost).
    bool InsertAlarmLog(AlarmEventRecord record);
    bool InsertOperateLog(OperateLogRow row);

    // A row of either log: an alarm's record, or an operation's time (in the record) and text.
    struct LogRow
    {
        bool alarm = true;
        AlarmEventRecord record;
        QString text;
    };
    // The row InsertOperateLog writes (its text cut to the row's field); false without a time record.
    static bool OperationRow(const OperateLogRow &row, LogRow *out);
    // Writes the rows in their order in one transaction, as the single inserts would one by one:
    // those the file refuses are left out, and when the rest cannot all be written (nor the
    // transaction committed) every one is held. Returns the rows written now.
    int InsertLogs(std::vector<LogRow> rows);

    // What the operator is to hear of the log's writes. `rows`: the rows held (LOG_NOT_WRITTEN,
    // LOG_ROWS_LOST) or the held rows written (LOG_WRITTEN_AGAIN); `lost`: the rows lost since the
    // log was last written.
    enum Trouble { LOG_NOT_WRITTEN = 1, LOG_ROWS_LOST = 2, LOG_WRITTEN_AGAIN = 3 };
    using TroubleListener = std::function<void(int trouble, int rows, int lost)>;
    // Each notice comes once while the trouble lasts; those that came before a listener was set
    // (an open that failed at the start) go to the next one. Called under the log's lock on the
    // thread that met the change: the listener only hands the notice on.
    void SetTroubleListener(TroubleListener listener);
    // Rows held at most before further ones are lost (10000; tests lower it).
    static void SetHeldLimit(int rows);
    int HeldCount() const;
    // Tries to write the held rows so far (for tests).
    int HeldWriteTries() const { return m_heldTries.load(); }
    // Rows written into `rows` (at most query.limit), -1 for a null array, a negative device id or a
    // failed statement.
    int QueryAlarmLogs(const AlarmLogQuery &query, AlarmLogRow *rows);
    int QueryOperateLogs(const OperateLogQuery &query);
    bool DeleteAlarmLogsOfDevice(int deviceId);
    void DropUserTables(const QString &userName);
    bool DeleteAlarmLog(AlarmEventRecord record);
    bool DeleteOperateLog(int64_t time);

    // Deletes the current user's rows stamped at or before `now` less the retention in days, operation
    // log first; a retention below 0 (no such setting) keeps that log whole.
    void PurgeExpired(int alarmDays, int systemDays, int64_t now);
    // Stops and joins the purge thread; the application object's end does it too, for every database.
    void StopPurge();
    void Close();

    // The purge thread's sleep between passes (1000 ms; tests shorten it). It tests the retention
    // every 10th pass and purges at most once per 86400 s, the first time at its first test.
    static void SetPurgeTickMs(int ms);
    static int PurgeTickMs();
    // Purges the loop has run (for tests).
    int PurgeCount() const { return m_purgeCount.load(); }
    bool IsPurgeRunning() const { return m_purgeThread.isRunning(); }

    static QString TimeText(int64_t time);
    static int64_t ParseTimeText(const QString &text);

private:
    // A row as it waits to be written, with the user whose table takes it.
    struct HeldRow : LogRow
    {
        QString user;
    };
    struct Notice
    {
        int trouble;
        int rows;
        int lost;
    };

    enum { ROW_WRITTEN, ROW_REFUSED, ROW_NOT_WRITTEN };
    // The rows written now, after the held ones.
    int write(std::deque<HeldRow> rows);
    // ROW_REFUSED: the file refuses what the row holds, and always will.
    int insertRow(const HeldRow &row);
    // In one transaction; false (and none written) when a row could not be written or the commit
    // failed. `written`: the rows not refused.
    bool insertAll(const std::deque<HeldRow> &rows, bool makeTables, int *written);
    void createTables(const QString &user);
    // Under m_heldMutex: the held rows, oldest first, unless the last try was too recent; true
    // when none is left.
    bool writeHeld();
    void hold(HeldRow row);
    void startTrouble();
    void endTrouble();
    void notify(int trouble, int rows);

    static void PurgeLoop(intptr_t self);
    static void StopAllPurges();
    void StartPurge();
    void stopPurgeThread();
    QString table(const char *prefix, const QString &userName = QString()) const;

    mutable std::mutex m_mutex; // guards the path and the user name
    QString m_strDataDir;
    QString m_strUser;
    CThreadSqlConnection m_db{QStringLiteral("ProcessInfo")};

    CMyThread m_purgeThread;
    std::mutex m_purgeMutex;
    std::condition_variable m_purgeWake;
    bool m_bPurgeStop = false;         // under m_purgeMutex
    CAppContext *m_pContext = nullptr; // retention settings, taken at Open on the caller's thread
    int64_t m_lastPurge = 0;           // purge thread only
    std::atomic<int> m_purgeCount{0};

    // Lock order: m_purgeMutex, m_heldMutex, m_mutex.
    mutable std::mutex m_heldMutex;
    std::deque<HeldRow> m_held;
    bool m_bTrouble = false;  // rows are not being written
    bool m_bLostTold = false; // LOG_ROWS_LOST came in this trouble
    int m_written = 0;        // held rows written in this trouble
    int m_lost = 0;           // rows lost in this trouble
    int64_t m_nextTryMs = 0;  // of the monotonic clock; 0: at once
    std::atomic<int> m_heldTries{0};
    TroubleListener m_listener;
    std::vector<Notice> m_untold; // notices that came before a listener
};
