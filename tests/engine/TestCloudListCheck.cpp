// Whether a cloud account's list came whole, from the answers its service gave: only such a list
// may remove what it does not name.
#include <QtTest>

#include "engine/CCloudListCheck.h"

// Data-driven tests that drive CCloudListCheck the way a caller would, then check Whole() and, for
// paged lists, how many pages the loop asked for before Page returned false.
class TestCloudListCheck : public QObject
{
    Q_OBJECT

private slots:
    // Pages of 4 asked for as the sign-in asks: each answer's count, then its entries' ids.
    void pagedLists_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QByteArrayList>("ids");
        QTest::addColumn<int>("asked"); // pages asked for before the check said stop
        QTest::addColumn<bool>("whole");
        const QByteArrayList six{"a", "b", "c", "d", "e", "f"};
        // Page(4,4) and Page(2,4) both ask for more, and Page(0,4) stops, so three pages are asked
        // and the four plus two ids make the list whole.
        QTest::newRow("full page, short page, empty page") << true << QList<int>{4, 2, 0} << six << 3 << true;
        QTest::newRow("pages shorter than asked") << true << QList<int>{2, 2, 2, 0} << six << 4 << true;
        QTest::newRow("a full last page, then an empty one")
            << true << QList<int>{4, 0} << QByteArrayList{"a", "b", "c", "d"} << 2 << true;
        // Page(0,4) stops at once, yet Whole stays false, so an empty answer never counts as a
        // complete list.
        QTest::newRow("an empty list") << true << QList<int>{0} << QByteArrayList() << 1 << false;
        // A negative count stops the paging on the first page, feeds no entries and leaves the
        // list not whole.
        QTest::newRow("a failed first page") << true << QList<int>{-1001} << QByteArrayList() << 1 << false;
        QTest::newRow("a failed later page")
            << true << QList<int>{4, -5100} << QByteArrayList{"a", "b", "c", "d"} << 2 << false;
        // A count of 5 for a page of 4 stops paging, and the loop feeds only the four ids that
        // fit.
        QTest::newRow("a page beyond the buffer")
            << true << QList<int>{5} << QByteArrayList{"a", "b", "c", "d"} << 1 << false;
        // Paging runs as in the first row, but a failed sign-in alone keeps the list from being
        // whole.
        QTest::newRow("a sign-in that failed") << false << QList<int>{4, 2, 0} << six << 3 << false;
        QTest::newRow("an entry without id") << true << QList<int>{3, 0} << QByteArrayList{"a", "", "c"} << 2 << false;
        // Page two repeats "d", so the third Page call stops; its entries h and i are still fed,
        // which is why ten ids are given.
        QTest::newRow("a repeated id (the list moved)")
            << true << QList<int>{4, 4, 4, 0} << QByteArrayList{"a", "b", "c", "d", "d", "e", "f", "g", "h", "i"} << 3
            << false;
    }

    void pagedLists()
    {
        QFETCH(bool, signedIn);
        QFETCH(QList<int>, counts);
        QFETCH(QByteArrayList, ids);
        QFETCH(int, asked);
        QFETCH(bool, whole);
        CCloudListCheck check(signedIn);
        // next runs across pages, so each page takes its ids from where the previous one stopped.
        int pages = 0, next = 0;
        for (int count : counts) {
            ++pages;
            const bool more = check.Page(count, 4);
            // Entries are fed even when Page said stop, capped by the count, the page size 4 and
            // the ids left; a negative count feeds none.
            for (int i = 0; i < count && i < 4 && next < ids.size(); ++i)
                check.Entry(ids.at(next++));
            // Stopping only after the page's entries mirrors a caller that reads the answer it got
            // before it quits.
            if (!more)
                break;
        }
        QCOMPARE(pages, asked);
        QCOMPARE(check.Whole(), whole);
    }

    // A list read at once into a buffer of 4: the count the service gave, the ids written.
    void listsReadAtOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArrayList>("ids");
        QTest::addColumn<bool>("whole");
        QTest::newRow("three") << 3 << QByteArrayList{"a", "b", "c"} << true;
        QTest::newRow("none") << 0 << QByteArrayList() << false;
        QTest::newRow("failed") << -8009 << QByteArrayList() << false;
        // A count equal to the buffer cannot show that nothing was left out, so it is not whole.
        QTest::newRow("a full buffer") << 4 << QByteArrayList{"a", "b", "c", "d"} << false;
        QTest::newRow("more than the buffer") << 9 << QByteArrayList{"a", "b", "c", "d"} << false;
        // One id of the three is empty, which spoils the list even though the count fits.
        QTest::newRow("fewer written than counted") << 3 << QByteArrayList{"a", "b", ""} << false;
    }

    void listsReadAtOnce()
    {
        QFETCH(int, count);
        QFETCH(QByteArrayList, ids);
        QFETCH(bool, whole);
        CCloudListCheck check(true);
        // Once takes the count before any entry, as Page does for each page.
        check.Once(count, 4);
        for (const QByteArray &id : ids)
            check.Entry(id);
        QCOMPARE(check.Whole(), whole);
    }
};

QTEST_GUILESS_MAIN(TestCloudListCheck)
#include "TestCloudListCheck.moc"
