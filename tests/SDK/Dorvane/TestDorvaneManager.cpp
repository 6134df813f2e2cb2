// The Dorvane adapter's LAN search against a search library that answers as the test says.
#include "SDK/Dorvane/CDorvaneManager.h"

#include <QtTest>

extern int g_fakeSearchAnswers;

class TestDorvaneManager : public QObject
{
    Q_OBJECT
private slots:
    void lanSearchKeepsToTheCallersTable_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("result");
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("some") << 3 << 3 << true;
        // 150 answers exceed the caller's table, so the count and the writes are expected to stop
        // at SEARCH_DEVICE_MAX and the search still succeeds.
        QTest::newRow("more than the table") << 150 << int(SEARCH_DEVICE_MAX) << true;
    }
    void lanSearchKeepsToTheCallersTable()
    {
        QFETCH(int, answers);
        QFETCH(int, count);
        QFETCH(bool, result);
        // s_searchWaitMs is static, so it is set before the manager is built and holds for every
        // row.
        CDorvaneManager::s_searchWaitMs = 0;
        CDorvaneManager manager;
        manager.InitSDK(4);
        g_fakeSearchAnswers = answers;
        // One zeroed entry past SEARCH_DEVICE_MAX shows whether anything is written beyond the
        // table.
        std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX + 1);
        memset(out.data(), 0, out.size() * sizeof(VG_SEARCH_DEVICE_INFO));
        // Starting from -7 proves that found is written even when nothing answers.
        int found = -7;
        QCOMPARE(manager.SearchDevice(out.data(), &found), result);
        QCOMPARE(found, count);
        QCOMPARE(out[SEARCH_DEVICE_MAX].dwPort, 0u); // behind the table nothing is written
        if (count > 0) {
            // The last entry written carries port 2000 + count - 1, and devcFac carries the 4
            // passed to InitSDK.
            QCOMPARE(out[count - 1].dwPort, uint32_t(2000 + count - 1));
            QCOMPARE(out[count - 1].devcFac, 4u);
        }
    }
};

QTEST_GUILESS_MAIN(TestDorvaneManager)
#include "TestDorvaneManager.moc"
