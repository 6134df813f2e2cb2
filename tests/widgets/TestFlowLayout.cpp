// The flow layout: rows that wrap at the right edge, the fixed tile size, the exchange of two
// tiles and the height it needs for a width.
#include <QtTest>

#include "widgets/FlowLayout.h"

#include <QPushButton>

class TestFlowLayout : public QObject
{
    Q_OBJECT

    // A page of `n` tiles of 190 x 122, gaps of 6, no margins, laid out in `width`.
    static QWidget *Page(int n, int width, FlowLayout **layout)
    {
        auto *page = new QWidget;
        *layout = new FlowLayout(page, 0, 6, 6);
        (*layout)->setFixedItemSize(QSize(190, 122));
        for (int i = 0; i < n; ++i) {
            auto *tile = new QPushButton(QString::number(i));
            (*layout)->addFixedWidget(tile);
        }
        (*layout)->setGeometry(QRect(0, 0, width, 1000));
        return page;
    }
    static QPoint At(FlowLayout *layout, int i) { return layout->itemAt(i)->geometry().topLeft(); }

private slots:
    void rowsWrapAtTheRightEdge_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::newRow("two a row") << 400 << QList<QPoint>{{0, 0}, {196, 0}, {0, 128}};
        // 190 + 6 + 190 = 386: the second tile fills the row exactly and stays on it.
        QTest::newRow("exact fit") << 386 << QList<QPoint>{{0, 0}, {196, 0}, {0, 128}};
        QTest::newRow("one pixel short") << 385 << QList<QPoint>{{0, 0}, {0, 128}, {0, 256}};
        // A tile wider than the page still gets a row of its own.
        QTest::newRow("narrower than a tile") << 100 << QList<QPoint>{{0, 0}, {0, 128}, {0, 256}};
        QTest::newRow("all in one row") << 1000 << QList<QPoint>{{0, 0}, {196, 0}, {392, 0}};
    }
    void rowsWrapAtTheRightEdge()
    {
        QFETCH(int, width);
        QFETCH(QList<QPoint>, places);
        FlowLayout *layout = nullptr;
        std::unique_ptr<QWidget> page(Page(places.size(), width, &layout));
        for (int i = 0; i < places.size(); ++i)
            QCOMPARE(At(layout, i), places[i]);
        QCOMPARE(layout->itemAt(0)->widget()->size(), QSize(190, 122));
        const int rows = places.last().y() / 128 + 1;
        QCOMPARE(layout->heightForWidth(width), rows * 122 + (rows - 1) * 6);
    }

    void swapExchangesTwoTilesOnly()
    {
        FlowLayout *layout = nullptr;
        std::unique_ptr<QWidget> page(Page(3, 1000, &layout));
        QWidget *first = layout->itemAt(0)->widget();
        QWidget *third = layout->itemAt(2)->widget();
        layout->swapItems(0, 2);
        layout->setGeometry(QRect(0, 0, 1000, 1000));
        QCOMPARE(layout->itemAt(0)->widget(), third);
        QCOMPARE(layout->itemAt(2)->widget(), first);
        QCOMPARE(third->geometry().topLeft(), QPoint(0, 0));
        // Positions that hold no item change nothing.
        layout->swapItems(0, 3);
        layout->swapItems(-1, 1);
        QCOMPARE(layout->itemAt(0)->widget(), third);
        QCOMPARE(layout->count(), 3);
    }

    void edgesOfTheItemList()
    {
        QWidget page;
        auto *layout = new FlowLayout(&page, 0, -1, -1);
        layout->setContentsMargins(50, 30, 50, 20);
        QCOMPARE(layout->heightForWidth(400), 50);
        QVERIFY(!layout->itemAt(-1));
        QVERIFY(!layout->takeAt(0));
        layout->setSpacing(4);
        QCOMPARE(layout->horizontalSpacing(), 4);
        QCOMPARE(layout->verticalSpacing(), 4);
        auto *tile = new QPushButton;
        layout->addFixedWidget(tile); // no fixed size yet: the widget keeps its own
        QCOMPARE(layout->count(), 1);
        QCOMPARE(tile->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(!layout->itemAt(1));
        // A taken item leaves the layout; the widget stays with its parent.
        delete layout->takeAt(0);
        QCOMPARE(layout->count(), 0);
        QCOMPARE(tile->parentWidget(), &page);
    }
};

QTEST_MAIN(TestFlowLayout)
#include "TestFlowLayout.moc"
