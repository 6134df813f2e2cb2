#include <QtTest>

#include "LoweredSizeBound.h"
#include "core/XmlTextLimits.h"
#include "model/XmlElementStream.h"
#include "model/XmlFileReader.h"
#include "model/XmlFileWriter.h"

#include <sys/stat.h>
#include <tinyxml.h>

// The reader every XML file of the program goes through: what counts as damaged, and that no
// text, however hostile, reaches TinyXML's recursive parser nested deeper than the limit.
class TestXmlFileReader : public QObject
{
    Q_OBJECT

    static int depthOf(const TiXmlNode *node)
    {
        int deepest = 0;
        for (const TiXmlElement *e = node->FirstChildElement(); e; e = e->NextSiblingElement())
            deepest = std::max(deepest, 1 + depthOf(e));
        return deepest;
    }

    // Texts of 4 MB whose time goes on one kind of node each.
    static void LongTexts()
    {
        QTest::addColumn<QByteArray>("text");
        const int megabytes = 4 << 20;
        QTest::newRow("many elements") << "<L>" + QByteArray("<a/>").repeated(megabytes / 4) + "</L>";
        QTest::newRow("a long comment") << "<L><!--" + QByteArray(megabytes, 'c') + "--></L>";
        QTest::newRow("a long text") << "<L>" + QByteArray(megabytes, 't') + "</L>";
        QTest::newRow("a long text with references") << "<L>" + QByteArray("&amp;").repeated(megabytes / 5) + "</L>";
        QTest::newRow("a long quoted value") << "<L v='" + QByteArray(megabytes, 'v') + "'/>";
        QTest::newRow("a long unquoted value") << "<L v=" + QByteArray(megabytes, 'v') + "/>";
    }

private slots:
    void soundAndDamagedTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("elements"); // top-level elements TinyXML keeps

        const int loaded = XmlFileReader::LOADED, damaged = XmlFileReader::DAMAGED;
        const QByteArray decl = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
        QTest::newRow("sound") << decl + "<A x=\"1\"><B/></A>\n<C />\n" << loaded << 2;
        QTest::newRow("empty element last") << QByteArray("<A/>") << loaded << 1;
        QTest::newRow("white space only") << QByteArray(" \n\t") << int(XmlFileReader::MISSING) << 0;
        QTest::newRow("every kind of white space") << QByteArray(" \t\n\v\f\r") << int(XmlFileReader::MISSING) << 0;
        QTest::newRow("white space around a stray byte") << QByteArray("\v\fx\r") << damaged << 0;
        QTest::newRow("stray bytes between top-level elements") << decl + "<A/>x<C/>" << damaged << 1;
        QTest::newRow("stray bytes after the last element") << decl + "<A/>\n}" << damaged << 1;
        QTest::newRow("stray bytes before the first element") << "x" + decl + "<A/>" << damaged << 0;
        QTest::newRow("NUL byte between elements") << QByteArray("<A/>\0<C/>", 9) << damaged << 1;
        QTest::newRow("NUL byte inside an element") << QByteArray("<A>\0</A>", 8) << damaged << 1;
        QTest::newRow("trailing NUL bytes") << QByteArray("<A/>\0\0\0", 7) << damaged << 1;
        QTest::newRow("cut inside an attribute") << QByteArray("<A><B x=\"12") << damaged << 1;
        QTest::newRow("cut inside a closing tag") << QByteArray("<A><B/></") << damaged << 1;
        QTest::newRow("binary garbage") << QByteArray("\x01\x02\xff\xfe\x80<\x00\x9c", 8) << damaged << 0;
        QTest::newRow("UTF-8 lead byte at the end") << QByteArray("<A x=\"\xf0") << damaged << 1;
        QTest::newRow("UTF-8 lead byte at the end of text") << QByteArray("<A>\xf0") << damaged << 1;
        QTest::newRow("closing markup inside values and comments")
            << QByteArray("<A x=\"/></A>\"><!-- </A> --><![CDATA[</A>]]></A>") << loaded << 1;
    }
    void soundAndDamagedTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(int, elements);
        TiXmlDocument doc;
        QCOMPARE(int(XmlFileReader::Parse(text, &doc)), result);
        int count = 0; // what was read before the damage stays, for a caller that wants it
        for (const TiXmlElement *e = doc.FirstChildElement(); e; e = e->NextSiblingElement())
            ++count;
        QCOMPARE(count, elements);
    }

    // Each text closes in a way TinyXML does not take for a close ("/>" in text, in a value, in a
    // comment, a character reference or a UTF-8 sequence that swallows "</"): the parser keeps
    // descending, and so must the count.
    void nestingIsCountedAsTheParserReads_data()
    {
        QTest::addColumn<QByteArray>("level");
        QTest::newRow("elements") << QByteArray("<a>");
        QTest::newRow("\"/>\" in text") << QByteArray("<a>/>");
        QTest::newRow("\"/>\" in a value") << QByteArray("<a x=\"/>\">");
        QTest::newRow("\"</a>\" in a value") << QByteArray("<a x='</a>'>");
        QTest::newRow("\"</a>\" in a comment") << QByteArray("<a><!--</a>-->");
        QTest::newRow("\"</a>\" in CDATA") << QByteArray("<a><![CDATA[</a>]]>");
        QTest::newRow("\"</a>\" in a declaration value") << QByteArray("<a><?xml version='</a>'?>");
        QTest::newRow("\"</a>\" after a UTF-8 lead byte") << QByteArray("<a>\xf0</a>");
        QTest::newRow("\"</a>\" inside a character reference") << QByteArray("<a>&#x</a>x1;");
        QTest::newRow("\"</a>\" after a UTF-8 lead byte in a value") << QByteArray("<a x=\"\xe3</\">");
        QTest::newRow("element names of high bytes") << QByteArray("<\xc3\xa9>");
    }
    void nestingIsCountedAsTheParserReads()
    {
        QFETCH(QByteArray, level);
        for (int levels : {200, 100000}) {
            const QByteArray text = level.repeated(levels);
            TiXmlDocument doc;
            const int result = XmlFileReader::Parse(text, &doc); // must not overflow the stack
            QCOMPARE(result, int(XmlFileReader::DAMAGED));       // never closed
            QVERIFY(depthOf(&doc) <= 256);
            if (levels == 200 && !QByteArray(QTest::currentDataTag()).contains("lead byte"))
                QCOMPARE(depthOf(&doc), 200); // below the limit everything is read
        }
    }

    // Texts pieced together from the markup the walk must read as the parser does, each piece
    // repeated far past the limit: whatever TinyXML builds stays within it. Fixed seed.
    void mixedMarkupNeverNestsPastTheLimit()
    {
        const QList<QByteArray> pieces = {
            "<a>",          "<a b='", "<a b=\"",   "'>",   "\">",  "</a>",   "/>",
            "<!--",         "-->",    "<![CDATA[", "]]>",  "&#x",  "&#",     "x1;",
            "1;",           "&amp;",  "\xf0",      "\xe3", "\xc3", "<?xml ", "<?xml version='",
            "<!",           ">",      " ",         "=",    "text", "<_",     "<\xc3\xa9 c=d>",
            "\xef\xbb\xbf", "<b/>"};
        quint32 seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7fff;
        };
        int deepest = 0;
        for (int round = 0; round < 400; ++round) {
            QByteArray text;
            while (text.size() < 20000) {
                const QByteArray &piece = pieces.at(int(next() % pieces.size()));
                text += piece.repeated(1 + int(next() % 400));
            }
            TiXmlDocument doc;
            XmlFileReader::Parse(text, &doc);
            QVERIFY2(depthOf(&doc) <= 256, qPrintable(QString("round %1").arg(round)));
            deepest = std::max(deepest, depthOf(&doc));
        }
        QCOMPARE(deepest, 256); // the texts do reach the limit
    }

    void deepButSoundFileIsCutAtTheLimit()
    {
        const QByteArray text = QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300);
        QCOMPARE(XmlFileReader::CutAtLimits(text), 256 * 3);
        TiXmlDocument doc;
        QCOMPARE(int(XmlFileReader::Parse(text, &doc)), int(XmlFileReader::DAMAGED));
        const QByteArray shallow = QByteArray("<a>").repeated(256) + QByteArray("</a>").repeated(256);
        QCOMPARE(XmlFileReader::CutAtLimits(shallow), shallow.size());
        QCOMPARE(int(XmlFileReader::Parse(shallow, &doc)), int(XmlFileReader::LOADED));
    }

    // TinyXML compares each attribute of an element with all before it: an element beyond the
    // bound is cut off as an element nested too deep is, whatever follows; attributes inside a
    // value or a comment are no attributes.
    void attributesPerElementAreBounded_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("element"); // %1: the attributes
        QTest::addColumn<bool>("loaded");
        QTest::newRow("at the bound") << 128 << QByteArray("<B%1/>") << true;
        QTest::newRow("one beyond") << 129 << QByteArray("<B%1/>") << false;
        QTest::newRow("one beyond, open element") << 129 << QByteArray("<B%1></B>") << false;
        QTest::newRow("a hundred thousand") << 100000 << QByteArray("<B%1/>") << false;
        QTest::newRow("in a value") << 100000 << QByteArray("<B v='%1'/>") << true;
        QTest::newRow("in a comment") << 100000 << QByteArray("<!--%1--><B/>") << true;
        // Bytes above ASCII are name characters to the parser.
        QTest::newRow("non-ASCII name, at the bound") << 128 << QByteArray("<\xc3\xa9%1/>") << true;
        QTest::newRow("non-ASCII name, one beyond") << 129 << QByteArray("<\xc3\xa9%1/>") << false;
    }
    void attributesPerElementAreBounded()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, element);
        QFETCH(bool, loaded);
        QByteArray attributes;
        for (int i = 0; i < count; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        const QByteArray head = "<A><C x=\"1\"/>";
        const QByteArray text = head + element.replace("%1", attributes) + "</A>";
        QCOMPARE(XmlFileReader::CutAtLimits(text), loaded ? text.size() : head.size());
        TiXmlDocument doc;
        QCOMPARE(int(XmlFileReader::Parse(text, &doc)), int(loaded ? XmlFileReader::LOADED : XmlFileReader::DAMAGED));
        // What stands before the element is read.
        QVERIFY(doc.FirstChildElement("A") && doc.FirstChildElement("A")->FirstChildElement("C"));
    }

    // A file larger than any store is not read at all, and kept aside by a move, not a copy.
    void filesBeyondTheSizeBoundAreNotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/data.xml";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("<A/>") == 4);
        QVERIFY(file.resize(XmlFileReader::MAX_FILE_SIZE + 1)); // sparse
        file.close();
        TiXmlDocument doc;
        QCOMPARE(int(XmlFileReader::Load(path, &doc)), int(XmlFileReader::DAMAGED));
        QVERIFY(!doc.FirstChildElement());
        QByteArray bytes = "left";
        QCOMPARE(int(XmlFileReader::Read(path, 3, &bytes)), int(XmlFileReader::DAMAGED));
        QVERIFY(bytes.isEmpty());
        QCOMPARE(XmlFileReader::KeepAside(path), path + ".damaged");
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path + ".damaged").size(), qint64(XmlFileReader::MAX_FILE_SIZE) + 1);

        // At the bound it is read.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("<A/>") == 4);
        file.close();
        QCOMPARE(int(XmlFileReader::Read(path, 4, &bytes)), int(XmlFileReader::LOADED));
        QCOMPARE(bytes, QByteArray("<A/>"));
    }

    // The writer and the reader share one bound: what the writer writes the reader reads whole,
    // and a text the reader would refuse (its size, nesting or attributes one beyond) is not
    // written: the old file stays. The size bound is lowered here; the device import's test
    // meets the real one.
    void theWriterWritesNothingTheReaderRefuses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("written");
        const int bound = 4096;
        const QByteArray head = "<A v=\"", tail = "\"/>";
        const QByteArray atSize = head + QByteArray(bound - head.size() - tail.size(), 'x') + tail;
        QTest::newRow("size at the bound") << atSize << true;
        QTest::newRow("size one byte beyond") << QByteArray(atSize).insert(head.size(), 'x') << false;
        const auto nested = [](int depth) {
            return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
        };
        QTest::newRow("nesting at the limit") << nested(XmlTextLimits::MAX_NESTING) << true;
        QTest::newRow("nesting one beyond") << nested(XmlTextLimits::MAX_NESTING + 1) << false;
        const auto attributed = [](int count) {
            QByteArray e = "<B";
            for (int i = 0; i < count; ++i)
                e += " a" + QByteArray::number(i) + "=\"\"";
            return e + "/>";
        };
        QTest::newRow("attributes at the limit") << attributed(XmlTextLimits::MAX_ATTRIBUTES) << true;
        QTest::newRow("attributes one beyond") << attributed(XmlTextLimits::MAX_ATTRIBUTES + 1) << false;
    }
    void theWriterWritesNothingTheReaderRefuses()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.path() + "/store.xml";
        const QByteArray old = "<Old/>\n";
        QVERIFY(XmlFileWriter::Write(path, old));
        LoweredSizeBound bound(4096);
        XmlFileWriter::Result why = XmlFileWriter::WRITTEN;
        QCOMPARE(XmlFileWriter::Write(path, text, &why), written);
        QCOMPARE(int(why), int(written ? XmlFileWriter::WRITTEN : XmlFileWriter::TOO_LARGE));
        QByteArray bytes;
        QCOMPARE(int(XmlFileReader::Read(path, XmlFileReader::SizeBound(), &bytes)), int(XmlFileReader::LOADED));
        QCOMPARE(bytes, written ? text : old);
        TiXmlDocument doc;
        QCOMPARE(int(XmlFileReader::Load(path, &doc)), int(XmlFileReader::LOADED));
        // Nothing but the file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"store.xml"});
    }

    void pipesAndFoldersAreNotOpened()
    {
        QTemporaryDir dir;
        const QString fifo = dir.path() + "/data.xml";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TiXmlDocument doc;
        QCOMPARE(int(XmlFileReader::Load(fifo, &doc)), int(XmlFileReader::NOT_A_FILE)); // would block when opened
        QVERIFY(QDir(dir.path()).mkdir("folder.xml"));
        QCOMPARE(int(XmlFileReader::Load(dir.path() + "/folder.xml", &doc)), int(XmlFileReader::NOT_A_FILE));
        QCOMPARE(int(XmlFileReader::Load(dir.path() + "/none.xml", &doc)), int(XmlFileReader::MISSING));
        QCOMPARE(XmlFileReader::KeepAside(fifo), QString());
    }

    // The element-by-element reading's walk of the whole text (after the last node is read) is
    // asked to go on as the reading is: a stop given there ends it at once, whatever the text holds
    // that the walk spends its time on, so that an import's Cancel is not kept waiting for it.
    void aStopAfterTheLastNodeEndsTheWalk_data() { LongTexts(); }
    void aStopAfterTheLastNodeEndsTheWalk()
    {
        QFETCH(QByteArray, text);
        struct StopAtTheEnd : XmlElementStream::Visitor
        {
            int asksAtTheEnd = 0;
            bool Element(int, const TiXmlElement &) override { return true; }
            bool Going(qint64 offset, qint64 size) override
            {
                if (offset < size)
                    return true;
                ++asksAtTheEnd;
                return false;
            }
        } visitor;
        QCOMPARE(int(XmlElementStream::Parse(text, &visitor)), int(XmlElementStream::STOPPED));
        QCOMPARE(visitor.asksAtTheEnd, 1);
    }

    // The reading asks to go on within any node that can be long, not only between nodes, so that
    // a stop is heard within a few hundred kilobytes of any text the size bound admits.
    void aStopIsHeardWithinALongNode_data() { LongTexts(); }
    void aStopIsHeardWithinALongNode()
    {
        QFETCH(QByteArray, text);
        struct StopPastAMegabyte : XmlElementStream::Visitor
        {
            qint64 stoppedAt = -1;
            bool Element(int, const TiXmlElement &) override { return true; }
            bool Going(qint64 offset, qint64) override
            {
                if (offset < (1 << 20))
                    return true;
                stoppedAt = offset;
                return false;
            }
        } visitor;
        QCOMPARE(int(XmlElementStream::Parse(text, &visitor)), int(XmlElementStream::STOPPED));
        QVERIFY2(visitor.stoppedAt < (1 << 20) + (1 << 19), qPrintable(QString::number(visitor.stoppedAt)));
    }
};

QTEST_GUILESS_MAIN(TestXmlFileReader)
#include "TestXmlFileReader.moc"
