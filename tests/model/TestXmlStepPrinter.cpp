/*
 * Checks that XmlStepPrinter, driven a few steps at a time, ends with exactly the text
 * TiXmlPrinter makes in one Accept walk of the same parsed document. For each row the reference is
 * printed once, with the same tab indent the printer gets. Then, for each step size, a fresh
 * printer is called until Print returns true, and its Text is compared byte for byte.
 */
#include "model/XmlStepPrinter.h"

#include <QtTest>
#include <tinyxml.h>

// The printer's text, whatever its steps, against TinyXML's own walk of the same document.
class TestXmlStepPrinter : public QObject
{
    Q_OBJECT

private slots:
    void printsAsTheWholeWalkAtEveryStep_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty document") << QByteArray();
        QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\" ?>");
        QTest::newRow("one empty element") << QByteArray("<a />");
        QTest::newRow("text inline, CDATA, comment")
            << QByteArray("<a x=\"1 &amp; 2\"><b>text &lt;here&gt;</b><c><![CDATA[raw <x>]]></c><!-- note --></a>");
        QTest::newRow("deep, then siblings on every level")
            << QByteArray("<?xml version=\"1.0\" ?><r><a><b><c><d k=\"v\" /></c><c2 /></b><b2>t</b2></a><a2 />"
                          "</r><tail /><!-- end -->");
        QTest::newRow("unknown nodes among elements") << QByteArray(
            "<DeviceInfo><!DOCTYPE x><Device ID=\"1\" /><?pi here?><Device ID=\"2\"><Ch n=\"1\" /></Device>"
            "</DeviceInfo>");
        QTest::newRow("text beside elements") << QByteArray("<a>before<b />after<c>in</c></a>");
    }

    void printsAsTheWholeWalkAtEveryStep()
    {
        QFETCH(QByteArray, xml);
        TiXmlDocument doc;
        // Only non-empty rows are parsed; the empty row leaves a document with no nodes, whose
        // whole walk yields empty text.
        if (!xml.isEmpty())
            doc.Parse(xml.constData());
        QVERIFY2(!doc.Error(), doc.ErrorDesc());
        TiXmlPrinter whole;
        whole.SetIndent("\t");
        doc.Accept(&whole);
        const QByteArray expected(whole.CStr(), static_cast<int>(whole.Size()));
        // A new printer for each size, so no run inherits another's progress; 1000 is far beyond
        // any row's node count.
        for (int step : {0, 1, 2, 3, 5, 1000}) {
            XmlStepPrinter printer(doc, "\t");
            int steps = 0;
            // Print returns true once the walk is complete; the counter turns a printer that never
            // finishes into a failure instead of a hang.
            while (!printer.Print(step))
                QVERIFY2(++steps < 1000, "never done");
            QVERIFY(printer.Done());
            QCOMPARE(printer.Text(), expected);
        }
    }
};

QTEST_APPLESS_MAIN(TestXmlStepPrinter)
#include "TestXmlStepPrinter.moc"
