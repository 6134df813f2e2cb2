// The drive list and its file: order, no duplicates, the cursor, and what a damaged file leaves.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <tinyxml.h>

#include "model/CDrivesInfo.h"

class TestDrivesInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates or overwrites the named file in the shared temporary folder, so rows that reuse one
    // name replace the earlier text; an empty text leaves a file of zero bytes. The path comes
    // back as UTF-8 bytes because Load takes a char pointer.
    QByteArray Write(const char *name, const QByteArray &text)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path.toUtf8();
    }

private slots:
    // Rows that cannot be read (-102) keep the drive list held before, "/old". Rows whose file is
    // read but whose content is refused (-201, -202) replace it, even though Load reports an
    // error.
    void load_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("drives"); // held afterwards; the list held before is "/old"
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
        QTest::newRow("duplicates read once") << head
                + "<DrivesInfo><Drive FilePath=\"/mnt/a\"/><Drive FilePath=\"/mnt/b\"/><Drive FilePath=\"/mnt/a\"/></DrivesInfo>"
                                              << 0 << QStringList{"/mnt/a", "/mnt/b"};
        // Reading stops at the first Drive without FilePath, so "/mnt/c" after it is not taken,
        // while "/mnt/a" before it stays.
        QTest::newRow("second without FilePath")
            << head + "<DrivesInfo><Drive FilePath=\"/mnt/a\"/><Drive/><Drive FilePath=\"/mnt/c\"/></DrivesInfo>"
            << -202 << QStringList{"/mnt/a"};
        QTest::newRow("other root") << head + "<Drives><Drive FilePath=\"/x\"/></Drives>" << -201 << QStringList{};
        // The entity "&amp;" and the UTF-8 bytes of the attribute must both be decoded into the
        // QString.
        QTest::newRow("utf-8 path") << head
                + "<DrivesInfo><Drive FilePath=\"/media/K\xc3\xa4mera &amp; co\"/></DrivesInfo>"
                                    << 0 << QStringList{QString::fromUtf8("/media/K\xc3\xa4mera & co")};
        QTest::newRow("missing file") << QByteArray() << -102 << QStringList{"/old"};
        QTest::newRow("not well-formed") << head + "<DrivesInfo><Drive FilePath=\"/x\">" << -102 << QStringList{"/old"};
        QTest::newRow("empty file") << QByteArray("") << -102 << QStringList{"/old"};
    }
    void load()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QStringList, drives);
        CDrivesInfo list;
        list.AddDrive(QStringLiteral("/old"));
        // Only the "missing file" row points at a path that is never written. Every other row
        // writes its text, the empty one included.
        const QByteArray path = QTest::currentDataTag() == QByteArray("missing file")
            ? m_dir.filePath(QStringLiteral("absent.xml")).toUtf8()
            : Write("drives.xml", text);
        QCOMPARE(list.Load(path.constData()), result);
        QCOMPARE(list.Drives(), drives);
        // A null path gives -101 from both calls, checked after each row's list is already
        // compared.
        QCOMPARE(list.Load(nullptr), -101);
        QCOMPARE(list.Save(nullptr), -101);
    }

    void savedListReadsBack()
    {
        CDrivesInfo list;
        const QByteArray path = m_dir.filePath(QStringLiteral("saved.xml")).toUtf8();
        // An empty list still saves a declaration and an empty DrivesInfo root, which the next
        // lines read back with TinyXML.
        QCOMPARE(list.Save(path.constData()), 0);
        TiXmlDocument empty;
        QVERIFY(empty.LoadFile(path.constData()));
        QVERIFY(empty.FirstChild()->ToDeclaration());
        QCOMPARE(QString(empty.FirstChildElement("DrivesInfo")->Value()), QString("DrivesInfo"));
        QVERIFY(!empty.FirstChildElement("DrivesInfo")->FirstChildElement());

        QVERIFY(list.AddDrive(QStringLiteral("/srv/rec")));
        // Paths are compared case by case: "/SRV/rec" is a new drive, while an exact repeat is
        // refused with false.
        QVERIFY(list.AddDrive(QStringLiteral("/SRV/rec")));
        QVERIFY(!list.AddDrive(QStringLiteral("/srv/rec")));
        // Quotes and angle brackets must be escaped on save and decoded on load for the comparison
        // below to hold.
        QVERIFY(list.AddDrive(QStringLiteral("/media/\"quoted\" <x>")));
        QCOMPARE(list.Save(path.constData()), 0);
        CDrivesInfo again;
        QCOMPARE(again.Load(path.constData()), 0);
        QCOMPARE(again.Drives(), list.Drives());
        // A path whose folder does not exist gives the same -102 as a file that cannot be read.
        QCOMPARE(list.Save(m_dir.filePath(QStringLiteral("no/such/dir/x.xml")).toUtf8().constData()), -102);
    }

    void cursorWalksTheList()
    {
        CDrivesInfo list;
        QString out = QStringLiteral("untouched");
        // On an empty list both cursor calls give -1 and leave the out string as it was.
        QCOMPARE(list.GetNextDrive(out), -1);
        QCOMPARE(list.GetFirstDrive(out), -1);
        QCOMPARE(out, QString("untouched"));
        list.AddDrive(QStringLiteral("/a"));
        list.AddDrive(QStringLiteral("/b"));
        QCOMPARE(list.GetNextDrive(out), -1); // the cursor starts at the end
        QCOMPARE(list.GetFirstDrive(out), 0);
        QCOMPARE(out, QString("/a"));
        QCOMPARE(list.GetNextDrive(out), 0);
        QCOMPARE(out, QString("/b"));
        // Past the end the cursor keeps giving -1, and out keeps the last drive handed out.
        QCOMPARE(list.GetNextDrive(out), -1);
        QCOMPARE(list.GetNextDrive(out), -1);
        QCOMPARE(out, QString("/b"));
        list.RemoveDrive(QStringLiteral("/a"));
        // Removing a drive that is not held is allowed and changes nothing.
        list.RemoveDrive(QStringLiteral("/none"));
        QVERIFY(!list.HasDrive(QStringLiteral("/a")));
        QVERIFY(list.HasDrive(QStringLiteral("/b")));
        QVERIFY(!list.HasDrive(QStringLiteral("/B")));
        list.Clear();
        QCOMPARE(list.GetFirstDrive(out), -1);
    }
};

QTEST_GUILESS_MAIN(TestDrivesInfo)
#include "TestDrivesInfo.moc"
