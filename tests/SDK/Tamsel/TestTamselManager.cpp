// What the adapter keeps of a LAN search: bounded, under its lock.
#include "SDK/Tamsel/CTamselManager.h"

#include <QtTest>
#include <thread>
#include <vector>

class TestTamselManager : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheAddressesThatFit_data();
    void keepsTheAddressesThatFit();
    void keepsAtMostTheCallersRoomFromManyThreads();
};

// The address field keeps at most 16 characters. A 17-character address is not cut short but
// dropped, so CopyFound reports 0 records.
void TestTamselManager::keepsTheAddressesThatFit_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("kept");
    QTest::newRow("15 characters") << QByteArray("192.168.100.200") << 1;
    QTest::newRow("16 characters") << QByteArray("192.168.100.2000") << 1;
    QTest::newRow("17 characters") << QByteArray("192.168.100.20000") << 0;
}

void TestTamselManager::keepsTheAddressesThatFit()
{
    QFETCH(QByteArray, address);
    QFETCH(int, kept);
    CTamselManager manager;
    // Port 0 is passed on purpose: the kept record reads 554, as checked below, so a zero port is
    // replaced by that value.
    manager.AddFound("02:00:00:00:00:01", address.constData(), 0);
    std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX);
    QCOMPARE(manager.CopyFound(out.data()), kept);
    if (kept) {
        QCOMPARE(QByteArray(out[0].szDevIP), address);
        QCOMPARE(out[0].dwPort, 554u);
        QCOMPARE(QByteArray(out[0].szPassWord), QByteArray("qirnu"));
    }
}

// Four threads add 40 records each, 160 in all with distinct ports from 1000 to 1339. CopyFound
// must still write no more than SEARCH_DEVICE_MAX of them.
void TestTamselManager::keepsAtMostTheCallersRoomFromManyThreads()
{
    CTamselManager manager;
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&manager, t] {
            for (int i = 0; i < 40; ++i)
                manager.AddFound("02:00:00:00:00:02", "127.0.0.1", 1000 + t * 100 + i);
        });
    for (auto &thread : threads)
        thread.join();
    // Guard entries past the caller's room stay untouched.
    std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX + 1);
    out.back().dwPort = 77;
    QCOMPARE(manager.CopyFound(out.data()), int(SEARCH_DEVICE_MAX));
    QCOMPARE(out.back().dwPort, 77u);
    // The last slot the caller gave holds a record a thread added, not a zeroed one, so the count
    // matches what was actually written.
    QVERIFY(out[SEARCH_DEVICE_MAX - 1].dwPort >= 1000u);
}

QTEST_GUILESS_MAIN(TestTamselManager)
#include "TestTamselManager.moc"
