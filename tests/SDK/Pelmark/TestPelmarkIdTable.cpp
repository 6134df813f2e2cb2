/*
 * Checks CPelmarkIdTable. Ids are handed out from 3000 upward, always the lowest free one first. A
 * full table gives 0 and logs a debug message, and released ids are reused. Register links an
 * adapter id to a vendor handle, and ToVendor and ToAdapter look that link up in either direction,
 * with -1 for an unknown id or a released one.
 */
#include "SDK/Pelmark/CPelmarkIdTable.h"

#include <QRegularExpression>
#include <QtTest>

class TestPelmarkIdTable : public QObject
{
    Q_OBJECT
private slots:
    void givesTheLowestFreeId();
    void failsWhenFullAndReusesFreedIds();
    void translatesBothWays();
};

void TestPelmarkIdTable::givesTheLowestFreeId()
{
    CPelmarkIdTable ids;
    QCOMPARE(ids.Allocate(), 3000);
    QCOMPARE(ids.Allocate(), 3001);
    QCOMPARE(ids.Allocate(), 3002);
    ids.Release(3001);
    // 3001 is free again after the release, and it is lower than the never-used 3003, so it comes
    // back first.
    QCOMPARE(ids.Allocate(), 3001);
    QCOMPARE(ids.Allocate(), 3003);
}

void TestPelmarkIdTable::failsWhenFullAndReusesFreedIds()
{
    CPelmarkIdTable ids;
    for (int i = 0; i < CPelmarkIdTable::SLOT_COUNT; ++i)
        QCOMPARE(ids.Allocate(), 3000 + i);
    // The ignore must be in place before the failing Allocate, or the expected debug line would
    // fail the test.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^freeport error-------------"));
    QCOMPARE(ids.Allocate(), 0);
    ids.Release(3500);
    // 3500 is released before 3200, but 3200 comes back first: reuse follows the lowest id, not
    // the order of release.
    ids.Release(3200);
    QCOMPARE(ids.Allocate(), 3200);
    QCOMPARE(ids.Allocate(), 3500);
}

void TestPelmarkIdTable::translatesBothWays()
{
    CPelmarkIdTable ids;
    const int login = ids.Allocate();
    const int stream = ids.Allocate();
    ids.Register(login, 17);
    ids.Register(stream, 0); // a vendor handle of 0 is a handle like any other
    QCOMPARE(ids.ToVendor(login), 17);
    QCOMPARE(ids.ToVendor(stream), 0);
    QCOMPARE(ids.ToAdapter(17), login);
    QCOMPARE(ids.ToAdapter(0), stream);
    QCOMPARE(ids.ToVendor(4999), -1);
    ids.Release(login);
    // Releasing an adapter id also drops its vendor link in both directions, while the other
    // registered id keeps its vendor handle 0.
    QCOMPARE(ids.ToVendor(login), -1);
    QCOMPARE(ids.ToAdapter(17), -1);
    QCOMPARE(ids.ToAdapter(0), stream);
}

QTEST_APPLESS_MAIN(TestPelmarkIdTable)
#include "TestPelmarkIdTable.moc"
