/*
 * Writes alarm and operation logs into two tables per user in ProcessInfo.db, reads them back by
 * time span, and deletes old rows on a background thread. Each new row is stamped with the current
 * user and goes through write. It is committed in one transaction after any rows already held;
 * when the file cannot be written it joins the held rows in memory, in order and up to a limit.
 * Held rows are retried by later writes and by the purge thread, at most once per kPassesPerTest
 * ticks. Changes in that trouble state go to a listener, or are queued until one is set. The purge
 * thread also removes rows past the context's retention days. StopPurge, the destructor or the
 * application's post routine stops it.
 */
#include "model/CProcessInfoDb.h"

#include "app/CAppContext.h"
#include "core/ToolFunctions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <chrono>
#include <cstring>
#include <set>

namespace {
// Fixed-width text, so text order matches time order and the >=, < and <= comparisons on
// receiveTime work.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const int kAllAlarmTypes = 13;
// The purge loop wakes every tick. Held rows are retried at most once per this many ticks, and
// retention is checked once per this many passes; with a 1000 ms tick, every 10 s.
const int kPassesPerTest = 10;
const int64_t kPurgeGapSeconds = 86400;
const int64_t kSecondsPerDay = 86400;

// Shared by every instance, like the held limit below.
std::atomic<int> s_purgeTickMs{1000};
std::atomic<int> s_heldLimit{10000};

// SQLite's result codes of a statement refused for the row it writes.
const int kSqliteTooBig = 18;
const int kSqliteConstraint = 19;
const int kSqliteMismatch = 20;
const int kSqliteRange = 25;

int64_t MonotonicMs()
{
    // Steady clock, so retry times do not jump when the wall clock is set.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The databases whose purge thread runs. They are stopped as the application object goes: past it a
// purge would make a connection through Qt's SQL plugins and the application, both torn down by then.
// Lock order: s_runningMutex, then a database's m_purgeMutex.
std::mutex s_runningMutex;
std::set<CProcessInfoDb *> s_running;
bool s_stopAtExitAdded = false; // under s_runningMutex; each application object runs its routines once

bool run(QSqlQuery &query, const QString &sql, const QVariantList &values = QVariantList())
{
    return CThreadSqlConnection::Run(query, sql, values);
}

QString quotedTable(const QString &name)
{
    // Embedded quotes are doubled: the name al"x becomes "al""x".
    QString text = name;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Disk full, disk error and disconnect concern the whole device: their rows match any channel.
bool isDeviceWideAlarm(int type)
{
    return type == 4 || type == 5 || type == 7;
}

} // namespace

CProcessInfoDb::CProcessInfoDb()
{
    QDir dir(QCoreApplication::applicationDirPath());
    // Left empty when that folder is missing; DatabasePath then gives an empty path.
    if (dir.cd(QStringLiteral("../Organization")))
        m_strDataDir = dir.absolutePath();
}

CProcessInfoDb::~CProcessInfoDb()
{
    StopPurge();
    Close();
    if (!m_held.empty())
        qWarning("ProcessInfo: %d held log rows were never written", int(m_held.size()));
}

void CProcessInfoDb::SetDataDir(const QString &dir)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strDataDir = dir;
}

QString CProcessInfoDb::DatabasePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strDataDir.isEmpty() ? QString() : m_strDataDir + QStringLiteral("/ProcessInfo.db");
}

void CProcessInfoDb::SetCurrentUser(const QString &name)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strUser = name;
    }
    // The statements kept for the last user's tables are of no more use.
    m_db.ForgetStatements();
}

QString CProcessInfoDb::CurrentUser() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strUser;
}

void CProcessInfoDb::SetPurgeTickMs(int ms)
{
    // Zero or negative becomes 1 ms.
    s_purgeTickMs.store(ms > 0 ? ms : 1);
}

int CProcessInfoDb::PurgeTickMs()
{
    return s_purgeTickMs.load();
}

QString CProcessInfoDb::TimeText(int64_t time)
{
    // The time is cast to uint32_t, so -1 becomes 4294967295. ParseTimeText casts the same way, so
    // times from 0 to 2^32-1 round-trip.
    return QDateTime::fromSecsSinceEpoch(qint64(uint32_t(time))).toString(kTimeFormat);
}

int64_t CProcessInfoDb::ParseTimeText(const QString &text)
{
    const QDateTime when = QDateTime::fromString(text, kTimeFormat);
    // Text that does not parse gives 0.
    return when.isValid() ? int64_t(uint32_t(when.toSecsSinceEpoch())) : 0;
}

QString CProcessInfoDb::table(const char *prefix, const QString &userName) const
{
    // An empty userName means the current user.
    return quotedTable(QLatin1String(prefix) + (userName.isEmpty() ? CurrentUser() : userName));
}

bool CProcessInfoDb::Open()
{
    // The purge thread reads the retention days from this context; Open sets it before starting
    // that thread.
    if (!m_pContext)
        m_pContext = CAppContext::GetInstance();
    const bool opened = m_db.Open(DatabasePath());
    {
        std::lock_guard<std::mutex> lock(m_heldMutex);
        // Success clears the retry gate, so held rows are tried at the next write. Failure starts
        // trouble, and the rows that follow are held.
        if (opened)
            m_nextTryMs = 0;
        else
            startTrouble();
    }
    // Started even when the file did not open, because this thread also retries held rows.
    StartPurge();
    return opened;
}

void CProcessInfoDb::CreateTables()
{
    createTables(CurrentUser());
}

void CProcessInfoDb::createTables(const QString &user)
{
    QSqlQuery query(m_db.Database());
    const QString alarm = quotedTable(QStringLiteral("alarm") + user);
    const QString operation = quotedTable(QStringLiteral("operater") + user);
    // Results are ignored; a table that could not be made shows up as an insert that fails.
    run(query,
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, "
                       "channelNo INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime)")
            .arg(alarm));
    run(query,
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, receiveTime datetime, "
                       "description VARCHAR(256) NOT NULL)")
            .arg(operation));
    // The searches filter by time span, and by type or device within it.
    const auto index = [&](const char *prefix, const QString &table, const char *suffix, const char *columns) {
        run(query,
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                .arg(quotedTable(QLatin1String(prefix) + user + QLatin1String(suffix)), table, QLatin1String(columns)));
    };
    index("alarm", alarm, "_time", "receiveTime");
    index("alarm", alarm, "_type_time", "alarmType,receiveTime");
    index("alarm", alarm, "_device_time", "devID,receiveTime");
    index("operater", operation, "_time", "receiveTime");
}

bool CProcessInfoDb::InsertAlarmLog(AlarmEventRecord record)
{
    LogRow row;
    row.record = record;
    return InsertLogs({row}) == 1;
}

bool CProcessInfoDb::OperationRow(const OperateLogRow &row, LogRow *out)
{
    if (!row.record)
        return false;
    out->alarm = false;
    out->record = AlarmEventRecord();
    out->record.time = row.record->time;
    out->text = QString::fromUtf8(row.description, int(strnlen(row.description, sizeof row.description)));
    return true;
}

bool CProcessInfoDb::InsertOperateLog(OperateLogRow row)
{
    LogRow held;
    return OperationRow(row, &held) && InsertLogs({held}) == 1;
}

int CProcessInfoDb::InsertLogs(std::vector<LogRow> rows)
{
    const QString user = CurrentUser();
    std::deque<HeldRow> held;
    for (LogRow &row : rows) {
        HeldRow one;
        // Copies only the LogRow part of the HeldRow.
        static_cast<LogRow &>(one) = std::move(row);
        one.user = user;
        held.push_back(std::move(one));
    }
    return write(std::move(held));
}

int CProcessInfoDb::insertRow(const HeldRow &row)
{
    QSqlError error;
    // Alarm rows go to "alarm<user>" and the others to "operater<user>", where user is the one
    // stamped when the row was given.
    const bool written = row.alarm
        ? m_db.RunKept(
            QStringLiteral("INSERT INTO %1(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)")
                .arg(quotedTable(QStringLiteral("alarm") + row.user)),
            {row.record.deviceId, int(row.record.channel), int(row.record.eventType), TimeText(row.record.time)},
            &error)
        : m_db.RunKept(QStringLiteral("INSERT INTO %1(receiveTime , description)VALUES(?,?)")
                           .arg(quotedTable(QStringLiteral("operater") + row.user)),
                       {TimeText(row.record.time), row.text}, &error);
    if (written)
        return ROW_WRITTEN;
    // A row the file refuses for what it holds would be refused at every try, and held it would
    // keep every row after it out of the file.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    // Refused rows are dropped, not held, and do not count as written.
    return code == kSqliteTooBig || code == kSqliteConstraint || code == kSqliteMismatch || code == kSqliteRange
        ? ROW_REFUSED
        : ROW_NOT_WRITTEN;
}

int CProcessInfoDb::write(std::deque<HeldRow> rows)
{
    if (rows.empty())
        return 0;
    std::lock_guard<std::mutex> lock(m_heldMutex);
    // Rows keep their order: none is written before those held.
    int written = 0;
    // If the held rows cannot be written yet, the new rows go behind them.
    if (writeHeld() && insertAll(rows, false, &written)) {
        // A row must actually reach the file before the trouble can end.
        if (written > 0)
            endTrouble();
        return written;
    }
    // Gives 0 even though the rows are kept for later.
    for (HeldRow &row : rows)
        hold(std::move(row));
    return 0;
}

bool CProcessInfoDb::insertAll(const std::deque<HeldRow> &rows, bool makeTables, int *written)
{
    QSqlDatabase db = m_db.Database();
    // One transaction: thousands of rows take a moment, not a commit each, and they are all
    // written or all kept.
    if (!CThreadSqlConnection::BeginWrite(db))
        return false;
    QString tablesOf;
    bool made = false;
    int count = 0;
    for (const HeldRow &row : rows) {
        // For held rows, tables are made once per run of one user: rows of users A, A, B make A's
        // tables once and then B's.
        if (makeTables && (!made || row.user != tablesOf)) {
            createTables(row.user);
            tablesOf = row.user;
            made = true;
        }
        const int result = insertRow(row);
        // One row that could not be written rolls back all of them, so the whole batch is held
        // again. Refused rows are only skipped.
        if (result == ROW_NOT_WRITTEN) {
            db.rollback();
            return false;
        }
        count += result == ROW_WRITTEN ? 1 : 0;
    }
    if (!db.commit()) {
        qWarning("ProcessInfo: %d log rows not committed: %s", int(rows.size()), qUtf8Printable(db.lastError().text()));
        db.rollback();
        return false;
    }
    *written = count;
    return true;
}

bool CProcessInfoDb::writeHeld()
{
    if (m_held.empty())
        return true;
    const int64_t time = MonotonicMs();
    // Until the gate opens this gives false, so new rows are held too and keep their order.
    if (time < m_nextTryMs)
        return false;
    // The gate moves before the try, so a failure waits one more period: with a 1000 ms tick, 10
    // s.
    m_nextTryMs = time + int64_t(kPassesPerTest) * PurgeTickMs();
    m_heldTries.fetch_add(1);
    // A connection that did not open, or opened the file read-only, stays so: this thread makes a
    // new one. The tables are made again: the file may be new, or not have been opened at the start.
    m_db.DropThreadConnection();
    int written = 0;
    if (!insertAll(m_held, true, &written))
        return false;
    // Counts every held row cleared, refused ones included.
    m_written += int(m_held.size());
    m_held.clear();
    return true;
}

void CProcessInfoDb::hold(HeldRow row)
{
    startTrouble();
    // Once the limit is reached new rows are dropped and counted as lost, and LOG_ROWS_LOST is
    // told once per trouble span. A limit of 0 drops every row.
    if (int(m_held.size()) >= s_heldLimit.load()) {
        ++m_lost;
        if (!m_bLostTold) {
            m_bLostTold = true;
            notify(LOG_ROWS_LOST, int(m_held.size()));
        }
        return;
    }
    if (m_held.empty())
        m_nextTryMs = MonotonicMs() + int64_t(kPassesPerTest) * PurgeTickMs();
    m_held.push_back(std::move(row));
}

void CProcessInfoDb::startTrouble()
{
    // Only the first failure of a span warns and notifies, and it resets that span's counters.
    if (m_bTrouble)
        return;
    m_bTrouble = true;
    m_bLostTold = false;
    m_written = 0;
    m_lost = 0;
    qWarning("ProcessInfo: \"%s\" cannot be written; log rows are held in memory", qUtf8Printable(DatabasePath()));
    notify(LOG_NOT_WRITTEN, int(m_held.size()));
}

void CProcessInfoDb::endTrouble()
{
    // Trouble ends only once nothing is held.
    if (!m_bTrouble || !m_held.empty())
        return;
    m_bTrouble = false;
    m_db.Reconnect();
    qWarning("ProcessInfo: \"%s\" written again: %d held rows written, %d lost", qUtf8Printable(DatabasePath()),
             m_written, m_lost);
    notify(LOG_WRITTEN_AGAIN, m_written);
}

void CProcessInfoDb::notify(int trouble, int rows)
{
    // Called with m_heldMutex held, so a listener that calls HeldCount or SetTroubleListener would
    // block forever.
    if (m_listener)
        m_listener(trouble, rows, m_lost);
    else
        m_untold.push_back(Notice{trouble, rows, m_lost});
}

void CProcessInfoDb::SetTroubleListener(TroubleListener listener)
{
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_listener = std::move(listener);
    if (!m_listener)
        return;
    // Queued notices are replayed in order and then cleared; a null listener leaves them queued.
    for (const Notice &notice : m_untold)
        m_listener(notice.trouble, notice.rows, notice.lost);
    m_untold.clear();
}

void CProcessInfoDb::SetHeldLimit(int rows)
{
    s_heldLimit.store(qMax(rows, 0));
}

int CProcessInfoDb::HeldCount() const
{
    std::lock_guard<std::mutex> lock(m_heldMutex);
    return int(m_held.size());
}

int CProcessInfoDb::QueryAlarmLogs(const AlarmLogQuery &q, AlarmLogRow *rows)
{
    // deviceId 0 means every device. The rows array must hold q.limit entries.
    if (!rows || q.deviceId < 0)
        return -1;
    QString sql =
        QStringLiteral("SELECT devID,channelNo,alarmType,receiveTime FROM %1 WHERE receiveTime>=? AND receiveTime<?")
            .arg(table("alarm", q.userName));
    QVariantList values{TimeText(q.startTime), TimeText(q.endTime)};
    // alarmType 13 means every type.
    if (q.alarmType != kAllAlarmTypes) {
        sql += QStringLiteral(" AND alarmType=?");
        values << q.alarmType;
    }
    if (q.deviceId > 0) {
        sql += QStringLiteral(" AND devID=?");
        values << q.deviceId;
        // A channel of -1 means every channel.
        if (q.channel != -1 && !isDeviceWideAlarm(q.alarmType)) {
            sql += QStringLiteral(" AND channelNo=?");
            values << q.channel;
        }
    }
    // A negative limit would mean "no limit" to SQLite and overrun the caller's array.
    const int limit = qMax(q.limit, 0);
    sql += QStringLiteral(" ORDER BY id LIMIT ?");
    values << limit;

    QSqlQuery query(m_db.Database());
    query.setForwardOnly(true);
    if (!run(query, sql, values))
        return -1;
    int count = 0;
    // Example: limit 50 with 120 matches fills 50 rows, in id order, which is insertion order.
    while (count < limit && query.next()) {
        AlarmLogRow &row = rows[count++];
        row.deviceId = query.value(0).toInt();
        // Truncated to 8 bits.
        row.channel = uint8_t(query.value(1).toInt());
        row.eventType = uint8_t(query.value(2).toInt());
        row.time = ParseTimeText(query.value(3).toString());
    }
    return count;
}

int CProcessInfoDb::QueryOperateLogs(const OperateLogQuery &q)
{
    if (!q.rows)
        return -1;
    const int limit = qMax(q.limit, 0);
    QSqlQuery query(m_db.Database());
    query.setForwardOnly(true);
    if (!run(query,
             QStringLiteral(
                 "SELECT receiveTime,description FROM %1 WHERE receiveTime>=? AND receiveTime<? ORDER BY id LIMIT ?")
                 .arg(table("operater", q.userName)),
             {TimeText(q.startTime), TimeText(q.endTime), limit}))
        return -1;
    int count = 0;
    while (count < limit && query.next()) {
        OperateLogRow &row = q.rows[count++];
        // The time is written only when the row has a record.
        if (row.record)
            row.record->time = ParseTimeText(query.value(0).toString());
        // Bounded by the description field's size.
        CopyBounded(row.description, sizeof row.description, query.value(1).toString());
    }
    return count;
}

bool CProcessInfoDb::DeleteAlarmLogsOfDevice(int deviceId)
{
    QSqlQuery query(m_db.Database());
    // Only the current user's table.
    return run(query, QStringLiteral("DELETE FROM %1 WHERE devID=?").arg(table("alarm")), {deviceId});
}

void CProcessInfoDb::DropUserTables(const QString &userName)
{
    QSqlQuery query(m_db.Database());
    // With no IF EXISTS, a missing table only makes run fail.
    run(query, QStringLiteral("DROP TABLE %1").arg(quotedTable(QStringLiteral("alarm") + userName)));
    run(query, QStringLiteral("DROP TABLE %1").arg(quotedTable(QStringLiteral("operater") + userName)));
    m_db.ForgetStatements();
}

bool CProcessInfoDb::DeleteAlarmLog(AlarmEventRecord record)
{
    QSqlQuery query(m_db.Database());
    // Deletes every row that matches all four fields, duplicates included.
    return run(query,
               QStringLiteral("DELETE FROM %1 WHERE devID=? AND channelNo=? AND alarmType=? AND receiveTime=?")
                   .arg(table("alarm")),
               {record.deviceId, int(record.channel), int(record.eventType), TimeText(record.time)});
}

bool CProcessInfoDb::DeleteOperateLog(int64_t time)
{
    QSqlQuery query(m_db.Database());
    // Deletes every operation row stamped with that second.
    return run(query, QStringLiteral("DELETE FROM %1 WHERE receiveTime=?").arg(table("operater")), {TimeText(time)});
}

void CProcessInfoDb::PurgeExpired(int alarmDays, int systemDays, int64_t now)
{
    QSqlQuery query(m_db.Database());
    const auto purge = [&](const char *prefix, int days) {
        if (days < 0)
            return; // no retention set: keep the log
        // Example: now 1,000,000 and 7 days give 1,000,000 - 604,800 = 395,200; rows at or before
        // that are deleted.
        const int64_t cutoff = now - int64_t(days) * kSecondsPerDay;
        if (cutoff < 0)
            return; // before 1970: nothing is that old (and the text would wrap to a late date)
        run(query, QStringLiteral("DELETE FROM %1 WHERE receiveTime<=?").arg(table(prefix)), {TimeText(cutoff)});
    };
    // Only the current user's tables are purged.
    purge("operater", systemDays);
    purge("alarm", alarmDays);
}

void CProcessInfoDb::StartPurge()
{
    // Taken first, in line with the lock order. The running check stops a second thread from
    // starting.
    std::lock_guard<std::mutex> running(s_runningMutex);
    if (m_purgeThread.isRunning())
        return;
    {
        std::lock_guard<std::mutex> lock(m_purgeMutex);
        m_bPurgeStop = false;
    }
    // The loop gets the object back from this integer argument.
    m_purgeThread.setCallback(&CProcessInfoDb::PurgeLoop, intptr_t(this));
    m_purgeThread.start(QThread::InheritPriority);
    s_running.insert(this);
    if (!s_stopAtExitAdded) {
        // Registered once per application object; StopAllPurges clears the flag, so a later
        // application object registers again.
        qAddPostRoutine(&CProcessInfoDb::StopAllPurges);
        s_stopAtExitAdded = true;
    }
}

void CProcessInfoDb::StopAllPurges()
{
    std::lock_guard<std::mutex> running(s_runningMutex);
    for (CProcessInfoDb *db : s_running)
        db->stopPurgeThread();
    s_running.clear();
    s_stopAtExitAdded = false;
}

void CProcessInfoDb::PurgeLoop(intptr_t arg)
{
    auto *self = reinterpret_cast<CProcessInfoDb *>(arg);
    int pass = 0;
    // The loop holds m_purgeMutex except while it waits, so a stop request takes effect between
    // passes.
    std::unique_lock<std::mutex> lock(self->m_purgeMutex);
    while (!self->m_bPurgeStop) {
        {
            // Held rows reach the file without waiting for the next row.
            std::lock_guard<std::mutex> held(self->m_heldMutex);
            if (!self->m_held.empty() && self->writeHeld())
                self->endTrouble();
        }
        // Passes 1 to 9 only wait one tick; the tenth goes on to the retention check.
        if (++pass < kPassesPerTest) {
            self->m_purgeWake.wait_for(lock, std::chrono::milliseconds(PurgeTickMs()),
                                       [self] { return self->m_bPurgeStop; });
            continue;
        }
        pass = 0;
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        // Deletes at most once per gap of a day.
        if (now - self->m_lastPurge <= kPurgeGapSeconds)
            continue;
        // Under the lock, so that no purge (and no connection) starts once StopPurge has set the flag.
        const CAppContext *context = self->m_pContext;
        self->PurgeExpired(context->m_nAlarmLogSaveTime.load(), context->m_nSystemLogSaveTime.load(), now);
        self->m_lastPurge = now;
        self->m_purgeCount.fetch_add(1);
    }
    // Closed here rather than at thread exit, so that StopPurge returns with the connection gone; still
    // under the lock, which StopPurge takes once the thread has ended.
    self->m_db.DropThreadConnection();
}

void CProcessInfoDb::StopPurge()
{
    std::lock_guard<std::mutex> running(s_runningMutex);
    // Erased first, so StopAllPurges does not stop this database again.
    s_running.erase(this);
    stopPurgeThread();
}

void CProcessInfoDb::stopPurgeThread()
{
    {
        std::lock_guard<std::mutex> lock(m_purgeMutex);
        m_bPurgeStop = true;
    }
    m_purgeWake.notify_all();
    // Returns once PurgeLoop has left its loop and dropped its connection.
    m_purgeThread.wait();
    // QThread::wait orders nothing for the thread sanitizer; the loop's last unlock of this mutex does.
    std::lock_guard<std::mutex> lock(m_purgeMutex);
}

void CProcessInfoDb::Close()
{
    m_db.Close();
}
