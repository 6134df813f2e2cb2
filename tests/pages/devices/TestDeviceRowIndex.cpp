// The row index of a device table answers as a walk of the rows does, whatever happened to the rows
// since its last answer: rows added, removed, moved by a sort, items put in place or given other ids.
#include <QtTest>

#include "pages/devices/CDeviceRowIndex.h"

#include <QTableWidget>

namespace {
const int kColumn = 1;
const int kRole = Qt::UserRole;

enum Change {
    Nothing,
    InsertFirst,
    RemoveMiddle,
    SortDown,
    ReplaceItem,
    ChangeId,
    ClearAll,
    RenameOnly,
    RemoveFirstThrice,
    RemoveLast,
    RemoveTwoAtOnce,
    RemoveRepeatedId,
};

void AddRow(QTableWidget *table, int row, qint64 id)
{
    table->insertRow(row);
    auto *item = new QTableWidgetItem(QStringLiteral("device %1").arg(id));
    item->setData(kRole, id);
    table->setItem(row, kColumn, item);
}

// The row a walk from the top finds; -1 when none holds the id.
int Walk(const QTableWidget *table, qint64 id)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, kColumn) && table->item(row, kColumn)->data(kRole).toLongLong() == id)
            return row;
    return -1;
}
} // namespace

class TestDeviceRowIndex : public QObject
{
    Q_OBJECT

private slots:
    void answersAsTheWalkDoes_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("nothing") << int(Nothing);
        QTest::newRow("a row added on top") << int(InsertFirst);
        QTest::newRow("a row removed") << int(RemoveMiddle);
        QTest::newRow("sorted") << int(SortDown);
        QTest::newRow("an item put in place") << int(ReplaceItem);
        QTest::newRow("an item given another id") << int(ChangeId);
        QTest::newRow("all rows gone") << int(ClearAll);
        QTest::newRow("a new name only") << int(RenameOnly);
        QTest::newRow("the first row removed, three times") << int(RemoveFirstThrice);
        QTest::newRow("the last row removed") << int(RemoveLast);
        QTest::newRow("two rows removed at once") << int(RemoveTwoAtOnce);
        QTest::newRow("the first row of a repeated id removed") << int(RemoveRepeatedId);
    }
    void answersAsTheWalkDoes()
    {
        QFETCH(int, change);
        QTableWidget table(0, 3);
        for (int i = 0; i < 5; ++i)
            AddRow(&table, i, 10 + i);
        if (Change(change) == RemoveRepeatedId)
            AddRow(&table, 5, 11);
        CDeviceRowIndex index(table.model(), kColumn, kRole);
        for (qint64 id = 10; id < 15; ++id)
            QCOMPARE(index.Row(id), int(id - 10));
        QCOMPARE(index.Row(99), -1);

        switch (Change(change)) {
        case Nothing: break;
        case InsertFirst: AddRow(&table, 0, 20); break;
        case RemoveMiddle: table.removeRow(2); break;
        case SortDown: table.sortItems(kColumn, Qt::DescendingOrder); break;
        case ReplaceItem: {
            auto *item = new QTableWidgetItem(QStringLiteral("other"));
            item->setData(kRole, 21);
            table.setItem(3, kColumn, item);
            break;
        }
        case ChangeId: table.item(1, kColumn)->setData(kRole, 22); break;
        case ClearAll: table.setRowCount(0); break;
        case RenameOnly: table.item(4, kColumn)->setText(QStringLiteral("renamed")); break;
        case RemoveFirstThrice:
            for (int i = 0; i < 3; ++i) {
                table.removeRow(0);
                QCOMPARE(index.Row(11 + i), 0);
            }
            break;
        case RemoveLast: table.removeRow(4); break;
        case RemoveTwoAtOnce: table.model()->removeRows(1, 2); break;
        case RemoveRepeatedId: table.removeRow(1); break;
        }
        // The ids new to the table first: a stale hit would make the index anew before them.
        for (qint64 id : {20, 21, 22, 99, 10, 11, 12, 13, 14})
            QCOMPARE(index.Row(id), Walk(&table, id));
    }

    // Goes with its table.
    void belongsToTheTable()
    {
        auto *table = new QTableWidget(1, 2);
        QPointer<CDeviceRowIndex> index = new CDeviceRowIndex(table->model(), kColumn, kRole);
        delete table;
        QVERIFY(index.isNull());
    }
};

QTEST_MAIN(TestDeviceRowIndex)
#include "TestDeviceRowIndex.moc"
