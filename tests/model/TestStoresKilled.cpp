// Every store of the data folder saved by a process that is killed at random moments: after each
// kill the file is the old version or the new one, whole, and its loader reads it; after all the
// kills the program itself starts on the folder without a store to keep aside.
#include <QtTest>

#include "SaveKiller.h"
#include "StartTree.h"
#include "StoreCase.h"
#include "app/CAppContext.h"

#include <memory>

namespace {
const int kKills = 200;
// Enough records that a save takes more than one write call.
const int kRecords = 40;
} // namespace

class TestStoresKilled : public QObject
{
    Q_OBJECT

    std::unique_ptr<StartTree> m_tree;

    QString dataDir() const { return m_tree->path("Organization"); }

private slots:
    void initTestCase()
    {
        m_tree = std::make_unique<StartTree>();
        QVERIFY(m_tree->dir.isValid());
        m_tree->writeSound();
        CAppContext *context = CAppContext::GetInstance();
        context->m_strDataDir = dataDir();
        context->m_strUserInfoPath = dataDir() + "/userinfo.xml";
        context->m_strRoleInfoPath = dataDir() + "/roleinfo.xml";
        context->m_strViewInfoPath = dataDir() + "/viewinfo.xml";
    }

    void killedWhileSaving_data()
    {
        QTest::addColumn<QString>("store");
        for (const QString &name : StoreCase::Names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void killedWhileSaving()
    {
        QFETCH(QString, store);
        const StoreCase c = StoreCase::Make(store, dataDir(), kRecords);
        QVERIFY2(!c.path.isEmpty(), "the store could not be prepared");
        const KillFigures figures = SaveKiller::Run(c.path, kKills, c.save, c.load);
        QVERIFY2(figures.failure.isEmpty(), qPrintable(figures.failure));
        QCOMPARE(figures.kills, kKills);
        // A run whose kills all fell between saves would prove nothing.
        QVERIFY2(figures.duringSave > 0, "no kill fell inside a save");
        // Nor would one whose kills all left the same version.
        QVERIFY2(figures.versionA > 0 && figures.versionB > 0, "every kill left the same version");
    }

    // The program's own start on the folder the kills left: nothing damaged, nothing kept aside,
    // no store rewritten.
    void programStartsAfterTheKills()
    {
        QMap<QString, QByteArray> before;
        for (const QString &store : StoreCase::Names()) {
            before[store] = SaveKiller::Read(dataDir() + "/" + store);
            QVERIFY2(!before[store].isEmpty(), qPrintable(store + " is missing"));
        }
        const StartRun r = m_tree->run();
        QVERIFY2(r.finished, "the start hung");
        QVERIFY2(!r.crashed, r.output.constData());
        QVERIFY2(!r.output.contains("AddressSanitizer") && !r.output.contains("runtime error"), r.output.constData());
        QVERIFY2(r.exitCode == StartTree::kMainWindowClosed, r.output.constData());
        QVERIFY2(!r.output.contains("CInformation"), r.output.constData()); // nothing to tell
        for (const QString &store : StoreCase::Names()) {
            QVERIFY2(m_tree->copiesOf("Organization/" + store).isEmpty(), qPrintable(store + " was kept aside"));
            QVERIFY2(SaveKiller::Read(dataDir() + "/" + store) == before[store], qPrintable(store + " was rewritten"));
        }
    }
};

QTEST_GUILESS_MAIN(TestStoresKilled)
#include "TestStoresKilled.moc"
