// The check-list table with its check-all header, and the pager under it.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

#include "WidgetSkin.h"
#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPortTable.h"
#include "widgets/CTurePageWidget.h"

class TestTableHelpers : public QObject
{
    Q_OBJECT

    // A numbered table of `rows` rows 25 px high, 300 px high, with its header and pager.
    struct Setup
    {
        // Members are destroyed in reverse order, so the pager goes before the table it was handed
        // with setView.
        CPortTable table;
        CCheckBoxHeaderView *header;
        CTurePageWidget pager;
        // The header is made with the table as its Qt parent. Its first argument is the section
        // that holds the box, as headerBoxFollowsAHorizontalScroll shows for section 1.
        explicit Setup(int rows) : header(new CCheckBoxHeaderView(0, Qt::Horizontal, &table))
        {
            table.setColumnCount(2);
            table.setHorizontalHeader(header);
            table.verticalHeader()->setDefaultSectionSize(25);
            table.verticalHeader()->setMinimumSectionSize(25);
            // Turns on row numbering: column 0's items carry their row numbers as text, as
            // numbersFollowTheRowsWithoutAPaint checks.
            table.setRowNumbers();
            QObject::connect(header, &CCheckBoxHeaderView::sig_HeardCheck, &table, &CPortTable::slot_setAllChecked);
            for (int r = 0; r < rows; ++r) {
                table.insertRow(r);
                auto *check = new QTableWidgetItem;
                check->setCheckState(Qt::Unchecked);
                table.setItem(r, 0, check);
                // Column 1 counts down from rows to 1, so an ascending sort on it reverses the
                // rows; for 4 rows it reads 4, 3, 2, 1.
                table.setItem(r, 1, new QTableWidgetItem(QString::number(rows - r)));
            }
            // At 300 px with 25 px rows the pager counts 11 rows a page, as pagesOfATable checks.
            table.resize(400, 300);
            table.show();
            pager.setView(&table);
            pager.updatePageInfo();
        }
        QString Label(const char *name) const { return pager.findChild<QLabel *>(QLatin1String(name))->text(); }
    };

    // The columns where two pictures differ; an empty range (first > last) when they are alike.
    static QPair<int, int> ChangedColumns(const QImage &a, const QImage &b)
    {
        // first starts past the last column and last before the first, so alike pictures 300 px
        // wide give (300, -1).
        int first = a.width(), last = -1;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    first = qMin(first, x);
                    last = qMax(last, x);
                }
        return qMakePair(first, last);
    }

private slots:
    void initTestCase() { QVERIFY(WidgetSkin::Setup(1)); }

    void pagesOfATable()
    {
        Setup s(30);
        QVERIFY(QTest::qWaitForWindowExposed(&s.table));
        s.pager.updatePageInfo();
        // 30 rows at 11 a page split as 11 + 11 + 8, which makes three pages.
        QCOMPARE(s.pager.RowsPerPage(), 11);
        QCOMPARE(s.pager.PageCount(), 3);
        QCOMPARE(s.Label("labPage"), QStringLiteral("1/3"));
        // The page label follows the scroll bar by itself, without another updatePageInfo call:
        // value 1 reads as page 2.
        s.table.verticalScrollBar()->setValue(1);
        QCOMPARE(s.Label("labPage"), QStringLiteral("2/3"));
        s.pager.slot_btnLastclick();
        QCOMPARE(s.Label("labPage"), QStringLiteral("3/3"));
        s.pager.slot_btnFirstclick();
        QCOMPARE(s.table.verticalScrollBar()->value(), 0);

        // Scope records the message boxes shown while it lives. answerResult(1) queues an answer,
        // so the out-of-range box returns at once instead of waiting.
        CDialogSeam::Scope seam;
        CDialogSeam::answerResult(1);
        s.pager.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("4"));
        // Page 4 is past the 3 pages: one message box is shown and the table stays on the first
        // page.
        s.pager.slot_btnJumpclick();
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(CDialogSeam::shown().first().text, QStringLiteral("Page out of range!"));
        QCOMPARE(s.table.verticalScrollBar()->value(), 0);
    }

    void emptyTable()
    {
        Setup s(0);
        // An empty table shows 0 rows a page and still one page, 1/1.
        QCOMPARE(s.Label("labPageRowCount"), QStringLiteral("0"));
        QCOMPARE(s.Label("labPage"), QStringLiteral("1/1"));
    }

    // A page that counts its rows before its layout has sized the table: the figure follows the
    // table's size when it comes.
    void rowsPerPageFollowTheTablesSize()
    {
        Setup s(3);
        s.table.resize(400, 20);
        s.pager.updatePageInfo();
        // At 20 px no row fits. When the table grows back to 300 px, the label reads 11 without a
        // call to updatePageInfo.
        QCOMPARE(s.Label("labPageRowCount"), QStringLiteral("0"));
        s.table.resize(400, 300);
        QCOMPARE(s.Label("labPageRowCount"), QStringLiteral("11"));
        QCOMPARE(s.Label("labPage"), QStringLiteral("1/1"));
    }

    // A table lower than a row under its header has no rows per page to divide by: the pager
    // shows one page and its buttons leave the table where it is.
    void tableTooLowForARow_data()
    {
        QTest::addColumn<int>("height");
        // 30 px is above one row's 25 px but leaves no whole row under the header, so it counts as
        // 0 rows a page too.
        QTest::newRow("one row high") << 30;
        QTest::newRow("lower than a row") << 20;
    }
    void tableTooLowForARow()
    {
        QFETCH(int, height);
        Setup s(30);
        s.table.resize(400, height);
        // The scroll value 3 is set first, so the test can see that next, previous and GoToPage(2)
        // move nothing when rows per page are 0.
        s.table.verticalScrollBar()->setValue(3);
        s.pager.updatePageInfo();
        QCOMPARE(s.pager.RowsPerPage(), 0);
        QCOMPARE(s.Label("labPageRowCount"), QStringLiteral("0"));
        QCOMPARE(s.Label("labPage"), QStringLiteral("1/1"));
        s.pager.slot_btnNextclick();
        s.pager.slot_btnPreclick();
        s.pager.GoToPage(2);
        QCOMPARE(s.table.verticalScrollBar()->value(), 3);
        QCOMPARE(s.Label("labPage"), QStringLiteral("1/1"));
    }

    // Scrolled sideways, the box is drawn in its column, where a press on it lands.
    void headerBoxFollowsAHorizontalScroll()
    {
        QTableWidget table(2, 4);
        auto *header = new CCheckBoxHeaderView(1, Qt::Horizontal, &table);
        table.setHorizontalHeader(header);
        for (int c = 0; c < 4; ++c)
            table.setColumnWidth(c, 150);
        // Four 150 px columns in a 300 px table scroll per pixel, so a scroll value of 100 shifts
        // the header by exactly 100.
        table.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table.resize(300, 150);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.horizontalScrollBar()->setValue(100);
        QCOMPARE(header->offset(), 100);
        header->setChecked(Qt::Unchecked);
        // Grabbing the header unchecked and then checked, and diffing the two pictures, finds
        // where the box is drawn.
        const QImage off = header->viewport()->grab().toImage();
        header->setChecked(Qt::Checked);
        const QImage on = header->viewport()->grab().toImage();
        const QPair<int, int> changed = ChangedColumns(off, on);
        // The box is expected 16 px into section 1 and 15 px wide. Section 1 starts at 150 and is
        // shown at 150 - 100 = 50, so its place is columns 66 to 80.
        const int left = header->sectionViewportPosition(1) + 16;
        QVERIFY2(changed.first >= left && changed.second < left + 15 && changed.first <= changed.second,
                 qPrintable(QStringLiteral("box drawn in columns %1..%2, its place %3..%4")
                                .arg(changed.first)
                                .arg(changed.second)
                                .arg(left)
                                .arg(left + 14)));
    }

    // Inserts, removals and sorts renumber the rows below them by themselves, and no number
    // written counts as a change of a check mark.
    void numbersFollowTheRowsWithoutAPaint()
    {
        Setup s(4);
        // Reads column 0 of each row, giving "-" for a row with no item, as a fresh insert has.
        auto numbers = [&s] {
            QStringList texts;
            for (int r = 0; r < s.table.rowCount(); ++r)
                texts << (s.table.item(r, 0) ? s.table.item(r, 0)->text() : QStringLiteral("-"));
            return texts;
        };
        QSignalSpy changes(&s.table, &QTableWidget::cellChanged);
        // Sorting moves the items, yet column 0 reads 1 to 4 again, because the numbers are
        // rewritten for their new rows.
        s.table.sortItems(1, Qt::AscendingOrder);
        QCOMPARE(numbers(), (QStringList{"1", "2", "3", "4"}));
        s.table.removeRow(1);
        QCOMPARE(numbers(), (QStringList{"1", "2", "3"}));
        // The new row 0 has no item and shows "-"; the rows below it are renumbered 2 to 4.
        s.table.insertRow(0);
        QCOMPARE(numbers(), (QStringList{"-", "2", "3", "4"}));
        // grab forces a paint. The spy checks that no number written, before or during the paint,
        // raised cellChanged.
        s.table.grab();
        QCOMPARE(changes.size(), 0);
    }

    // The installed header's box follows column 0; checking all is one header update, no
    // cellChanged a row.
    void checkHeaderFollowsColumnZero()
    {
        CPortTable table;
        auto *header = new CCheckBoxHeaderView(0, Qt::Horizontal, &table);
        table.setColumnCount(2);
        // setCheckHeader installs the header as the horizontal header and also wires its check-all
        // signal, since no connect is made here.
        table.setCheckHeader(header);
        QCOMPARE(table.horizontalHeader(), static_cast<QHeaderView *>(header));
        table.setRowCount(3);
        for (int r = 0; r < 2; ++r) {
            auto *check = new QTableWidgetItem;
            check->setCheckState(Qt::Unchecked);
            table.setItem(r, 0, check);
        }
        QCOMPARE(header->checkState(), int(Qt::Unchecked));
        table.item(0, 0)->setCheckState(Qt::Checked);
        QCOMPARE(header->checkState(), int(Qt::PartiallyChecked));
        table.item(1, 0)->setCheckState(Qt::Checked);
        // Row 2 has no item yet and counts as unchecked, so two checked rows of three stay
        // partial.
        QCOMPARE(header->checkState(), int(Qt::PartiallyChecked)); // the row without an item
        table.setItem(2, 0, new QTableWidgetItem);
        table.item(2, 0)->setCheckState(Qt::Checked);
        QCOMPARE(header->checkState(), int(Qt::Checked));

        QSignalSpy changes(&table, &QTableWidget::cellChanged);
        emit header->sig_HeardCheck(false);
        QCOMPARE(changes.size(), 0);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(table.item(r, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(header->checkState(), int(Qt::Unchecked));
        table.slot_setAllChecked(true);
        QCOMPARE(header->checkState(), int(Qt::Checked));
        QCOMPARE(changes.size(), 0);
    }

    void headerChecksAllAndNumbersFollowASort()
    {
        Setup s(3);
        QVERIFY(QTest::qWaitForWindowExposed(&s.table));
        QSignalSpy checks(s.header, &CCheckBoxHeaderView::sig_HeardCheck);
        // From the partial state a press on the box checks all, and a second press unchecks all;
        // the signal carries true, then false.
        s.header->setChecked(Qt::PartiallyChecked);
        QTest::mousePress(s.header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(s.header->checkState(), int(Qt::Checked));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(s.table.item(r, 0)->checkState(), Qt::Checked);
        QTest::mousePress(s.header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(s.header->checkState(), int(Qt::Unchecked));
        QCOMPARE(checks.size(), 2);
        QCOMPARE(checks.at(0).at(0).toBool(), true);
        QCOMPARE(checks.at(1).at(0).toBool(), false);

        s.table.sortItems(1, Qt::AscendingOrder);
        // After the ascending sort, column 1 reads 1 first, and writeRowNumbers puts 1 to 3 back
        // in column 0.
        s.table.writeRowNumbers();
        QCOMPARE(s.table.item(0, 1)->text(), QStringLiteral("1"));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(s.table.item(r, 0)->text(), QString::number(r + 1));
    }
};

QTEST_MAIN(TestTableHelpers)
#include "TestTableHelpers.moc"
