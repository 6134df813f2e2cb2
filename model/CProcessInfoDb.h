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
#include <mutex>

class CAppContext;

// The alarm and operation logs in "ProcessInfo.db": one alarm table ("alarm" + user name) and one
// operation table ("operater" + user name) per user; every statement but the two queries addresses
// the current user's tables. A purge thread deletes rows older than the retention settings once a day.
//
// Statements come from the GUI thread, the message pump and the purge thread, each on its own
// connection to the file (CThreadSqlConnection). Every value is bound and table names are quoted, so
// texts and user names may hold apostrophes, blanks or any other character.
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
    // thread either way. Opening again makes every thread reconnect on its next statement.
    bool Open();
    void CreateTables();
    bool InsertAlarmLog(AlarmEventRecord record);
    bool InsertOperateLog(OperateLogRow row);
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
};
