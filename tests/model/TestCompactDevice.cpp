/*
 * Tests CompactDevice, which can replace a Device element that has only attributes with a single
 * node whose Value is the element's printed text, such as "Device ID=\"2\" /". Text builds that
 * text, Rewrite swaps the node in place, and Element rebuilds the attributes into a scratch
 * element for reading. Either way the rendered document must print exactly as before. Elements
 * with children, with text, with another name, or with a value holding a cut UTF-8 sequence stay
 * full elements. First, Next and LinkEnd walk and append over both forms.
 */
#include "model/CompactDevice.h"
#include "model/XmlDocumentFile.h"

#include <QtTest>
#include <tinyxml.h>

// The compact form of a device element prints as the element did, and reads back as it was.
class TestCompactDevice : public QObject
{
    Q_OBJECT

private slots:
    void printsAndReadsAsTheElement_data()
    {
        QTest::addColumn<QByteArray>("markup");
        QTest::addColumn<QByteArray>("lateValue"); // set after the parse, where no file could hold it
        QTest::addColumn<int>("compact");          // 1 yes, 0 no, -1 as the round trip finds
        QTest::newRow("plain") << QByteArray("<Device ID=\"1\" bIp=\"0\" DevName=\"cam\" />") << QByteArray() << 1;
        QTest::newRow("no attributes") << QByteArray("<Device />") << QByteArray() << 1;
        QTest::newRow("quotes") << QByteArray("<Device A='say \"hi\"' B=\"it&apos;s\" C=\"&quot;'\" />") << QByteArray()
                                << 1;
        QTest::newRow("markup characters")
            << QByteArray("<Device A=\"&lt;&amp;&gt;\" B=\"\" C=\"  two  \" />") << QByteArray() << 1;
        QTest::newRow("control characters")
            << QByteArray("<Device A=\"&#x09;&#x0A;&#x0D;&#x1F;\" />") << QByteArray() << 1;
        QTest::newRow("utf-8") << QByteArray("<Device A=\"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\" />") << QByteArray() << 1;
        // A literal "&#x41;" is set after the parse, so whether it can be compact is left to the
        // round trip itself.
        QTest::newRow("hex reference text") << QByteArray("<Device A=\"x\" />") << QByteArray("&#x41;") << -1;
        // A truncated UTF-8 sequence keeps the element full.
        QTest::newRow("cut sequence") << QByteArray("<Device A=\"x\" />") << QByteArray("cut \xe6") << 0;
        QTest::newRow("child") << QByteArray("<Device ID=\"1\"><Sub /></Device>") << QByteArray() << 0;
        QTest::newRow("text") << QByteArray("<Device ID=\"1\">t</Device>") << QByteArray() << 0;
        QTest::newRow("other name") << QByteArray("<Devices ID=\"1\" />") << QByteArray() << 0;
    }

    void printsAndReadsAsTheElement()
    {
        QFETCH(QByteArray, markup);
        QFETCH(QByteArray, lateValue);
        QFETCH(int, compact);
        TiXmlDocument doc;
        doc.Parse(markup.constData(), nullptr, TIXML_ENCODING_UTF8);
        QVERIFY(!doc.Error());
        TiXmlElement *e = doc.RootElement();
        if (!lateValue.isEmpty())
            e->SetAttribute("A", lateValue.constData());
        // The trailing comment checks that the rewrite leaves the nodes after the element
        // untouched in the render.
        doc.LinkEndChild(new TiXmlComment("after"));
        const QByteArray before = XmlDocumentFile::Render(doc);

        std::string text;
        const bool made = CompactDevice::Text(*e, &text);
        if (compact >= 0)
            QCOMPARE(int(made), compact);
        TiXmlNode *n = CompactDevice::Rewrite(e, *e);
        QCOMPARE(n != e, made);
        QCOMPARE(CompactDevice::IsCompact(n), made);
        QCOMPARE(CompactDevice::IsDevice(n), made || QByteArray(n->Value()) == "Device");
        // The document must print the same whether the element was rewritten or not.
        QCOMPARE(XmlDocumentFile::Render(doc), before);
        if (!made)
            return;
        QCOMPARE(QByteArray(n->Value()), QByteArray::fromStdString(text));
        // Element fills this scratch element with the attributes, and back is read from it.
        TiXmlElement scratch("");
        const TiXmlElement *back = CompactDevice::Element(n, &scratch);
        QVERIFY(back);
        TiXmlDocument again;
        again.Parse(markup.constData(), nullptr, TIXML_ENCODING_UTF8);
        TiXmlElement *original = again.RootElement();
        if (!lateValue.isEmpty())
            original->SetAttribute("A", lateValue.constData());
        const TiXmlAttribute *x = back->FirstAttribute(), *y = original->FirstAttribute();
        // Names and values are compared pair by pair in order, and both lists must end together.
        for (; x && y; x = x->Next(), y = y->Next()) {
            QCOMPARE(QByteArray(x->Name()), QByteArray(y->Name()));
            QCOMPARE(QByteArray(x->Value()), QByteArray(y->Value()));
        }
        QVERIFY(!x && !y);
    }

    void changesKeepTheNodeWhileItCanStayCompact()
    {
        TiXmlDocument doc;
        doc.Parse("<DeviceInfo><Device ID=\"1\" /><Other /></DeviceInfo>", nullptr, TIXML_ENCODING_UTF8);
        TiXmlElement *box = doc.RootElement();
        TiXmlElement *device = box->FirstChildElement("Device");
        TiXmlNode *n = CompactDevice::Rewrite(device, *device);
        QVERIFY(CompactDevice::IsCompact(n));
        QCOMPARE(CompactDevice::First(box), n);
        QCOMPARE(CompactDevice::Next(n), nullptr);
        TiXmlElement changed("Device");
        changed.SetAttribute("ID", "2");
        // While the changed element can still be compact, the same node is kept and only its text
        // changes.
        QCOMPARE(CompactDevice::Rewrite(n, changed), n);
        QCOMPARE(QByteArray(n->Value()), QByteArray("Device ID=\"2\" /"));
        changed.SetAttribute("DevName", "cut \xe6");
        // A value that cannot be compact turns the node back into a full element in the same
        // place, still first under the box.
        TiXmlNode *full = CompactDevice::Rewrite(n, changed);
        QVERIFY(full->ToElement());
        QCOMPARE(CompactDevice::First(box), full);
        QCOMPARE(QByteArray(full->ToElement()->Attribute("DevName")), QByteArray("cut \xe6"));
        // LinkEnd appends after Other, and Next skips the non-device Other to reach it.
        TiXmlNode *added = CompactDevice::LinkEnd(box, changed);
        QCOMPARE(CompactDevice::Next(full), added);
        QCOMPARE(box->LastChild(), added);
    }
};

QTEST_GUILESS_MAIN(TestCompactDevice)
#include "TestCompactDevice.moc"
