#include "model/CThreadSqlConnection.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The connections of several threads to one SQLite file.
class TestThreadSqlConnection : public QObject
{
    Q_OBJECT

private slots:
    // A transaction that reads before it writes keeps its write when another connection writes in
    // between: it holds the file's write lock from its start, so the other waits for its end instead
    // of making it fail ("database is locked", which SQLite does not wait out).
    void aWriteThatReadsFirstIsNotLostToAnotherWriter()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("log.db"));
        CThreadSqlConnection connection(QStringLiteral("test"));
        QVERIFY(connection.Open(path));
        QSqlDatabase db = connection.Database();
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t(v INTEGER)")));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            // No wait: a write that would wait fails at once.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());

            QVERIFY(CThreadSqlConnection::BeginWrite(db));
            QSqlQuery read(db);
            QVERIFY(read.exec(QStringLiteral("SELECT count(*) FROM t")) && read.next());
            QCOMPARE(read.value(0).toInt(), 0);
            read.finish();
            QSqlQuery otherWrite(other);
            QVERIFY(!otherWrite.exec(QStringLiteral("INSERT INTO t VALUES(2)")));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO t VALUES(1)")));
            QVERIFY(db.commit());
            QVERIFY(otherWrite.exec(QStringLiteral("INSERT INTO t VALUES(2)")));
            otherWrite.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QSqlQuery rows(db);
        QVERIFY(rows.exec(QStringLiteral("SELECT v FROM t ORDER BY rowid")));
        QList<int> values;
        while (rows.next())
            values << rows.value(0).toInt();
        QCOMPARE(values, QList<int>({1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestThreadSqlConnection)
#include "TestThreadSqlConnection.moc"
