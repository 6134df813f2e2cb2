#include "model/CProcessInfoDb.h"

#include "app/CAppContext.h"
#include "core/ToolFunctions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QVariant>
#include <chrono>
#include <cstring>
#include <set>

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const int kAllAlarmTypes = 13;
const int kPassesPerTest = 10;
const int64_t kPurgeGapSeconds = 86400;
const int64_t kSecondsPerDay = 86400;

std::atomic<int> s_purgeTickMs{1000};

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
    if (dir.cd(QStringLiteral("../Organization")))
        m_strDataDir = dir.absolutePath();
}

CProcessInfoDb::~CProcessInfoDb()
{
    StopPurge();
    Close();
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
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strUser = name;
}

QString CProcessInfoDb::CurrentUser() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strUser;
}

void CProcessInfoDb::SetPurgeTickMs(int ms)
{
    s_purgeTickMs.store(ms > 0 ? ms : 1);
}

int CProcessInfoDb::PurgeTickMs()
{
    return s_purgeTickMs.load();
}

QString CProcessInfoDb::TimeText(int64_t time)
{
    return QDateTime::fromSecsSinceEpoch(qint64(uint32_t(time))).toString(kTimeFormat);
}

int64_t CProcessInfoDb::ParseTimeText(const QString &text)
{
    const QDateTime when = QDateTime::fromString(text, kTimeFormat);
    return when.isValid() ? int64_t(uint32_t(when.toSecsSinceEpoch())) : 0;
}

QString CProcessInfoDb::table(const char *prefix, const QString &userName) const
{
    return quotedTable(QLatin1String(prefix) + (userName.isEmpty() ? CurrentUser() : userName));
}

bool CProcessInfoDb::Open()
{
    if (!m_pContext)
        m_pContext = CAppContext::GetInstance();
    const bool opened = m_db.Open(DatabasePath());
    StartPurge();
    return opened;
}

void CProcessInfoDb::CreateTables()
{
    QSqlQuery query(m_db.Database());
    run(query,
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, "
                       "channelNo INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime)")
            .arg(table("alarm")));
    run(query,
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, receiveTime datetime, "
                       "description VARCHAR(256) NOT NULL)")
            .arg(table("operater")));
    // The searches filter by time span, and by type or device within it.
    const QString user = CurrentUser();
    const auto index = [&](const char *prefix, const char *suffix, const char *columns) {
        run(query,
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                .arg(quotedTable(QLatin1String(prefix) + user + QLatin1String(suffix)), table(prefix),
                     QLatin1String(columns)));
    };
    index("alarm", "_time", "receiveTime");
    index("alarm", "_type_time", "alarmType,receiveTime");
    index("alarm", "_device_time", "devID,receiveTime");
    index("operater", "_time", "receiveTime");
}

bool CProcessInfoDb::InsertAlarmLog(AlarmEventRecord record)
{
    QSqlQuery query(m_db.Database());
    return run(
        query,
        QStringLiteral("INSERT INTO %1(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)").arg(table("alarm")),
        {record.deviceId, int(record.channel), int(record.eventType), TimeText(record.time)});
}

bool CProcessInfoDb::InsertOperateLog(OperateLogRow row)
{
    if (!row.record)
        return false;
    const QString text = QString::fromUtf8(row.description, int(strnlen(row.description, sizeof row.description)));
    QSqlQuery query(m_db.Database());
    return run(query, QStringLiteral("INSERT INTO %1(receiveTime , description)VALUES(?,?)").arg(table("operater")),
               {TimeText(row.record->time), text});
}

int CProcessInfoDb::QueryAlarmLogs(const AlarmLogQuery &q, AlarmLogRow *rows)
{
    if (!rows || q.deviceId < 0)
        return -1;
    QString sql =
        QStringLiteral("SELECT devID,channelNo,alarmType,receiveTime FROM %1 WHERE receiveTime>=? AND receiveTime<?")
            .arg(table("alarm", q.userName));
    QVariantList values{TimeText(q.startTime), TimeText(q.endTime)};
    if (q.alarmType != kAllAlarmTypes) {
        sql += QStringLiteral(" AND alarmType=?");
        values << q.alarmType;
    }
    if (q.deviceId > 0) {
        sql += QStringLiteral(" AND devID=?");
        values << q.deviceId;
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
    while (count < limit && query.next()) {
        AlarmLogRow &row = rows[count++];
        row.deviceId = query.value(0).toInt();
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
        if (row.record)
            row.record->time = ParseTimeText(query.value(0).toString());
        CopyBounded(row.description, sizeof row.description, query.value(1).toString());
    }
    return count;
}

bool CProcessInfoDb::DeleteAlarmLogsOfDevice(int deviceId)
{
    QSqlQuery query(m_db.Database());
    return run(query, QStringLiteral("DELETE FROM %1 WHERE devID=?").arg(table("alarm")), {deviceId});
}

void CProcessInfoDb::DropUserTables(const QString &userName)
{
    QSqlQuery query(m_db.Database());
    run(query, QStringLiteral("DROP TABLE %1").arg(quotedTable(QStringLiteral("alarm") + userName)));
    run(query, QStringLiteral("DROP TABLE %1").arg(quotedTable(QStringLiteral("operater") + userName)));
}

bool CProcessInfoDb::DeleteAlarmLog(AlarmEventRecord record)
{
    QSqlQuery query(m_db.Database());
    return run(query,
               QStringLiteral("DELETE FROM %1 WHERE devID=? AND channelNo=? AND alarmType=? AND receiveTime=?")
                   .arg(table("alarm")),
               {record.deviceId, int(record.channel), int(record.eventType), TimeText(record.time)});
}

bool CProcessInfoDb::DeleteOperateLog(int64_t time)
{
    QSqlQuery query(m_db.Database());
    return run(query, QStringLiteral("DELETE FROM %1 WHERE receiveTime=?").arg(table("operater")), {TimeText(time)});
}

void CProcessInfoDb::PurgeExpired(int alarmDays, int systemDays, int64_t now)
{
    QSqlQuery query(m_db.Database());
    const auto purge = [&](const char *prefix, int days) {
        if (days < 0)
            return; // no retention set: keep the log
        const int64_t cutoff = now - int64_t(days) * kSecondsPerDay;
        if (cutoff < 0)
            return; // before 1970: nothing is that old (and the text would wrap to a late date)
        run(query, QStringLiteral("DELETE FROM %1 WHERE receiveTime<=?").arg(table(prefix)), {TimeText(cutoff)});
    };
    purge("operater", systemDays);
    purge("alarm", alarmDays);
}

void CProcessInfoDb::StartPurge()
{
    std::lock_guard<std::mutex> running(s_runningMutex);
    if (m_purgeThread.isRunning())
        return;
    {
        std::lock_guard<std::mutex> lock(m_purgeMutex);
        m_bPurgeStop = false;
    }
    m_purgeThread.setCallback(&CProcessInfoDb::PurgeLoop, intptr_t(this));
    m_purgeThread.start(QThread::InheritPriority);
    s_running.insert(this);
    if (!s_stopAtExitAdded) {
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
    std::unique_lock<std::mutex> lock(self->m_purgeMutex);
    while (!self->m_bPurgeStop) {
        if (++pass < kPassesPerTest) {
            self->m_purgeWake.wait_for(lock, std::chrono::milliseconds(PurgeTickMs()),
                                       [self] { return self->m_bPurgeStop; });
            continue;
        }
        pass = 0;
        const int64_t now = QDateTime::currentSecsSinceEpoch();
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
    m_purgeThread.wait();
    // QThread::wait orders nothing for the thread sanitizer; the loop's last unlock of this mutex does.
    std::lock_guard<std::mutex> lock(m_purgeMutex);
}

void CProcessInfoDb::Close()
{
    m_db.Close();
}
