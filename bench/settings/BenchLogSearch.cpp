// Log searches over a log database of 1,000,000 alarm rows and 1,000,000 operation rows (a year,
// 50 devices, 12 alarm types): the time of each search in the log database, without and with the
// indexes the searches use, and of the log page's search up to its first page shown.
// Run under a display or with QT_QPA_PLATFORM=offscreen.
#include "app/CAppContext.h"
#include "core/ToolFunctions.h"
#include "model/CDataCenter.h"
#include "model/XMLDeviceInfo.h"
#include "pages/settings/CLogWidget.h"
#include "widgets/CPortTable.h"
#include "widgets/DefDateTimeEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {
const int kRows = 1000000;
const int kDevices = 50;
// Rows start here and span one 365-day year.
const QDateTime kStart(QDate(2025, 1, 1), QTime(0, 0));
// Seconds in 365 days, 31,536,000. Row i is stamped at kStart plus i*kSpan/kRows, about 31.5 s
// apart. The product reaches about 3.15e13, hence the 64-bit arithmetic.
const int64_t kSpan = 365LL * 86400;

// Wall time in ms of one call, with the row count it returns written to rows.
double Millis(const std::function<int()> &run, int *rows)
{
    QElapsedTimer timer;
    timer.start();
    *rows = run();
    return timer.nsecsElapsed() / 1e6;
}

// Ids returned by AddDevice for the filled devices, in the order added. Fill cycles through them
// and the searches index them.
QList<int> g_devices;

// Writes straight into the store's database file on its own connection named "fill". Journaling
// and syncing are off and everything is one transaction, so two million inserts finish quickly.
void Fill(const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(file);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO \"alarmbench\"(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)"));
    // Type changes every 7 rows and cycles these 12 entries. Type 1 appears twice, so motion is a
    // sixth of the rows, and 9, 10 and 13 never occur.
    const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 1};
    for (int i = 0; i < kRows; ++i) {
        // Devices round-robin over the 50 ids and channels over 0 to 15, so a one-device search
        // sees every 50th row.
        q.addBindValue(g_devices.at(i % kDevices));
        q.addBindValue(i % 16);
        q.addBindValue(types[(i / 7) % 12]);
        q.addBindValue(CProcessInfoDb::TimeText(kStart.toSecsSinceEpoch() + int64_t(i) * kSpan / kRows));
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO \"operaterbench\"(receiveTime,description)VALUES(?,?)"));
    for (int i = 0; i < kRows; ++i) {
        q.addBindValue(CProcessInfoDb::TimeText(kStart.toSecsSinceEpoch() + int64_t(i) * kSpan / kRows));
        q.addBindValue(QStringLiteral("Operation %1").arg(i));
        q.exec();
    }
    db.commit();
    db.close();
}

// Reuses the "fill" connection. The names are collected before any DROP, because running exec on
// the same query discards the SELECT's remaining results.
void DropIndexes(const QString &file)
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("fill"));
    db.setDatabaseName(file);
    db.open();
    QSqlQuery q(db);
    // Indexes SQLite creates by itself have no sql, so only declared indexes are dropped.
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    for (const QString &name : names)
        q.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
    db.close();
}

struct Search
{
    const char *what;
    // 13 asks for every type.
    int type;   // 13 all
    // 0 asks for every device. A negative value n picks g_devices.at(-n), so -7 is the eighth
    // device added.
    int device; // 0 all
    int days;
    int fromDay;
};

// Times each search through the store's own query methods. Results go into buffers sized to the
// page's row limit, so each count is capped at CLogWidget::MAX_ROWS.
void Searches(CProcessInfoDb *db, const char *label)
{
    const Search searches[] = {
        {"alarm, all types, all devices, 1 day", 13, 0, 1, 200},
        {"alarm, motion, all devices, 7 days", 1, 0, 7, 200},
        {"alarm, disk full, one device, 30 days", 4, -7, 30, 100},
        {"alarm, face, one device, whole year", 11, -9, 365, 0},
        {"alarm, type of no row, whole year", 9, 0, 365, 0},
        {"alarm, one device of no row, whole year", 13, 999, 365, 0},
    };
    std::printf("%s\n", label);
    std::vector<AlarmLogRow> rows(CLogWidget::MAX_ROWS);
    for (const Search &s : searches) {
        AlarmLogQuery q;
        q.alarmType = s.type;
        // A negative number picks one of the devices filled.
        q.deviceId = s.device < 0 ? g_devices.at(-s.device) : s.device;
        // The window opens fromDay days after kStart and lasts days days. For example, fromDay 200
        // with 7 days covers days 200 to 207.
        q.startTime = kStart.toSecsSinceEpoch() + int64_t(s.fromDay) * 86400;
        q.endTime = q.startTime + int64_t(s.days) * 86400;
        q.limit = CLogWidget::MAX_ROWS;
        int count = 0;
        const double ms = Millis([&] { return db->QueryAlarmLogs(q, rows.data()); }, &count);
        std::printf("  %-44s %4d rows %9.2f ms\n", s.what, count, ms);
    }
    std::vector<AlarmLogRow> times(CLogWidget::MAX_ROWS);
    std::vector<OperateLogRow> ops(CLogWidget::MAX_ROWS);
    // Each operation row gets its own AlarmLogRow as its record.
    for (size_t i = 0; i < ops.size(); ++i)
        ops[i].record = &times[i];
    for (int days : {1, 365}) {
        OperateLogQuery q;
        q.startTime = kStart.toSecsSinceEpoch() + 200LL * 86400;
        q.endTime = q.startTime + int64_t(days) * 86400;
        q.rows = ops.data();
        q.limit = CLogWidget::MAX_ROWS;
        int count = 0;
        const double ms = Millis([&] { return db->QueryOperateLogs(q); }, &count);
        std::printf("  operation log, %3d days %28s %4d rows %9.2f ms\n", days, "", count, ms);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    CDataCenter *center = CDataCenter::GetInstance();
    center->m_strCurrentUser = QStringLiteral("bench");
    XMLDeviceInfo::CreateDefaultFile(dir.path());
    center->SetOrgDir(dir.path());
    center->LoadAll();
    GroupOrgRecord root;
    center->GetFirstGroupOrg(&root);
    for (int d = 0; d < kDevices; ++d) {
        DEVICE_INFO info;
        info.Clear();
        info.OrgID = root.nId;
        CopyBounded(info.DevName, sizeof info.DevName, QStringLiteral("Camera %1").arg(d).toUtf8().constData());
        CopyBounded(info.Adress, sizeof info.Adress, "127.0.0.1");
        // Distinct ports, one per device.
        info.Port = 9000 + d;
        info.TotalChannel = 16;
        g_devices << center->AddDevice(&info, 1);
    }
    CProcessInfoDb *db = center->GetProcessInfoDb();
    QElapsedTimer timer;
    timer.start();
    // Filled after the devices exist, so the rows carry real device ids.
    Fill(db->DatabasePath());
    std::printf("filled %d alarm and %d operation rows in %.1f s\n", kRows, kRows, timer.elapsed() / 1000.0);

    // The tables are first searched bare. Then CreateTables restores the indexes, and the same
    // searches run again.
    DropIndexes(db->DatabasePath());
    db->Open();
    Searches(db, "without indexes:");
    db->CreateTables();
    Searches(db, "with the indexes of CreateTables:");

    // The page: a search click until the first page of rows is in the table.
    CLogWidget page;
    page.resize(985, 469);
    page.show();
    page.findChild<QComboBox *>(QStringLiteral("cmbLogType"))->setCurrentIndex(1);
    const struct
    {
        const char *what;
        int days;
        int type;
    } clicks[] = {{"page, alarm, all types, 7 days", 7, 13}, {"page, alarm, motion, whole year", 365, 1}};
    for (const auto &c : clicks) {
        page.findChild<DefDateTimeEdit *>(QStringLiteral("dteStartTime"))->setDateTime(kStart.addDays(100));
        page.findChild<DefDateTimeEdit *>(QStringLiteral("dteLastTime"))->setDateTime(kStart.addDays(100 + c.days));
        auto *types = page.findChild<QComboBox *>(QStringLiteral("cmbAlarm"));
        // Picks the combo entry whose data equals the type code, so 13 selects the all-types
        // entry.
        types->setCurrentIndex(types->findData(c.type));
        timer.restart();
        page.findChild<QPushButton *>(QStringLiteral("btnSearch"))->click();
        // Time until the click handler returns. The second figure adds the event processing and a
        // forced repaint up to the first page shown.
        const double searched = timer.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        page.Table()->viewport()->repaint();
        std::printf("%-46s %4d rows %9.2f ms to the rows, %9.2f ms to the first page painted\n", c.what,
                    page.Table()->rowCount(), searched, timer.nsecsElapsed() / 1e6);
    }
    return 0;
}
