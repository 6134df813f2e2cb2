// The JCSDK stand-in's LAN search against the device simulator: it listens for the duration it
// is given, as a search on a network does, and hears the devices as often as they answer.
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/vendor/JCSDK/JcSdk.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <cstring>

namespace {

std::atomic<int> g_answers{0};

void OnSearch(const JcSearchRecord *record)
{
    if (record && std::strcmp(record->address, "127.0.0.1") == 0)
        ++g_answers;
}

} // namespace

class TestJcSdk : public QObject
{
    Q_OBJECT
    DevsimTestProcess m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start({"name=\"bri\" family=\"Brisolt\" user=\"admin\" password=\"secret\""}));
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(JC_Init(-1) != 0);
        JC_SetCallbacks(nullptr, nullptr, nullptr, &OnSearch);
    }
    void cleanupTestCase() { JC_Cleanup(); }

    // A device answers again while the search listens: one search hears it more than once.
    void aSearchListensForItsDuration()
    {
        g_answers = 0;
        QVERIFY(JC_StartSearch(3, 60000) != 0);
        QTRY_VERIFY_WITH_TIMEOUT(g_answers >= 2, 60000);
    }

    // A new search and the clean-up end the search before, whatever its duration.
    void aSearchEndsWhenAnotherStartsOrTheSdkIsCleanedUp()
    {
        QVERIFY(JC_StartSearch(3, 600000) != 0);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(JC_StartSearch(3, 600000) != 0);
        JC_Cleanup();
        // Ten minutes were asked for; the waits end at once.
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        g_answers = 0;
        QCOMPARE(JC_StartSearch(3, 1000), 0); // cleaned up: no search
        QVERIFY(JC_Init(-1) != 0);
        JC_SetCallbacks(nullptr, nullptr, nullptr, &OnSearch);
        QVERIFY(JC_StartSearch(3, 1000) != 0);
        QTRY_VERIFY_WITH_TIMEOUT(g_answers >= 1, 60000);
    }
};

QTEST_GUILESS_MAIN(TestJcSdk)
#include "TestJcSdk.moc"
