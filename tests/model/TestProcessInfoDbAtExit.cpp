#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/CAppContext.h"
#include "model/CProcessInfoDb.h"

// Each case makes and ends its own application object, as a program or a test's main does.
class TestProcessInfoDbAtExit : public QObject
{
    Q_OBJECT

private slots:
    void purgeThreadEndsWithTheApplication_data()
    {
        QTest::addColumn<int>("tickMs");
        // Asleep between passes, and purging as fast as the loop can test (the later rows also show
        // that every application object stops the databases of its own time).
        QTest::newRow("asleep") << 3600000;
        QTest::newRow("purging") << 1;
        QTest::newRow("asleep again") << 3600000;
    }

    void purgeThreadEndsWithTheApplication()
    {
        QFETCH(int, tickMs);
        CProcessInfoDb::SetPurgeTickMs(tickMs);
        QTemporaryDir dir;
        int argc = 1;
        char name[] = "test";
        char *argv[] = {name, nullptr};
        // The log outlives the application, as the never-released data center of a test does.
        std::unique_ptr<CProcessInfoDb> db;
        {
            QCoreApplication app(argc, argv);
            db = std::make_unique<CProcessInfoDb>();
            CAppContext::GetInstance()->m_nAlarmLogSaveTime = 1;
            CAppContext::GetInstance()->m_nSystemLogSaveTime = 1;
            db->SetDataDir(dir.path());
            db->SetCurrentUser(QStringLiteral("Jo Ann"));
            QVERIFY(db->Open());
            db->CreateTables();
            QVERIFY(db->IsPurgeRunning());
        }
        // Joined with the application: no purge and no connection can follow.
        QVERIFY(!db->IsPurgeRunning());
        const int purges = db->PurgeCount();
        db->StopPurge();
        QCOMPARE(db->PurgeCount(), purges);
    }
};

QTEST_APPLESS_MAIN(TestProcessInfoDbAtExit)
#include "TestProcessInfoDbAtExit.moc"
