/*
 * Table-driven checks of the static rules in CTabRules: how many tabs fit beside a reserved width,
 * the start-page cap, drag preview sizing, hit-testing of a window's tab strip, the choice of
 * window for a dragged tab, the geometry of a newly detached window, and which style sheet the
 * main window uses. Each *_data slot fills rows that the matching test slot reads back by column
 * name, so the names and types in addColumn and QFETCH must agree. No widget is created.
 */
#include <QtTest>

#include "mainwindow/CTabRules.h"

// Registers the vector of windows as a metatype so it can be a QTest data column and be read back
// with QFETCH; addColumn will not compile for an unregistered type.
Q_DECLARE_METATYPE(QVector<CTabRules::Window>)

class TestTabRules : public QObject
{
    Q_OBJECT
private slots:
    void capacity_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("reserved");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("visible");
        // The rows match capacity = (width - reserved) / 100 rounded down: (1024 - 424) / 100 = 6,
        // and 599 / 100 gives 5 in the rounding row. The visible count is the smaller of the tab
        // count and the capacity.
        QTest::newRow("all fit") << 1024 << 424 << 3 << 6 << 3;
        QTest::newRow("exactly full") << 1024 << 424 << 6 << 6 << 6;
        QTest::newRow("more than fit") << 1024 << 424 << 9 << 6 << 6;
        QTest::newRow("rounds down") << 1023 << 424 << 9 << 5 << 5;
        // A width below the reserved part leaves a negative remainder, and the capacity must clamp
        // to zero rather than go negative.
        QTest::newRow("narrower than the strip") << 300 << 424 << 2 << 0 << 0;
    }
    void capacity()
    {
        QFETCH(int, width);
        QFETCH(int, reserved);
        QFETCH(int, tabs);
        QFETCH(int, capacity);
        QFETCH(int, visible);
        QCOMPARE(CTabRules::Capacity(width, reserved), capacity);
        QCOMPARE(CTabRules::VisibleCount(tabs, capacity), visible);
    }

    void startPageCap()
    {
        // Seventeen tabs still leave room for one more start page, while eighteen or more refuse
        // it, so the total is held at eighteen.
        QVERIFY(CTabRules::CanAddStartPage(17));
        QVERIFY(!CTabRules::CanAddStartPage(18));
        QVERIFY(!CTabRules::CanAddStartPage(19));
    }

    void previewSize_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("preview");
        // The expected sizes fit the page into 300 by 300 and keep its aspect ratio. 600x900
        // scales by a third to 200x300, and 1280x720 scales to 300 wide, with 720*300/1280 =
        // 168.75 truncated to 168.
        QTest::newRow("tall") << QSize(600, 900) << QSize(200, 300);
        QTest::newRow("wide") << QSize(1280, 720) << QSize(300, 168);
        // A page already inside the box is not enlarged. A zero size yields an invalid QSize
        // rather than a scaled one.
        QTest::newRow("small keeps its size") << QSize(200, 100) << QSize(200, 100);
        QTest::newRow("square") << QSize(400, 400) << QSize(300, 300);
        QTest::newRow("empty") << QSize(0, 0) << QSize();
    }
    void previewSize()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, preview);
        QCOMPARE(CTabRules::PreviewSize(page), preview);
    }

    void stripBoundsAreExclusive_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        // The strip is the top 36 rows of the rect (100,100,400,300). Points on x=100, x=500 and
        // y=100 are outside it. y=135 is the last row inside, and y=136 = 100+36 is the first row
        // below.
        QTest::newRow("inside") << QPoint(150, 120) << true;
        QTest::newRow("left edge") << QPoint(100, 120) << false;
        QTest::newRow("right edge") << QPoint(500, 120) << false;
        QTest::newRow("top edge") << QPoint(150, 100) << false;
        QTest::newRow("below the strip") << QPoint(150, 136) << false;
        QTest::newRow("last row of the strip") << QPoint(150, 135) << true;
    }
    void stripBoundsAreExclusive()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        QCOMPARE(CTabRules::StripContains(QRect(100, 100, 400, 300), 36, point), inside);
    }

    void chooseDetached_data()
    {
        QTest::addColumn<QVector<CTabRules::Window>>("windows");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("opensHidden");
        // A default-constructed Window counts as hidden. Windows a and b are visible, side by side
        // with a 100-pixel gap between them.
        const CTabRules::Window hidden;
        CTabRules::Window a{true, QRect(0, 0, 400, 300)}, b{true, QRect(500, 0, 400, 300)};
        // (600,10) lies in b's strip, so b at index 2 wins even though a hidden window at index 1
        // comes earlier.
        QTest::newRow("strip of the second visible")
            << QVector<CTabRules::Window>{a, hidden, b} << QPoint(600, 10) << 2 << false;
        // Off every strip, the first hidden window, index 1, is chosen and opens to take the tab.
        QTest::newRow("first hidden elsewhere")
            << QVector<CTabRules::Window>{a, hidden, b} << QPoint(600, 200) << 1 << true;
        // The point lies inside the hidden window's rect, yet that window is picked only as the
        // first hidden one, not as a strip hit.
        QTest::newRow("hidden windows are no targets")
            << QVector<CTabRules::Window>{{false, a.geometry}, b} << QPoint(10, 10) << 0 << true;
        // With no hidden window and no strip under the point, the result is -1 and no window
        // opens.
        QTest::newRow("all visible, none hit") << QVector<CTabRules::Window>{a, b} << QPoint(450, 10) << -1 << false;
    }
    void chooseDetached()
    {
        QFETCH(QVector<CTabRules::Window>, windows);
        QFETCH(QPoint, point);
        QFETCH(int, window);
        QFETCH(bool, opensHidden);
        const CTabRules::Drop drop = CTabRules::ChooseDetached(windows, 36, point);
        QCOMPARE(drop.window, window);
        QCOMPARE(drop.opensHidden, opensHidden);
    }

    void detachedWindowOpensAtTheDropPoint()
    {
        // The new window's top-left is the drop point itself, and its size is 1024 by 768.
        QCOMPARE(CTabRules::DetachedGeometry(QPoint(640, 410)), QRect(640, 410, 1024, 768));
    }

    void mainSheet_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("sheet");
        // Only a single tab whose name equals the given start title gets the start-page sheet. Any
        // other count or name, zero tabs included, gets the general sheet.
        QTest::newRow("start page alone") << 1 << "new Tab"
                                          << "/newtabsheet.qss";
        QTest::newRow("start page and another") << 2 << "new Tab"
                                                << "/mystylesheet.qss";
        QTest::newRow("one page") << 1 << "Log"
                                  << "/mystylesheet.qss";
        QTest::newRow("empty") << 0 << ""
                               << "/mystylesheet.qss";
    }
    void mainSheet()
    {
        QFETCH(int, tabs);
        QFETCH(QString, first);
        QFETCH(QString, sheet);
        QCOMPARE(CTabRules::MainSheetName(tabs, first, QStringLiteral("new Tab")), sheet);
    }
};

// The appless main is enough, because only static rules are called.
QTEST_APPLESS_MAIN(TestTabRules)
#include "TestTabRules.moc"
