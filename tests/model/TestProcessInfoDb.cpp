#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "ReadOnlyFolder.h"
#include "app/CAppContext.h"
#include "model/CDataCenter.h"
#include "model/CProcessInfoDb.h"

namespace {
// A fixed local noon in June: no clock change within the few days the tests go back.
const int64_t kNow = QDateTime(QDate(2024, 6, 15), QTime(12, 0, 0)).toSecsSinceEpoch();
const int64_t kDay = 86400;
const int64_t kLastTime = 0xffffffffLL; // the last second a row's time can hold

AlarmEventRecord alarm(int device, int channel, int type, int64_t time)
{
    AlarmEventRecord r;
    r.deviceId = device;
    r.channel = uint8_t(channel);
    r.eventType = uint8_t(type);
    r.time = time;
    return r;
}

bool insertOperation(CProcessInfoDb &db, const QString &text, int64_t time)
{
    AlarmEventRecord timeRecord;
    timeRecord.time = time;
    OperateLogRow row;
    row.record = &timeRecord;
    qstrncpy(row.description, text.toUtf8().constData(), sizeof row.description);
    return db.InsertOperateLog(row);
}

// Query results as the log page reads them.
struct AlarmRows
{
    int count = -1;
    std::vector<AlarmLogRow> rows;
};

AlarmRows queryAlarms(CProcessInfoDb &db, const AlarmLogQuery &q)
{
    AlarmRows out;
    out.rows.resize(size_t(qMax(q.limit, 1)));
    out.count = db.QueryAlarmLogs(q, out.rows.data());
    out.rows.resize(size_t(qMax(out.count, 0)));
    return out;
}

AlarmRows allAlarms(CProcessInfoDb &db, const QString &user = QString())
{
    AlarmLogQuery q;
    q.userName = user;
    q.alarmType = 13;
    q.startTime = 0;
    q.endTime = kLastTime;
    q.limit = 1000;
    return queryAlarms(db, q);
}

struct OperationRows
{
    int count = -1;
    QStringList texts;
    QList<int64_t> times;
};

OperationRows allOperations(CProcessInfoDb &db, const QString &user = QString())
{
    const int limit = 1000;
    std::vector<AlarmLogRow> times(limit);
    std::vector<OperateLogRow> rows(limit);
    for (int i = 0; i < limit; ++i)
        rows[size_t(i)].record = &times[size_t(i)];
    OperateLogQuery q;
    q.userName = user;
    q.startTime = 0;
    q.endTime = kLastTime;
    q.rows = rows.data();
    q.limit = limit;
    OperationRows out;
    out.count = db.QueryOperateLogs(q);
    for (int i = 0; i < out.count; ++i) {
        out.texts << QString::fromUtf8(rows[size_t(i)].description);
        out.times << times[size_t(i)].time;
    }
    return out;
}

QStringList logConnections()
{
    return QSqlDatabase::connectionNames().filter(QRegularExpression("^ProcessInfo"));
}

// The notices a log's listener heard, from any thread.
class NoticeLog
{
public:
    explicit NoticeLog(CProcessInfoDb &db) : m_db(db)
    {
        db.SetTroubleListener([this](int trouble, int rows, int lost) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_notices << QList<int>({trouble, rows, lost});
        });
    }
    ~NoticeLog() { m_db.SetTroubleListener(nullptr); }
    NoticeLog(const NoticeLog &) = delete;
    NoticeLog &operator=(const NoticeLog &) = delete;
    QList<QList<int>> heard() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notices;
    }

private:
    CProcessInfoDb &m_db;
    mutable std::mutex m_mutex;
    QList<QList<int>> m_notices;
};

// The operation table of "Jo Ann" as another writer of the file made it, refusing the text "refused".
bool makeRefusingOperationTable(const QString &path)
{
    bool made = false;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        made = raw.open()
            && QSqlQuery(raw).exec(
                QStringLiteral("CREATE TABLE \"operaterJo Ann\"(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "receiveTime datetime, description VARCHAR(256) NOT NULL "
                               "CHECK(description <> 'refused'))"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return made;
}

CProcessInfoDb::LogRow operationRow(const QString &text, int64_t time)
{
    CProcessInfoDb::LogRow row;
    row.alarm = false;
    row.record.time = time;
    row.text = text;
    return row;
}

CProcessInfoDb::LogRow alarmRow(int device, int64_t time)
{
    CProcessInfoDb::LogRow row;
    row.record = alarm(device, 0, 1, time);
    return row;
}

QList<int> alarmDevices(CProcessInfoDb &db, const QString &user = QString())
{
    QList<int> devices;
    for (const AlarmLogRow &row : allAlarms(db, user).rows)
        devices << row.deviceId;
    return devices;
}
} // namespace

class TestProcessInfoDb : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    std::unique_ptr<CProcessInfoDb> openDb(const QString &user)
    {
        auto db = std::make_unique<CProcessInfoDb>();
        db->SetDataDir(m_dir->path());
        db->SetCurrentUser(user);
        if (!db->Open())
            return nullptr;
        db->CreateTables();
        return db;
    }

private slots:
    void initTestCase()
    {
        {
            // The folder of the read-only test is bound in a mount namespace of this test's own,
            // made while it has one thread.
            QTemporaryDir early;
            ReadOnlyFolder first(early.path());
        }
        // The purge thread's first test comes after ten short passes; no test waits for a day.
        CProcessInfoDb::SetPurgeTickMs(1);
        // Retention of the process context stays unset unless a test sets it.
        CAppContext::GetInstance()->m_nAlarmLogSaveTime = -1;
        CAppContext::GetInstance()->m_nSystemLogSaveTime = -1;
    }

    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void rowsKeepApostrophesBlanksAndQuotes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "admin"
                               << "Login System";
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "[O'Brien]Login System";
        QTest::newRow("blank") << "Jo Ann"
                               << "Device.Add device,Ip: 10.0.0.7 'north gate'";
        QTest::newRow("double quote") << "say \"hi\""
                                      << "a \"quoted\" text";
        QTest::newRow("hyphen and dot") << "ops-team.2"
                                        << "x-y.z";
        QTest::newRow("statement inside") << "x'); DROP TABLE alarmadmin; --"
                                          << "'); DELETE FROM operateradmin; --";
        QTest::newRow("non-ascii") << QString::fromUtf8("Zoë Müller") << QString::fromUtf8("Gerät hinzugefügt: 北门");
        QTest::newRow("no user") << ""
                                 << "before login";
    }

    void rowsKeepApostrophesBlanksAndQuotes()
    {
        QFETCH(QString, user);
        QFETCH(QString, text);
        auto db = openDb(user);
        QVERIFY(db);
        QVERIFY(db->InsertAlarmLog(alarm(12, 3, 7, kNow)));
        QVERIFY(insertOperation(*db, text, kNow - 5));

        const AlarmRows alarms = allAlarms(*db);
        QCOMPARE(alarms.count, 1);
        QCOMPARE(alarms.rows[0].deviceId, 12);
        QCOMPARE(int(alarms.rows[0].channel), 3);
        QCOMPARE(int(alarms.rows[0].eventType), 7);
        QCOMPARE(alarms.rows[0].time, kNow);

        const OperationRows ops = allOperations(*db);
        QCOMPARE(ops.count, 1);
        QCOMPARE(ops.texts[0], text);
        QCOMPARE(ops.times[0], kNow - 5);

        // Another user's page can name this user; the rows are the same.
        db->SetCurrentUser(QStringLiteral("someone else"));
        db->CreateTables();
        QCOMPARE(allAlarms(*db).count, 0);
        QCOMPARE(allAlarms(*db, user.isEmpty() ? QString() : user).count, user.isEmpty() ? 0 : 1);
        if (!user.isEmpty())
            QCOMPARE(allOperations(*db, user).texts, QStringList{text});
    }

    void eachUserHasOwnTables()
    {
        auto db = openDb(QStringLiteral("Jo Ann"));
        QVERIFY(db->InsertAlarmLog(alarm(5, 0, 1, kNow - 3 * kDay)));
        QVERIFY(insertOperation(*db, QStringLiteral("first"), kNow - 3 * kDay));

        db->SetCurrentUser(QStringLiteral("O'Brien"));
        db->CreateTables();
        QVERIFY(db->InsertAlarmLog(alarm(5, 1, 1, kNow - 3 * kDay)));
        QCOMPARE(allAlarms(*db).count, 1);
        QVERIFY(db->DeleteAlarmLogsOfDevice(5));
        db->PurgeExpired(0, 0, kNow);
        QCOMPARE(allAlarms(*db).count, 0);

        // The first user's rows are untouched by the second user's delete and purge.
        QCOMPARE(allAlarms(*db, QStringLiteral("Jo Ann")).count, 1);
        QCOMPARE(allOperations(*db, QStringLiteral("Jo Ann")).count, 1);

        db->DropUserTables(QStringLiteral("Jo Ann"));
        QCOMPARE(allAlarms(*db, QStringLiteral("Jo Ann")).count, -1);
        QCOMPARE(allOperations(*db, QStringLiteral("Jo Ann")).count, -1);
    }

    void alarmQueryConditions_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("from"); // offsets from the first row's time
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("expected"); // fixture rows in query order; {-1} for a failure

        // Fixture rows: 0 dev1 ch0 motion; 1 dev1 ch1 motion; 2 dev1 ch2 disconnect; 3 dev2 ch0 disk full;
        // 4 dev2 ch1 video loss; 5 dev1 ch1 disk error. Row i is stamped at 10 * i.
        QTest::newRow("everything") << 0 << -1 << 13 << 0 << 100 << 200 << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("device 0 ignores the channel")
            << 0 << 1 << 13 << 0 << 100 << 200 << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("type") << 0 << -1 << 1 << 0 << 100 << 200 << QList<int>{0, 1};
        QTest::newRow("device") << 1 << -1 << 13 << 0 << 100 << 200 << QList<int>{0, 1, 2, 5};
        QTest::newRow("device and type") << 1 << -1 << 1 << 0 << 100 << 200 << QList<int>{0, 1};
        QTest::newRow("device, channel, type") << 1 << 1 << 1 << 0 << 100 << 200 << QList<int>{1};
        QTest::newRow("disconnect ignores the channel") << 1 << 1 << 7 << 0 << 100 << 200 << QList<int>{2};
        QTest::newRow("disk full ignores the channel") << 2 << 1 << 4 << 0 << 100 << 200 << QList<int>{3};
        QTest::newRow("disk error ignores the channel") << 1 << 0 << 5 << 0 << 100 << 200 << QList<int>{5};
        QTest::newRow("channel of every type") << 1 << 1 << 13 << 0 << 100 << 200 << QList<int>{1, 5};
        QTest::newRow("start in, end out") << 0 << -1 << 13 << 10 << 40 << 200 << QList<int>{1, 2, 3};
        QTest::newRow("limit") << 0 << -1 << 13 << 0 << 100 << 2 << QList<int>{0, 1};
        QTest::newRow("limit 0") << 0 << -1 << 13 << 0 << 100 << 0 << QList<int>{};
        QTest::newRow("negative limit") << 0 << -1 << 13 << 0 << 100 << -1 << QList<int>{};
        QTest::newRow("negative device") << -1 << -1 << 13 << 0 << 100 << 200 << QList<int>{-1};
    }

    void alarmQueryConditions()
    {
        QFETCH(int, device);
        QFETCH(int, channel);
        QFETCH(int, type);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, limit);
        QFETCH(QList<int>, expected);
        auto db = openDb(QStringLiteral("admin"));
        const AlarmEventRecord fixture[] = {alarm(1, 0, 1, 0), alarm(1, 1, 1, 0), alarm(1, 2, 7, 0),
                                            alarm(2, 0, 4, 0), alarm(2, 1, 3, 0), alarm(1, 1, 5, 0)};
        const int64_t base = kNow - kDay;
        for (int i = 0; i < 6; ++i) {
            AlarmEventRecord r = fixture[i];
            r.time = base + 10 * i;
            QVERIFY(db->InsertAlarmLog(r));
        }
        AlarmLogQuery q;
        q.deviceId = device;
        q.channel = channel;
        q.alarmType = type;
        q.startTime = base + from;
        q.endTime = base + to;
        q.limit = limit;

        // Entries past the rows written keep what the caller put there.
        std::vector<AlarmLogRow> rows(8);
        for (AlarmLogRow &r : rows)
            r.id = -7;
        const int count = db->QueryAlarmLogs(q, rows.data());
        if (expected == QList<int>{-1}) {
            QCOMPARE(count, -1);
            return;
        }
        QList<int> got;
        for (int i = 0; i < count; ++i) {
            const int index = int((rows[size_t(i)].time - base) / 10);
            QVERIFY(index >= 0 && index < 6);
            QCOMPARE(rows[size_t(i)].deviceId, fixture[index].deviceId);
            QCOMPARE(rows[size_t(i)].channel, fixture[index].channel);
            QCOMPARE(rows[size_t(i)].eventType, fixture[index].eventType);
            QCOMPARE(rows[size_t(i)].id, -7); // the row's id is left as it was
            got << index;
        }
        QCOMPARE(got, expected);
        QCOMPARE(rows[size_t(count)].time, int64_t(0));
    }

    void failuresAreReported()
    {
        CProcessInfoDb db;
        db.SetDataDir(m_dir->path());
        db.SetCurrentUser(QStringLiteral("admin"));
        // Not open yet: the row is held, the query fails.
        QVERIFY(!db.InsertAlarmLog(alarm(1, 0, 1, kNow)));
        QCOMPARE(db.HeldCount(), 1);
        QCOMPARE(allAlarms(db).count, -1);

        QVERIFY(db.Open());
        db.CreateTables();
        QVERIFY(db.InsertAlarmLog(alarm(1, 0, 1, kNow + 1))); // after the held one
        QCOMPARE(db.HeldCount(), 0);
        AlarmLogQuery q;
        q.alarmType = 13;
        QCOMPARE(db.QueryAlarmLogs(q, nullptr), -1);
        OperateLogQuery oq;
        oq.limit = 10;
        QCOMPARE(db.QueryOperateLogs(oq), -1);
        OperateLogRow noTime;
        QVERIFY(!db.InsertOperateLog(noTime));

        db.Close();
        QVERIFY(!db.InsertAlarmLog(alarm(1, 0, 1, kNow + 2)));
        QCOMPARE(allAlarms(db).count, -1);
        QVERIFY(db.Open()); // opening again brings the rows back, and the purge thread the held one
        QTRY_COMPARE_WITH_TIMEOUT(allAlarms(db).count, 3, 60000);
        const AlarmRows rows = allAlarms(db);
        QCOMPARE(QList<int64_t>({rows.rows[0].time, rows.rows[1].time, rows.rows[2].time}),
                 QList<int64_t>({kNow, kNow + 1, kNow + 2}));

        CProcessInfoDb missing;
        missing.SetDataDir(m_dir->path() + QStringLiteral("/no/such/folder"));
        QVERIFY(!missing.Open());
    }

    // A full disk or a read-only data folder: each row is held, the listener hears it once, rows
    // past the bound are counted as lost; once the folder takes writes the purge thread writes the
    // held rows in their order, without a new row coming, and says how many were written and lost.
    void heldRowsReachTheFileOnceItCanBeWritten_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("limit");
        QTest::newRow("full disk") << false << 100;
        QTest::newRow("read-only folder at the start") << true << 100;
        QTest::newRow("full disk, past the bound") << false << 2;
    }
    void heldRowsReachTheFileOnceItCanBeWritten()
    {
        QFETCH(bool, readOnly);
        QFETCH(int, limit);
        CProcessInfoDb::SetHeldLimit(limit);
        std::mutex noticeMutex;
        QList<QList<int>> notices;
        const auto heard = [&] {
            std::lock_guard<std::mutex> lock(noticeMutex);
            return notices;
        };
        CProcessInfoDb db;
        db.SetDataDir(m_dir->path());
        db.SetCurrentUser(QStringLiteral("Jo Ann"));
        db.SetTroubleListener([&](int trouble, int rows, int lost) {
            std::lock_guard<std::mutex> lock(noticeMutex);
            notices << QList<int>({trouble, rows, lost});
        });
        if (!readOnly) {
            QVERIFY(db.Open());
            db.CreateTables();
            QVERIFY(db.InsertAlarmLog(alarm(1, 0, 1, kNow)));
        }
        const int tries = 5;
        {
            std::unique_ptr<ReadOnlyFolder> locked;
            std::unique_ptr<FileSizeLimit> full;
            if (readOnly) {
                locked = std::make_unique<ReadOnlyFolder>(m_dir->path());
                if (!locked->Ready())
                    QSKIP(qPrintable("the folder cannot be made read-only here: " + locked->Why()));
                QVERIFY(!db.Open());
                db.CreateTables();
            } else {
                full = std::make_unique<FileSizeLimit>(512);
            }
            for (int i = 1; i < tries; ++i)
                QVERIFY(!db.InsertAlarmLog(alarm(1, 0, 1, kNow + i)));
            QVERIFY(!insertOperation(db, QStringLiteral("while it cannot be written"), kNow + tries));
            QCOMPARE(db.HeldCount(), qMin(tries, limit));
            // The purge thread's tries fail as long as the folder takes no write.
            const int tried = db.HeldWriteTries();
            QTRY_VERIFY_WITH_TIMEOUT(db.HeldWriteTries() > tried + 1, 60000);
            QCOMPARE(db.HeldCount(), qMin(tries, limit));
        }
        QTRY_COMPARE_WITH_TIMEOUT(db.HeldCount(), 0, 60000);
        const int lost = qMax(tries - limit, 0);
        QList<int64_t> times;
        for (const AlarmLogRow &row : allAlarms(db).rows)
            times << row.time;
        QList<int64_t> expected;
        for (int i = readOnly ? 1 : 0; i < qMin(tries, limit + 1); ++i)
            expected << kNow + i;
        QCOMPARE(times, expected);
        QCOMPARE(allOperations(db).count, lost > 0 ? 0 : 1);
        QList<QList<int>> told{{CProcessInfoDb::LOG_NOT_WRITTEN, 0, 0}};
        if (lost > 0)
            told << QList<int>({CProcessInfoDb::LOG_ROWS_LOST, limit, 1});
        told << QList<int>({CProcessInfoDb::LOG_WRITTEN_AGAIN, qMin(tries, limit), lost});
        QCOMPARE(heard(), told);
        // Rows go straight to the file again.
        QVERIFY(db.InsertAlarmLog(alarm(2, 0, 1, kNow + 10)));
        QCOMPARE(heard().size(), told.size());
        CProcessInfoDb::SetHeldLimit(10000);
        db.SetTroubleListener(nullptr);
    }

    // A row the file refuses for what it holds is not held: held, it would keep every row after it
    // out of the file.
    void aRowRefusedForItselfIsNotHeld()
    {
        CProcessInfoDb db;
        db.SetDataDir(m_dir->path());
        db.SetCurrentUser(QStringLiteral("Jo Ann"));
        QVERIFY(db.Open());
        {
            // The operation table as another writer of the file made it, refusing one text.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(db.DatabasePath());
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"operaterJo Ann\"(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                          "receiveTime datetime, description VARCHAR(256) NOT NULL "
                                          "CHECK(description <> 'refused'))")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        db.CreateTables();
        QVERIFY(!insertOperation(db, QStringLiteral("refused"), kNow));
        QCOMPARE(db.HeldCount(), 0);
        QVERIFY(insertOperation(db, QStringLiteral("after it"), kNow + 1));
        QCOMPARE(allOperations(db).texts, QStringList{QStringLiteral("after it")});
        db.StopPurge();
    }

    // Rows written at once keep their order behind the held ones; the row the file refuses is left
    // out without keeping the others out.
    void aBatchWritesAroundARefusedRow()
    {
        CProcessInfoDb db;
        db.SetDataDir(m_dir->path());
        db.SetCurrentUser(QStringLiteral("Jo Ann"));
        QCOMPARE(db.InsertLogs({alarmRow(1, kNow)}), 0); // not open yet: held
        QVERIFY(makeRefusingOperationTable(db.DatabasePath()));
        QVERIFY(db.Open());
        db.CreateTables();
        QCOMPARE(db.InsertLogs({operationRow(QStringLiteral("first"), kNow + 1), alarmRow(2, kNow + 2),
                                operationRow(QStringLiteral("refused"), kNow + 3), alarmRow(3, kNow + 4),
                                operationRow(QStringLiteral("last"), kNow + 5)}),
                 4);
        QCOMPARE(db.HeldCount(), 0);
        QCOMPARE(alarmDevices(db), QList<int>({1, 2, 3}));
        const OperationRows ops = allOperations(db);
        QCOMPARE(ops.texts, QStringList({QStringLiteral("first"), QStringLiteral("last")}));
        QCOMPARE(ops.times, QList<int64_t>({kNow + 1, kNow + 5}));
        db.StopPurge();
    }

    // A full disk shows only at the commit of rows written at once: every one of them is held, with
    // those that come after, and all reach the file in their order once it takes writes again.
    void aBatchWhoseCommitFailsIsHeldWhole()
    {
        CProcessInfoDb db;
        db.SetDataDir(m_dir->path());
        db.SetCurrentUser(QStringLiteral("Jo Ann"));
        const NoticeLog notices(db);
        QVERIFY(db.Open());
        db.CreateTables();
        QCOMPARE(db.InsertLogs({alarmRow(1, kNow)}), 1);
        {
            FileSizeLimit full(512);
            QCOMPARE(db.InsertLogs(
                         {alarmRow(2, kNow + 1), operationRow(QStringLiteral("a"), kNow + 2), alarmRow(3, kNow + 3)}),
                     0);
            QCOMPARE(db.InsertLogs({alarmRow(4, kNow + 4), operationRow(QStringLiteral("b"), kNow + 5)}), 0);
            QCOMPARE(db.HeldCount(), 5);
            const int tried = db.HeldWriteTries();
            QTRY_VERIFY_WITH_TIMEOUT(db.HeldWriteTries() > tried + 1, 60000);
            QCOMPARE(db.HeldCount(), 5);
        }
        QTRY_COMPARE_WITH_TIMEOUT(db.HeldCount(), 0, 60000);
        QCOMPARE(db.InsertLogs({alarmRow(5, kNow + 6), operationRow(QStringLiteral("c"), kNow + 7)}), 2);
        QCOMPARE(alarmDevices(db), QList<int>({1, 2, 3, 4, 5}));
        QCOMPARE(allOperations(db).texts, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(
            notices.heard(),
            QList<QList<int>>({{CProcessInfoDb::LOG_NOT_WRITTEN, 0, 0}, {CProcessInfoDb::LOG_WRITTEN_AGAIN, 5, 0}}));
    }

    // Once the file takes writes again, rows that come before the held ones' next try are held behind
    // them rather than written ahead: the file keeps the order the rows came in.
    void rowsComingBeforeTheNextTryWaitBehindTheHeldOnes()
    {
        struct SlowTries
        {
            SlowTries() { CProcessInfoDb::SetPurgeTickMs(60000); }
            ~SlowTries() { CProcessInfoDb::SetPurgeTickMs(1); }
        } slow;
        CProcessInfoDb db;
        db.SetDataDir(m_dir->path());
        db.SetCurrentUser(QStringLiteral("Jo Ann"));
        QVERIFY(db.Open());
        db.CreateTables();
        QCOMPARE(db.InsertLogs({alarmRow(1, kNow)}), 1);
        {
            FileSizeLimit full(512);
            QCOMPARE(db.InsertLogs({alarmRow(2, kNow + 1)}), 0);
        }
        // The file could take these now, but the held row's next try is minutes away.
        QCOMPARE(db.InsertLogs({alarmRow(3, kNow + 2), operationRow(QStringLiteral("a"), kNow + 3)}), 0);
        QCOMPARE(db.HeldCount(), 3);
        QCOMPARE(alarmDevices(db), QList<int>{1});
        QCOMPARE(allOperations(db).count, 0);
        // Opened again, the next row brings the held ones first.
        db.Close();
        QVERIFY(db.Open());
        QCOMPARE(db.InsertLogs({alarmRow(4, kNow + 4)}), 1);
        QCOMPARE(db.HeldCount(), 0);
        QCOMPARE(alarmDevices(db), QList<int>({1, 2, 3, 4}));
        QCOMPARE(allOperations(db).texts, QStringList{QStringLiteral("a")});
        db.StopPurge();
    }

    // The statements kept between rows name the tables of the user they were written for, also
    // when the user changes between rows and back, and when a user's tables are made anew.
    void rowsFollowTheUserFromRowToRow()
    {
        auto db = openDb(QStringLiteral("Jo Ann"));
        QCOMPARE(db->InsertLogs({alarmRow(1, kNow), operationRow(QStringLiteral("Jo 1"), kNow)}), 2);
        db->SetCurrentUser(QStringLiteral("O'Brien"));
        db->CreateTables();
        QCOMPARE(db->InsertLogs({alarmRow(2, kNow), operationRow(QStringLiteral("O 1"), kNow)}), 2);
        db->SetCurrentUser(QStringLiteral("Jo Ann"));
        QCOMPARE(db->InsertLogs({alarmRow(3, kNow), operationRow(QStringLiteral("Jo 2"), kNow)}), 2);
        db->DropUserTables(QStringLiteral("O'Brien"));
        db->SetCurrentUser(QStringLiteral("O'Brien"));
        db->CreateTables();
        QCOMPARE(db->InsertLogs({alarmRow(4, kNow), operationRow(QStringLiteral("O 2"), kNow)}), 2);

        QCOMPARE(alarmDevices(*db, QStringLiteral("Jo Ann")), QList<int>({1, 3}));
        QCOMPARE(allOperations(*db, QStringLiteral("Jo Ann")).texts,
                 QStringList({QStringLiteral("Jo 1"), QStringLiteral("Jo 2")}));
        QCOMPARE(alarmDevices(*db, QStringLiteral("O'Brien")), QList<int>({4}));
        QCOMPARE(allOperations(*db, QStringLiteral("O'Brien")).texts, QStringList({QStringLiteral("O 2")}));
    }

    void singleRowsDeleted()
    {
        auto db = openDb(QStringLiteral("admin"));
        QVERIFY(db->InsertAlarmLog(alarm(1, 2, 3, kNow)));
        QVERIFY(db->InsertAlarmLog(alarm(1, 2, 3, kNow + 1)));
        QVERIFY(insertOperation(*db, QStringLiteral("a'b"), kNow));
        QVERIFY(insertOperation(*db, QStringLiteral("c d"), kNow + 1));
        QVERIFY(db->DeleteAlarmLog(alarm(1, 2, 3, kNow)));
        QVERIFY(db->DeleteOperateLog(kNow + 1));
        const AlarmRows alarms = allAlarms(*db);
        QCOMPARE(alarms.count, 1);
        QCOMPARE(alarms.rows[0].time, kNow + 1);
        QCOMPARE(allOperations(*db).texts, QStringList{QStringLiteral("a'b")});
    }

    void longDescriptionStaysInItsField()
    {
        auto db = openDb(QStringLiteral("admin"));
        // A text longer than the row's field, as another writer of the file may have left it.
        const QString longText = QString(300, QChar(0x00e9));
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(db->DatabasePath());
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO operateradmin(receiveTime,description)VALUES(?,?)")));
            q.addBindValue(CProcessInfoDb::TimeText(kNow));
            q.addBindValue(longText);
            QVERIFY(q.exec());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));

        struct
        {
            OperateLogRow row;
            char after[8];
        } guarded;
        std::memset(guarded.after, 'x', sizeof guarded.after);
        AlarmLogRow time;
        guarded.row.record = &time;
        OperateLogQuery q;
        q.startTime = 0;
        q.endTime = kNow + 1;
        q.rows = &guarded.row;
        q.limit = 1;
        QCOMPARE(db->QueryOperateLogs(q), 1);
        const QByteArray stored(guarded.row.description);
        QCOMPARE(stored.size(), 254); // 127 two-byte characters: no character is cut in half
        QCOMPARE(QString::fromUtf8(stored), longText.left(127));
        QCOMPARE(QByteArray(guarded.after, 8), QByteArray(8, 'x'));
        QCOMPARE(time.time, kNow);
    }

    void retentionFromSettings_data()
    {
        QTest::addColumn<QString>("alarmKey"); // null: no such key in "Config.ini"
        QTest::addColumn<QString>("systemKey");
        QTest::addColumn<int>("alarmsLeft"); // of rows stamped now, 1, 3 and 5 days ago
        QTest::addColumn<int>("operationsLeft");
        QTest::newRow("absent keeps everything") << QString() << QString() << 4 << 4;
        QTest::newRow("0 days empties both") << "0"
                                             << "0" << 0 << 0;
        QTest::newRow("3 days, cut-off row goes") << "3" << QString() << 2 << 4;
        QTest::newRow("system only") << QString() << "3" << 4 << 2;
        QTest::newRow("1 day and a retention past 1970") << "1"
                                                         << "99999" << 1 << 4;
        QTest::newRow("empty and not a number keep") << ""
                                                     << "soon" << 4 << 4;
        QTest::newRow("too many days") << "1"
                                       << "99999999999999999999" << 1 << 4;
        // Text that is no whole number keeps the log: read by its leading digits, each would purge
        // more than asked, "0.5" and "0 days" every row.
        QTest::newRow("a fraction, a unit") << "0.5"
                                            << "0 days" << 4 << 4;
        QTest::newRow("a control character, a negative") << QStringLiteral("1\x01") + "0"
                                                         << "-2" << 4 << 4;
    }

    void retentionFromSettings()
    {
        QFETCH(QString, alarmKey);
        QFETCH(QString, systemKey);
        QFETCH(int, alarmsLeft);
        QFETCH(int, operationsLeft);
        QDir(m_dir->path()).mkpath(QStringLiteral("bin"));
        QDir(m_dir->path()).mkpath(QStringLiteral("Organization"));
        {
            QSettings ini(m_dir->path() + QStringLiteral("/Organization/Config.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Basic/Init"), 1);
            if (!alarmKey.isNull())
                ini.setValue(QStringLiteral("Logs/AlarmLogSaveTime"), alarmKey);
            if (!systemKey.isNull())
                ini.setValue(QStringLiteral("Logs/SystemLogSaveTime"), systemKey);
        }
        CAppContext ctx(m_dir->path() + QStringLiteral("/bin"));

        auto db = openDb(QStringLiteral("Jo Ann"));
        for (int64_t age : {int64_t(0), kDay, 3 * kDay, 5 * kDay}) {
            QVERIFY(db->InsertAlarmLog(alarm(1, 0, 1, kNow - age)));
            QVERIFY(insertOperation(*db, QStringLiteral("it's %1").arg(age), kNow - age));
        }
        db->PurgeExpired(ctx.m_nAlarmLogSaveTime, ctx.m_nSystemLogSaveTime, kNow);
        QCOMPARE(allAlarms(*db).count, alarmsLeft);
        QCOMPARE(allOperations(*db).count, operationsLeft);
    }

    void purgeThreadPurgesAfterOpen()
    {
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        {
            auto writer = openDb(QStringLiteral("Jo Ann")); // retention unset: its purge keeps the rows
            QVERIFY(writer->InsertAlarmLog(alarm(1, 0, 1, now - 10 * kDay)));
            QVERIFY(writer->InsertAlarmLog(alarm(1, 0, 1, now - 60)));
            QVERIFY(insertOperation(*writer, QStringLiteral("old"), now - 10 * kDay));
            QVERIFY(insertOperation(*writer, QStringLiteral("new"), now - 60));
        }
        CAppContext *ctx = CAppContext::GetInstance();
        ctx->m_nAlarmLogSaveTime = 2;
        ctx->m_nSystemLogSaveTime = 2;
        auto db = openDb(QStringLiteral("Jo Ann"));
        QTRY_COMPARE(db->PurgeCount(), 1);
        db->StopPurge();
        ctx->m_nAlarmLogSaveTime = -1;
        ctx->m_nSystemLogSaveTime = -1;
        QCOMPARE(allAlarms(*db).count, 1);
        QCOMPARE(allOperations(*db).texts, QStringList{QStringLiteral("new")});
        QCOMPARE(logConnections().size(), 1); // the purge thread closed its own; this thread's is left
    }

    // The settings may be read again while the purge thread reads the retention: the thread
    // sanitizer sees any write that nothing orders with that read.
    void settingsReadAgainWhileThePurgeRuns()
    {
        CAppContext *ctx = CAppContext::GetInstance();
        auto db = openDb(QStringLiteral("Jo Ann"));
        QVERIFY(db);
        QElapsedTimer waited;
        waited.start();
        while (db->PurgeCount() == 0 && waited.elapsed() < 60000)
            ctx->ReadConfig();
        QCOMPARE(db->PurgeCount(), 1);
        db->StopPurge();
        ctx->m_nAlarmLogSaveTime = -1;
        ctx->m_nSystemLogSaveTime = -1;
    }

    // Without a data folder the log is still one database: the pump's alarm is found by the GUI.
    void withoutAFolderEveryThreadUsesOneLog()
    {
        CProcessInfoDb db;
        db.SetDataDir(QString());
        db.SetCurrentUser(QStringLiteral("Jo Ann"));
        QVERIFY(db.Open());
        db.CreateTables();
        bool inserted = false;
        std::thread pump([&] { inserted = db.InsertAlarmLog(alarm(4, 1, 1, kNow)); });
        pump.join();
        QVERIFY(inserted);
        QCOMPARE(allAlarms(db).count, 1);
        db.StopPurge();
    }

    void twoThreadsWriteAtOnce()
    {
        auto db = openDb(QStringLiteral("O'Brien"));
        const int perThread = 50;
        std::atomic<int> failures{0};
        auto writer = [&](int device) {
            for (int i = 0; i < perThread; ++i) {
                if (!db->InsertAlarmLog(alarm(device, i % 16, 1, kNow - i)))
                    ++failures;
                if (!insertOperation(*db, QStringLiteral("thread %1's row %2").arg(device).arg(i), kNow - i))
                    ++failures;
            }
        };
        std::thread pump(writer, 1);
        std::thread gui(writer, 2);
        pump.join();
        gui.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(allAlarms(*db).count, 2 * perThread);
        const OperationRows ops = allOperations(*db);
        QCOMPARE(ops.count, 2 * perThread);
        QVERIFY(ops.texts.contains(QStringLiteral("thread 2's row 49")));

        // The writers' connections closed with their threads, the purge thread's with its loop; this
        // thread's closes with the database.
        db->StopPurge();
        QCOMPARE(logConnections().size(), 1);
        db.reset();
        QCOMPARE(logConnections().size(), 0);
    }

    // A storm's rows must not cost a sync of the disk each: the journal is written ahead, whichever
    // thread opened the file first.
    void rowsGoToTheWriteAheadJournal()
    {
        CProcessInfoDb db;
        db.SetDataDir(m_dir->path());
        db.SetCurrentUser(QStringLiteral("Jo Ann"));
        bool inserted = false;
        std::thread pump([&] {
            db.Open();
            db.CreateTables();
            inserted = db.InsertAlarmLog(alarm(4, 1, 1, kNow));
        });
        pump.join();
        QVERIFY(inserted);
        QCOMPARE(allAlarms(db).count, 1);
        {
            QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
            probe.setDatabaseName(db.DatabasePath());
            QVERIFY(probe.open());
            QSqlQuery mode(QStringLiteral("PRAGMA journal_mode"), probe);
            QVERIFY(mode.next());
            QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        db.StopPurge();
    }

    void dataCenterOpensTheLogOfItsUser()
    {
        CDataCenter dc;
        dc.SetOrgDir(m_dir->path());
        dc.m_strCurrentUser = QStringLiteral("Jo Ann");
        dc.LoadAll();
        CProcessInfoDb *db = dc.GetProcessInfoDb();
        QCOMPARE(db->DatabasePath(), m_dir->path() + QStringLiteral("/ProcessInfo.db"));
        QVERIFY(insertOperation(*db, QStringLiteral("[Jo Ann]Login System"), kNow));
        QCOMPARE(allOperations(*db, QStringLiteral("Jo Ann")).count, 1);
    }
};

QTEST_GUILESS_MAIN(TestProcessInfoDb)
#include "TestProcessInfoDb.moc"
