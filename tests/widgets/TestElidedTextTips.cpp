// Texts that a table cuts show whole in a tooltip, in the cells and in the header, also under the
// check-box header the pages put in; texts that fit and cells with their own tooltip are left alone.
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

#include "widgets/CCheckBoxHeaderView.h"
#include "widgets/CElidedTextTips.h"
#include "widgets/CPortTable.h"

// Each test function builds its own table, so no rows of the data table share a widget.
class TestElidedTextTips : public QObject
{
    Q_OBJECT

    // What a resting mouse over `pos` of `viewport` shows.
    static QString TipAt(QWidget *viewport, const QPoint &pos)
    {
        // The tooltip is hidden first, so one left over from an earlier call cannot make isVisible
        // true for a row that expects no tip.
        QToolTip::hideText();
        // The event carries the viewport-local position, which picks the cell or section, and the
        // global position where a tooltip would appear.
        QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
        // sendEvent delivers the event synchronously, so the tooltip is already shown or not when
        // the next line reads it.
        QApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    struct Table
    {
        CPortTable table;
        explicit Table(int width)
        {
            table.setColumnCount(2);
            table.setRowCount(1);
            // The check-list pages put their header in after building the table.
            table.setHorizontalHeader(new CCheckBoxHeaderView(0, Qt::Horizontal, &table));
            // Widths are set after the header is replaced, so they land on the sections of the
            // header the table ends up with.
            table.setColumnWidth(0, 40);
            table.setColumnWidth(1, width);
            table.resize(400, 200);
            table.show();
        }
        // The cell in row 0, column 1, in viewport coordinates, which TipAt expects.
        QPoint CellCentre() const { return table.visualItemRect(table.item(0, 1)).center(); }
        QPoint SectionCentre() const
        {
            const QHeaderView *header = table.horizontalHeader();
            // sectionViewportPosition gives the section's left edge in the header viewport, so the
            // centre is that edge plus half the section width, at half the header's height.
            return QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
        }
    };

private slots:
    void cutTextsShowWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ownTip");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("shown");
        const QString status = QStringLiteral("Offline (Cannot find network host)");
        // 80 px is too narrow for the status text, so both the cell and the header section show it
        // whole in a tooltip.
        QTest::newRow("cut") << 80 << status << QString() << true << status;
        QTest::newRow("fits") << 380 << status << QString() << false << QString();
        QTest::newRow("short text") << 80 << QStringLiteral("Online") << QString() << false << QString();
        // The text is still cut, so IsCut stays true, but the tip set by the caller wins over the
        // full text.
        QTest::newRow("own tip kept") << 80 << status << QStringLiteral("own") << true << QStringLiteral("own");
    }
    void cutTextsShowWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(QString, ownTip);
        QFETCH(bool, cut);
        QFETCH(QString, shown);
        Table t(width);
        auto *item = new QTableWidgetItem(text);
        if (!ownTip.isEmpty())
            item->setToolTip(ownTip);
        t.table.setItem(0, 1, item);
        // The header label of column 1 is the same text at the same width, so the section is cut
        // exactly when the cell is.
        t.table.setHorizontalHeaderLabels({QStringLiteral("All"), text});
        if (!ownTip.isEmpty())
            t.table.horizontalHeaderItem(1)->setToolTip(ownTip);
        // Geometry and fonts have to be settled before IsCut measures anything.
        QVERIFY(QTest::qWaitForWindowExposed(&t.table));
        QCOMPARE(CElidedTextTips::IsCut(&t.table, t.table.model()->index(0, 1)), cut);
        QCOMPARE(CElidedTextTips::IsCut(t.table.horizontalHeader(), 1), cut);
        QCOMPARE(TipAt(t.table.viewport(), t.CellCentre()), shown);
        QCOMPARE(TipAt(t.table.horizontalHeader()->viewport(), t.SectionCentre()), shown);
    }

    // An icon or a check box takes room from the text beside it.
    void iconAndCheckBoxTakeRoom()
    {
        Table t(200);
        const QString text = QStringLiteral("Offline (Locked) 12345");
        auto *item = new QTableWidgetItem(text);
        t.table.setItem(0, 1, item);
        QVERIFY(!CElidedTextTips::IsCut(&t.table, t.table.model()->index(0, 1)));
        const int fits = QFontMetrics(t.table.font()).horizontalAdvance(text);
        // Ten pixels of slack fit the text alone, but not beside a 12 px icon or a check box.
        t.table.setColumnWidth(1, fits + 10);
        QVERIFY(!CElidedTextTips::IsCut(&t.table, t.table.model()->index(0, 1)));
        QPixmap led(12, 12);
        led.fill(Qt::green);
        item->setIcon(QIcon(led));
        QVERIFY(CElidedTextTips::IsCut(&t.table, t.table.model()->index(0, 1)));
        // The icon is cleared first, so the check box is tested on its own.
        item->setIcon(QIcon());
        item->setCheckState(Qt::Unchecked);
        QVERIFY(CElidedTextTips::IsCut(&t.table, t.table.model()->index(0, 1)));
    }
};

QTEST_MAIN(TestElidedTextTips)
#include "TestElidedTextTips.moc"
