// The Ferrund adapter against a netsdk that answers as the test says: what it makes of the
// vendor's failures and of answers larger than the caller's table.
#include "FakeNetSdk.h"
#include "SDK/AdapterTestKit.h"
#include "SDK/Ferrund/CFerrundManager.h"

#include <QtTest>

using fake::State;

class TestFerrundManager : public QObject
{
    Q_OBJECT
private slots:
    void init() { State() = fake::NetSdkState(); }

    void refusedDataEntryStopsTheStream()
    {
        CFerrundManager manager;
        State().setDataResult = 0;
        kit::Sink sink;
        int error = -1;
        QCOMPARE(manager.StartRealPlay(3, 0, 1, 0, &kit::Sink::OnData, &sink, &error), 0);
        QCOMPARE(error, -10009);
        QVERIFY(State().calls.end() != std::find(State().calls.begin(), State().calls.end(), "stop 7"));
        // Nothing of the stream is kept: its data goes nowhere.
        const uint8_t bytes[40] = {};
        State().data(7, NS_DATA_STREAM, bytes, sizeof bytes, State().dataUser);
        QCOMPARE(sink.blockCount.load(), 0);
    }

    void noHandleFromTheVendorIsNoStream_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
    }
    void noHandleFromTheVendorIsNoStream()
    {
        QFETCH(int, vendor);
        CFerrundManager manager;
        State().realPlayResult = vendor;
        int error = -1;
        QCOMPARE(manager.StartRealPlay(3, 0, 1, 0, nullptr, nullptr, &error), 0);
        QCOMPARE(error, -11202);
    }

    void recordQueryNeverAnswersMoreThanItsPage_data()
    {
        QTest::addColumn<int>("claims");
        QTest::addColumn<int>("answered");
        QTest::newRow("within") << 7 << 7;
        QTest::newRow("beyond the page") << 500 << 50;
        QTest::newRow("negative") << -4 << 0;
    }
    void recordQueryNeverAnswersMoreThanItsPage()
    {
        QFETCH(int, claims);
        QFETCH(int, answered);
        CFerrundManager manager;
        State().findClaims = claims;
        RecordQueryInfo query = {};
        query.nPageSize = 50;
        kit::SearchAnswer answer;
        QCOMPARE(manager.QueryRecordFile(&query, &kit::SearchAnswer::OnAnswer, &answer), 0);
        QTRY_COMPARE_WITH_TIMEOUT(answer.calls.load(), 1, 60000);
        QCOMPARE(answer.lastCount.load(), answered);
    }

    void lanSearchKeepsToTheCallersTable()
    {
        CFerrundManager manager;
        manager.InitSDK(5);
        State().searchAnswers = 150;
        // The caller's table and, behind it, memory that must stay untouched.
        std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX + 1);
        memset(out.data(), 0, out.size() * sizeof(VG_SEARCH_DEVICE_INFO));
        int count = 0;
        QVERIFY(manager.SearchDevice(out.data(), &count, 0));
        QCOMPARE(count, int(SEARCH_DEVICE_MAX));
        QCOMPARE(out[SEARCH_DEVICE_MAX].dwPort, 0u);
        QCOMPARE(out[99].devcFac, 5u);
        QCOMPARE(out[99].devcType, 2u);
    }
};

QTEST_GUILESS_MAIN(TestFerrundManager)
#include "TestFerrundManager.moc"
