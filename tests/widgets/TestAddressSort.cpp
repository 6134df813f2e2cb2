/*
 * Checks the sort key of address cells and the order a table gets from it. keys passes texts to
 * CIPTableWidgetItem::AddressKey and compares the result with a packed number: four dot-separated
 * parts, highest first, or -1 for text that is not an address. tableSortsAddressesNumerically
 * fills a one-column table with such items, sorts it, and expects the host names first, in text
 * order, then the addresses by value.
 */
#include <QTableWidget>
#include <QtTest>

#include "widgets/CIPTableWidgetItem.h"

// Address cells sort by the address's value; other texts before every address, by their text.
class TestAddressSort : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("key");
        QTest::newRow("address") << "192.168.1.1" << qint64(0xC0A80101);
        QTest::newRow("highest") << "255.255.255.255" << qint64(0xFFFFFFFF);
        // Missing trailing parts count as zero, so "10.1" is keyed like 10.1.0.0.
        QTest::newRow("short form") << "10.1" << qint64(0x0A010000);
        // An empty part between dots also counts as zero, so the 1 lands in the third byte.
        QTest::newRow("empty part") << "10..1" << qint64(0x0A000100);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("lone dot") << "." << qint64(0);
        // Each row from here is rejected with -1: a part above 255, a fifth part, letters, a
        // trailing blank, or a digit run too long.
        QTest::newRow("part over 255") << "10.0.0.256" << qint64(-1);
        QTest::newRow("fifth part") << "1.2.3.4.5" << qint64(-1);
        QTest::newRow("host name") << "cam.example" << qint64(-1);
        QTest::newRow("blank") << "10.0.0.1 " << qint64(-1);
        QTest::newRow("long digits") << "99999999999" << qint64(-1);
        // Text after an embedded NUL character is ignored, so the key is that of 10.0.0.1.
        QTest::newRow("stops at NUL") << QStringLiteral("10.0.0.1") + QChar(0) + QStringLiteral("x")
                                      << qint64(0x0A000001);
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(qint64, key);
        QCOMPARE(CIPTableWidgetItem::AddressKey(text), key);
    }

    void tableSortsAddressesNumerically()
    {
        QTableWidget table(0, 1);
        const QStringList texts{"192.168.1.1", "10.0.0.20", "zulu.example", "255.255.255.255",
                                "2.0.0.1",     "10.0.0.1",  "alpha.example"};
        for (const QString &text : texts) {
            table.insertRow(table.rowCount());
            table.setItem(table.rowCount() - 1, 0, new CIPTableWidgetItem(text));
        }
        table.sortItems(0, Qt::AscendingOrder);
        QStringList sorted;
        for (int row = 0; row < table.rowCount(); ++row)
            sorted << table.item(row, 0)->text();
        QCOMPARE(sorted,
                 (QStringList{"alpha.example", "zulu.example", "2.0.0.1", "10.0.0.1", "10.0.0.20", "192.168.1.1",
                              "255.255.255.255"}));
    }
};

QTEST_MAIN(TestAddressSort)
#include "TestAddressSort.moc"
