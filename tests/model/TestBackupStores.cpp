// The external record program's files: "backup.xml" (channels, general settings, disks) and
// "backupPeriod.xml" (the weekly plan) round trip, keep the file's values as they are, and a
// damaged file, or one holding what the model cannot, loads what is sound and is kept aside.
#include <QtTest>
#include <cstring>
#include <tinyxml.h>

#include "FileText.h"
#include "model/CDataCenter.h"
#include "model/CXmlBackUpManager.h"
#include "model/CXmlBackupChannel.h"
#include "model/CXmlBackupDisk.h"
#include "model/CXmlBackupPeriod.h"
#include "model/CXmlBackupPeriodTimeManager.h"
#include "model/CXmlBackupWeek.h"
#include "model/StoredDevice.h"
#include "model/XMLDeviceInfo.h"
#include "model/XmlDocumentFile.h"

namespace {

// "Element: attr attr ..." per element, depth-first, so that names and their order are checked
// without depending on indentation.
void outline(const TiXmlElement *e, QStringList *out)
{
    // Only attribute names go in, in document order, so the outline fixes the order the store
    // writes them while ignoring their values.
    QStringList attrs;
    for (const TiXmlAttribute *a = e->FirstAttribute(); a; a = a->Next())
        attrs << QString::fromUtf8(a->Name());
    *out << QString::fromUtf8(e->Value()) + ": " + attrs.join(' ');
    // A parent's line comes before its children's, so a container such as "ChannelS: " is listed
    // ahead of each "Channel: ..." inside it. The outline is flat, though: depth itself is not
    // shown.
    for (const TiXmlElement *c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        outline(c, out);
}

// Returns the single entry "not loaded" when XmlDocumentFile::Load does not answer LOADED, so a
// failed read never matches an expected outline. The declaration is filled only when the
// document's first node is one, as "version encoding", for example "1.0 UTF-8"; otherwise it is
// left untouched.
QStringList fileOutline(const QString &path, QString *declaration = nullptr)
{
    TiXmlDocument doc;
    QStringList out;
    if (XmlDocumentFile::Load(path, &doc) != XmlDocumentFile::LOADED)
        return {QStringLiteral("not loaded")};
    if (declaration && doc.FirstChild() && doc.FirstChild()->ToDeclaration()) {
        const TiXmlDeclaration *d = doc.FirstChild()->ToDeclaration();
        *declaration = QString::fromUtf8(d->Version()) + ' ' + QString::fromUtf8(d->Encoding());
    }
    // Every top-level element is outlined, so a second root or stray element would show up as
    // extra lines.
    for (const TiXmlElement *e = doc.FirstChildElement(); e; e = e->NextSiblingElement())
        outline(e, &out);
    return out;
}

// Each channel becomes "DevID/ChannelNo/Name/channeltype". The walk position lives in the manager
// (see walks), so calling this restarts any First/Next walk already under way.
QStringList channels(CXmlBackUpManager &m)
{
    QStringList out;
    for (CXmlBackupChannel *c = m.GetFirstChannel(); c; c = m.GetNextChannel())
        out << QStringLiteral("%1/%2/%3/%4")
                   .arg(c->DevID)
                   .arg(c->ChannelNo)
                   .arg(QString::fromUtf8(c->Name))
                   .arg(c->channeltype);
    return out;
}

// Disk ids come back in list order through the same kind of walk. Duplicates stay, as fill adds 3
// twice.
QList<int> disks(CXmlBackUpManager &m)
{
    QList<int> out;
    for (CXmlBackupDisk *d = m.GetFirstDisk(); d; d = m.GetNextDisk())
        out << d->Diskid;
    return out;
}

// "index:status:start-end:type" of each period of a day, in list order.
QStringList periods(CXmlBackupWeek *week)
{
    QStringList out;
    // A missing day gives "no day", which differs from the empty list an existing but empty day
    // gives. This tells day 3 of fillPlan apart from a day that was never read.
    if (!week)
        return {QStringLiteral("no day")};
    for (CXmlBackupPeriod *p = week->GetFirstPeriod(); p; p = week->GetNextPeriod())
        out << QStringLiteral("%1:%2:%3-%4:%5")
                   .arg(p->index)
                   .arg(p->Status)
                   .arg(p->StartTime)
                   .arg(p->EndTime)
                   .arg(p->type);
    return out;
}

// Quotes, <, & and > test attribute escaping, and the accented and CJK characters test UTF-8 bytes
// across a save and load.
const char kOddName[] = "Entrée \"nord\" <&> 'été' 入口";

// The body is pasted raw, so tests can put badly formed or oversized values inside the
// BackupManager root that both stores write (see fileLayout).
QByteArray backupFile(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<BackupManager>" + body + "</BackupManager>\n";
}

} // namespace

// Every slot shares one QTemporaryDir for the whole run. Each test, and each data row through its
// tag, therefore uses its own file names, so files left by earlier slots do not interfere.
class TestBackupStores : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // path8 gives the UTF-8 bytes that the stores' Load takes as a C string, so non-ASCII names
    // reach the file system unchanged.
    QString path(const QString &name) const { return m_dir.path() + "/" + name; }
    QByteArray path8(const QString &name) const { return path(name).toUtf8(); }

    // Settings, disks and channels that differ from every default.
    static void fill(CXmlBackUpManager &m)
    {
        // Each value differs from the defaults checked in defaultsAndNoPath (15, false, 1, 5). The
        // negative Linkpackettime and the largest 32-bit Reservetime check that sign and range
        // survive a save.
        m.PacketTime = 30;
        m.Cover = true;
        m.Linkpackettime = -4;
        m.Reservetime = 2147483647;
        m.SetName(kOddName);
        // The duplicate 3 and the negative id are expected back in this order, {3, -1, 3}, after a
        // reload.
        m.AddDisk(3);
        m.AddDisk(-1);
        m.AddDisk(3);
        m.AddChannel(7, 0, "Channel0", 2);
        m.AddChannel(-2, 15, kOddName, 3); // 33 bytes: fits
        m.AddChannel(7, 0, "Channel0", 2); // no duplicate check
        // The empty name and largest DevID read back as "2147483647/1//9", the empty name leaving
        // two slashes together.
        m.AddChannel(2147483647, 1, "", 9);
    }

    // A plan of a whole week, periods in slot order with gaps, some days empty.
    static void fillPlan(CXmlBackupPeriodTimeManager &m)
    {
        // All seven days 0..6 are added, even day 3, which gets no periods, so an empty Week is
        // written and read back.
        for (int day = 0; day < 7; ++day) {
            CXmlBackupWeek *week = m.AddWeek(day);
            if (day == 3)
                continue;
            // Slots 0, 2 and 5 leave gaps. The second period's times depend on the day so days
            // differ; for day 4 they are 14400-19800.
            week->AddPeriod(0, 2, 0, 1800, 4);
            week->AddPeriod(2, 2, 3600 * day, 3600 * day + 5400, 6);
            week->AddPeriod(5, 2, 79200, 86400, 7);
        }
    }

private slots:
    // init runs before each slot. The directory is shared rather than recreated, so only its
    // validity is checked.
    void init() { QVERIFY(m_dir.isValid()); }

    void defaultsAndNoPath()
    {
        CXmlBackUpManager m;
        QCOMPARE(m.PacketTime, 15);
        QCOMPARE(m.Cover, false);
        QCOMPARE(m.Linkpackettime, 1);
        QCOMPARE(m.Reservetime, 5);
        QCOMPARE(QByteArray(m.Name), QByteArray());
        // Before any Load the path is empty; this is what makes the Save calls below fail with
        // -101.
        QCOMPARE(QByteArray(m.GetPath()), QByteArray());
        QVERIFY(!m.GetFirstChannel() && !m.GetNextChannel() && !m.GetFirstDisk());
        QCOMPARE(m.Save(), -101); // nothing loaded: no path, nothing written
        QCOMPARE(m.Load(nullptr), -101);
        CXmlBackupPeriodTimeManager plan;
        QCOMPARE(plan.WeekCount(), 0);
        QCOMPARE(plan.Save(), -101);
        QCOMPARE(plan.Load(nullptr), -101);
        // The failed calls must leave the folder without any file, hidden ones included, so not
        // even a ".damaged" copy is made.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void missingFileKeepsDefaultsAndFirstSaveCreatesIt()
    {
        CXmlBackUpManager m;
        m.AddChannel(1, 1, "Channel1", 2);
        // Load answers -102 for a missing file yet records the path as given, "new/../" included,
        // so a later Save targets it.
        QCOMPARE(m.Load(path8("new/../backup.xml").constData()), -102);
        QVERIFY(!m.GetFirstChannel()); // the lists are emptied before reading
        QCOMPARE(m.PacketTime, 15);
        QCOMPARE(QByteArray(m.GetPath()), path8("new/../backup.xml"));
        m.AddChannel(4, 2, "Channel2", 2);
        QCOMPARE(m.Save(), -102); // the folder "new" is not there: failure is reported
        // A second Load onto another missing file switches the path and empties the lists again.
        // The channel added before it is dropped, which is why it is added once more.
        QCOMPARE(m.Load(path8("backup.xml").constData()), -102);
        m.AddChannel(4, 2, "Channel2", 2);
        // With the folder present, Save creates the file. The defaults read back next show that
        // untouched settings are written too.
        QCOMPARE(m.Save(), 0);
        CXmlBackUpManager again;
        QCOMPARE(again.Load(path8("backup.xml").constData()), 0);
        QCOMPARE(channels(again), QStringList{"4/2/Channel2/2"});
        QCOMPARE(again.PacketTime, 15);
        QCOMPARE(again.Reservetime, 5);
        QCOMPARE(again.Linkpackettime, 1);

        CXmlBackupPeriodTimeManager plan;
        // The plan store follows the same rule: -102 for a missing file, with the path kept for
        // the first Save.
        QCOMPARE(plan.Load(path8("backupPeriod.xml").constData()), -102);
        plan.AddWeek(0)->AddPeriod(0, 2, 60, 120, 4);
        QCOMPARE(plan.Save(), 0);
        CXmlBackupPeriodTimeManager read;
        QCOMPARE(read.Load(path8("backupPeriod.xml").constData()), 0);
        QCOMPARE(periods(read.FindWeek(0)), QStringList{"0:2:60-120:4"});
    }

    void backupRoundTrip()
    {
        CXmlBackUpManager m;
        // The result is ignored because the folder does not exist yet. The call only sets a path
        // holding a space and a non-ASCII character; mkpath then makes the folder before Save.
        m.Load(path8("roundtrip/backup é.xml").constData());
        QVERIFY(QDir().mkpath(path("roundtrip")));
        fill(m);
        QCOMPARE(m.Save(), 0);
        CXmlBackUpManager read;
        // This disk must vanish, because Load empties the lists before reading.
        read.AddDisk(99);
        QCOMPARE(read.Load(path8("roundtrip/backup é.xml").constData()), 0);
        QCOMPARE(read.PacketTime, 30);
        QCOMPARE(read.Cover, true);
        QCOMPARE(read.Linkpackettime, -4);
        QCOMPARE(read.Reservetime, 2147483647);
        QCOMPARE(QString::fromUtf8(read.Name), QString::fromUtf8(kOddName));
        QCOMPARE(disks(read), (QList<int>{3, -1, 3}));
        QCOMPARE(channels(read),
                 (QStringList{"7/0/Channel0/2", "-2/15/" + QString::fromUtf8(kOddName) + "/3", "7/0/Channel0/2",
                              "2147483647/1//9"}));
        // HasChannel matches DevID then ChannelNo; swapped arguments must not match.
        QVERIFY(read.HasChannel(-2, 15));
        QVERIFY(!read.HasChannel(15, -2));
        // Saved again unchanged, the file is the same.
        const QByteArray first = readText(path("roundtrip/backup é.xml"));
        // The file is compared byte for byte, so saving what was read must reproduce attribute
        // order, escaping and layout exactly.
        QCOMPARE(read.Save(), 0);
        QCOMPARE(readText(path("roundtrip/backup é.xml")), first);
    }

    void planRoundTrip()
    {
        CXmlBackupPeriodTimeManager m;
        // As in backupRoundTrip, the result is ignored; Load here only sets the path.
        m.Load(path8("roundtrip-plan.xml").constData());
        fillPlan(m);
        // Day -3 becomes an eighth week. Its period has status -1 and ends before it starts, and
        // neither is corrected.
        m.AddWeek(-3)->AddPeriod(1, -1, 90000, -5, 0); // odd values are kept as they are
        QCOMPARE(m.Save(), 0);
        CXmlBackupPeriodTimeManager read;
        QCOMPARE(read.Load(path8("roundtrip-plan.xml").constData()), 0);
        // The count is the seven days from fillPlan plus day -3.
        QCOMPARE(read.WeekCount(), 8);
        for (int day = 0; day < 7; ++day) {
            // Slots 0, 2 and 5 come back numbered by their place in the file.
            const QStringList expected = day == 3
                ? QStringList()
                : QStringList{"0:2:0-1800:4", QStringLiteral("1:2:%1-%2:6").arg(3600 * day).arg(3600 * day + 5400),
                              "2:2:79200-86400:7"};
            QCOMPARE(periods(read.FindWeek(day)), expected);
        }
        // "90000--5" is the start 90000, the separator, then the end -5.
        QCOMPARE(periods(read.FindWeek(-3)), QStringList{"0:-1:90000--5:0"});
        // Day 7 was never added, so FindWeek returns null.
        QVERIFY(!read.FindWeek(7));
    }

    void fileLayout()
    {
        CXmlBackUpManager m;
        // The result is ignored; the call only sets the path for Save.
        m.Load(path8("layout.xml").constData());
        m.AddDisk(1);
        m.AddChannel(5, 3, "Port3", 3);
        QCOMPARE(m.Save(), 0);
        QString declaration;
        // Because the outline is flat, nesting is not checked here; the readingBackup rows put
        // Disk inside Maininfo. Channel names and values do not show, only the attribute order.
        QCOMPARE(fileOutline(path("layout.xml"), &declaration),
                 (QStringList{"BackupManager: ", "Maininfo: Name PacketTime Cover Reservetime Linkpackettime",
                              "Disk: Diskid", "ChannelS: ", "Channel: DevID ChannelNo Name channeltype"}));
        QCOMPARE(declaration, QStringLiteral("1.0 UTF-8"));
        // With both lists emptied, no Disk and no empty ChannelS container is written, while
        // Maininfo always is.
        m.ClearChannels();
        m.ClearDisks();
        QCOMPARE(m.Save(), 0);
        QCOMPARE(fileOutline(path("layout.xml")),
                 (QStringList{"BackupManager: ", "Maininfo: Name PacketTime Cover Reservetime Linkpackettime"}));

        CXmlBackupPeriodTimeManager plan;
        plan.Load(path8("planlayout.xml").constData());
        plan.AddWeek(2)->AddPeriod(0, 2, 0, 60, 1);
        QCOMPARE(plan.Save(), 0);
        // The plan file uses the same BackupManager root. A Period carries no slot attribute, so
        // slot numbers come only from position in the file.
        QCOMPARE(fileOutline(path("planlayout.xml"), &declaration),
                 (QStringList{"BackupManager: ", "Weeks: ", "Week: WeekNo", "Period: Status StartTime EndTime type"}));
        QCOMPARE(declaration, QStringLiteral("1.0 UTF-8"));
        // After ClearWeeks only the root is written, with no empty Weeks element.
        plan.ClearWeeks();
        QCOMPARE(plan.Save(), 0);
        QCOMPARE(fileOutline(path("planlayout.xml")), QStringList{"BackupManager: "});
    }

    void readingBackup_data()
    {
        QTest::addColumn<QByteArray>("body"); // inside "BackupManager"; "-" for a file without it
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("settings"); // PacketTime Cover Reservetime Linkpackettime Name
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QList<int>>("disks");
        QTest::addColumn<bool>("copied"); // the next save would lose something: the file is kept aside
        // The default settings as the "settings" column prints them; the empty Name leaves a
        // trailing space.
        const QString defaults = "15 0 5 1 ";
        QTest::newRow("no Maininfo keeps the defaults")
            << QByteArray() << 0 << defaults << QStringList() << QList<int>() << false;
        // When Maininfo is present, its missing attributes read as 0, not as the defaults. A Disk
        // without Diskid reads as 0 as well.
        QTest::newRow("absent settings read as 0")
            << QByteArray("<Maininfo Name=\"n\"><Disk/><Disk Diskid=\"4\"/></Maininfo>") << 0 << "0 0 0 0 n"
            << QStringList() << QList<int>{0, 4} << false;
        // Surrounding blanks and a leading + or - are accepted. Any nonzero Cover reads as true
        // and prints as 1.
        QTest::newRow("numbers with blanks and signs")
            << QByteArray("<Maininfo PacketTime=\" 12 \" Cover=\"7\" Reservetime=\"+9\" Linkpackettime=\"-3\"/>") << 0
            << "12 1 9 -3 " << QStringList() << QList<int>() << false;
        // Text after the digits, or none before it, is no number: the setting keeps its default.
        QTest::newRow("numbers with other text keep the defaults")
            << QByteArray("<Maininfo PacketTime=\" 12min\" Cover=\"7\" Reservetime=\"x9\" Linkpackettime=\"-3\"/>")
            << -203 << "15 1 5 -3 " << QStringList() << QList<int>() << true;
        // Both the DevID "7x" record and the ChannelNo "0x10" record are dropped whole. Only "b"
        // remains, its missing channeltype read as 0. An unreadable number answers -203.
        QTest::newRow("a channel number with other text skips its record")
            << QByteArray("<ChannelS><Channel DevID=\"7x\" Name=\"a\"/><Channel DevID=\"8\" ChannelNo=\"1\" "
                          "Name=\"b\"/><Channel DevID=\"9\" ChannelNo=\"0x10\" Name=\"c\"/></ChannelS>")
            << -203 << defaults << QStringList{"8/1/b/0"} << QList<int>() << true;
        // Only the first Maininfo and the first ChannelS are read; the later ones neither raise an
        // error nor cause a copy.
        QTest::newRow("first Maininfo and ChannelS only")
            << QByteArray(
                   "<Maininfo PacketTime=\"1\"/><Maininfo PacketTime=\"2\"/>"
                   "<ChannelS><Channel DevID=\"1\" Name=\"a\"/></ChannelS><ChannelS><Channel Name=\"b\"/></ChannelS>")
            << 0 << "1 0 0 0 " << QStringList{"1/0/a/0"} << QList<int>() << false;
        // Children other than Channel are passed over quietly. A Channel without Name is dropped
        // and answers -202, and reading goes on after it.
        QTest::newRow("a channel without Name is skipped, those after it are read")
            << QByteArray("<ChannelS><Channel DevID=\"1\" ChannelNo=\"2\" Name=\"Channel2\" channeltype=\"2\"/>"
                          "<Other/><Channel DevID=\"3\"/><Channel DevID=\"4\" Name=\"x\"/></ChannelS>")
            << -202 << defaults << QStringList{"1/2/Channel2/2", "4/0/x/0"} << QList<int>() << true;
        // A value that fits in 32 bits is stored as a signed int: 4294967295 reads as -1, and
        // -2147483648 fits. Any wider value, even only in channeltype, drops its whole record.
        QTest::newRow("32 bits read as written, a number beyond skips its record")
            << QByteArray("<ChannelS><Channel DevID=\"99999999999\" Name=\"a\"/><Channel DevID=\"4294967295\" "
                          "ChannelNo=\"-2147483648\" Name=\"b\"/><Channel ChannelNo=\"-2147483649\" Name=\"c\"/>"
                          "<Channel DevID=\"7\" Name=\"d\" channeltype=\"18446744073709551617\"/></ChannelS>")
            << -203 << defaults << QStringList{"-1/-2147483648/b/0"} << QList<int>() << true;
        // PacketTime 4294967296 is too wide, so it keeps 15. The absent Reservetime and
        // Linkpackettime still read as 0 because Maininfo is present, and Cover reads as 1. The
        // too-wide disk is dropped.
        QTest::newRow("a setting or disk beyond 32 bits keeps its value")
            << QByteArray("<Maininfo PacketTime=\"4294967296\" Cover=\"1\"><Disk Diskid=\"-99999999999\"/>"
                          "<Disk Diskid=\"2\"/></Maininfo>")
            << -203 << "15 1 0 0 " << QStringList() << QList<int>{2} << true;
        // A root other than BackupManager answers -201, keeps every default and keeps the file
        // aside.
        QTest::newRow("another root") << QByteArray("-") << -201 << defaults << QStringList() << QList<int>() << true;
    }

    void readingBackup()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        QFETCH(bool, copied);
        const QString name = path(QStringLiteral("read-%1.xml").arg(QTest::currentDataTag()));
        // A body of "-" selects a whole file whose root is Backup instead of BackupManager.
        const QByteArray text =
            body == "-" ? QByteArray("<?xml version=\"1.0\"?><Backup><Maininfo/></Backup>") : backupFile(body);
        QVERIFY(writeText(name, text));
        CXmlBackUpManager m;
        QCOMPARE(m.Load(name.toUtf8().constData()), result);
        QTEST(QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(m.PacketTime)
                  .arg(int(m.Cover))
                  .arg(m.Reservetime)
                  .arg(m.Linkpackettime)
                  .arg(QString::fromUtf8(m.Name)),
              "settings");
        QTEST(channels(m), "channels");
        QTEST(disks(m), "disks");
        // The copy must hold the file's original bytes exactly. No copy is expected when nothing
        // would be lost.
        QCOMPARE(readText(name + ".damaged"), copied ? text : QByteArray());
        // What was read is written back; the copy keeps the rest.
        QCOMPARE(m.Save(), 0);
        CXmlBackUpManager again;
        // The rewritten file holds only what was read, so it loads cleanly with 0.
        QCOMPARE(again.Load(name.toUtf8().constData()), 0);
        QCOMPARE(channels(again), channels(m));
        // Saving again must not replace the copy with the repaired text.
        QCOMPARE(readText(name + ".damaged"), copied ? text : QByteArray());
    }

    void coverIsWrittenBackAsOne()
    {
        // Cover 7 is read as true.
        QVERIFY(writeText(path("cover.xml"), backupFile("<Maininfo Cover=\"7\" PacketTime=\"15\"/>")));
        CXmlBackUpManager m;
        QCOMPARE(m.Load(path8("cover.xml").constData()), 0);
        QCOMPARE(m.Save(), 0);
        // Cover is written back as 1, not as the 7 in the file.
        QVERIFY(readText(path("cover.xml")).contains("Cover=\"1\""));
    }

    void readingPlan()
    {
        // Only the first Weeks container is read, so day 5 is absent. A Week without WeekNo reads
        // as day 0. The two Weeks with WeekNo 1 are both kept.
        QVERIFY(writeText(
            path("plan.xml"),
            backupFile("<Weeks><Week WeekNo=\"1\"><Period Status=\"2\" StartTime=\"10\" EndTime=\"20\"/>"
                       "<Other/><Period/></Week><Week><Period type=\"4\"/></Week>"
                       "<Week WeekNo=\"1\"><Period Status=\"2\" StartTime=\"30\" EndTime=\"40\" type=\"1\"/></Week>"
                       "</Weeks><Weeks><Week WeekNo=\"5\"/></Weeks>")));
        CXmlBackupPeriodTimeManager m;
        // This day, added before Load, must be gone afterwards.
        m.AddWeek(6);
        QCOMPARE(m.Load(path8("plan.xml").constData()), 0);
        // Three is the count of Week elements in the first Weeks.
        QCOMPARE(m.WeekCount(), 3);
        // The first of two days with one number is the one found; absent values read as 0.
        QCOMPARE(periods(m.FindWeek(1)), (QStringList{"0:2:10-20:0", "1:0:0-0:0"}));
        QCOMPARE(periods(m.FindWeek(0)), QStringList{"0:0:0-0:4"});
        QVERIFY(!m.FindWeek(5) && !m.FindWeek(6));
        // FindPeriod looks a period up by its index, which is its position in the file.
        QCOMPARE(m.FindWeek(1)->FindPeriod(1)->index, 1);
        QVERIFY(!m.FindWeek(1)->FindPeriod(2));

        QVERIFY(writeText(path("plan.xml"), "<BackupMan><Weeks><Week/></Weeks></BackupMan>"));
        // The root BackupMan is not BackupManager, so Load answers -201 and the weeks read earlier
        // are cleared.
        QCOMPARE(m.Load(path8("plan.xml").constData()), -201);
        QCOMPARE(m.WeekCount(), 0);
        // Not ours, yet the next save replaces it: a copy is kept aside.
        QCOMPARE(readText(path("plan.xml.damaged")), QByteArray("<BackupMan><Weeks><Week/></Weeks></BackupMan>"));
    }

    // The record program follows every period of a day, so the store keeps them all; the page,
    // which holds six, would drop the rest at its next save: the file is kept aside first.
    void aDayOfTheFileKeepsEveryPeriod()
    {
        // Builds one day, WeekNo 2, with count periods. Period i runs from i*100 to i*100+50, so i
        // = 7 gives 700-750.
        auto file = [](int count) {
            QByteArray periods;
            for (int i = 0; i < count; ++i)
                periods += "<Period Status=\"2\" StartTime=\"" + QByteArray::number(i * 100) + "\" EndTime=\""
                    + QByteArray::number(i * 100 + 50) + "\" type=\"4\"/>";
            return backupFile("<Weeks><Week WeekNo=\"2\">" + periods + "</Week></Weeks>");
        };
        const QByteArray text = file(8);
        QVERIFY(writeText(path("eight.xml"), text));
        CXmlBackupPeriodTimeManager m;
        // Eight periods are more than the page's six, so Load answers PARTIAL yet keeps all eight
        // in the store.
        QCOMPARE(m.Load(path8("eight.xml").constData()), int(XmlBackupFile::PARTIAL));
        CXmlBackupWeek *day = m.FindWeek(2);
        QCOMPARE(day->PeriodCount(), 8);
        QCOMPARE(periods(day).last(), QStringLiteral("7:2:700-750:4"));
        QCOMPARE(readText(path("eight.xml.damaged")), text);
        QVERIFY(!day->AddPeriod(0, 2, 0, 1, 4)); // the page's six slots are full
        QCOMPARE(m.Save(), 0);
        // All eight periods are written back, not just six.
        QCOMPARE(readText(path("eight.xml")).count("<Period "), 8);

        // Six are whole: nothing is kept aside.
        QVERIFY(writeText(path("six.xml"), file(6)));
        // The same object loads another file. Six periods is exactly the page's limit, so the
        // answer is 0.
        QCOMPARE(m.Load(path8("six.xml").constData()), 0);
        QCOMPARE(m.FindWeek(2)->PeriodCount(), 6);
        QVERIFY(!QFile::exists(path("six.xml.damaged")));

        CXmlBackupWeek week(0);
        // Slots outside 0..5 are refused, and nothing is added.
        QVERIFY(!week.AddPeriod(6, 2, 0, 10, 4));
        QVERIFY(!week.AddPeriod(-1, 2, 0, 10, 4));
        QCOMPARE(week.PeriodCount(), 0);
        // Filling slots from 5 down to 0 shows that slots need not be added in order.
        for (int slot = 5; slot >= 0; --slot)
            QVERIFY(week.AddPeriod(slot, 2, slot, slot + 1, 1));
        // A slot already taken is refused, and the period in it stays as it was.
        QVERIFY(!week.AddPeriod(0, 2, 0, 10, 4));
        QCOMPARE(week.FindPeriod(0)->StartTime, 0);
    }

    // A week or period holding a number beyond 32 bits is skipped, the rest read, the file kept.
    void planNumbersBeyond32BitsSkipTheirRecord()
    {
        // WeekNo 4294967297 drops the whole first week together with its period. EndTime
        // 99999999999 drops its period, while 4294967295 wraps to -1. The surviving period becomes
        // index 0, as in "0:2:60--1:4".
        const QByteArray text =
            backupFile("<Weeks><Week WeekNo=\"4294967297\"><Period Status=\"2\" StartTime=\"0\" EndTime=\"9\"/></Week>"
                       "<Week WeekNo=\"1\"><Period Status=\"2\" StartTime=\"0\" EndTime=\"99999999999\" type=\"4\"/>"
                       "<Period Status=\"2\" StartTime=\"60\" EndTime=\"4294967295\" type=\"4\"/></Week></Weeks>");
        QVERIFY(writeText(path("wide.xml"), text));
        CXmlBackupPeriodTimeManager m;
        QCOMPARE(m.Load(path8("wide.xml").constData()), int(XmlBackupFile::PARTIAL));
        QCOMPARE(m.WeekCount(), 1);
        QCOMPARE(periods(m.FindWeek(1)), QStringList{"0:2:60--1:4"});
        QCOMPARE(readText(path("wide.xml.damaged")), text);
    }

    void walks()
    {
        CXmlBackUpManager m;
        // On an empty list, GetNextDisk with no walk started gives null.
        QVERIFY(!m.GetNextDisk());
        for (int id : {1, 2, 3, 4})
            m.AddDisk(id);
        QCOMPARE(m.GetFirstDisk()->Diskid, 1);
        QCOMPARE(m.GetNextDisk()->Diskid, 2);
        // The ids used here match each disk's place in the list, 1 to 4.
        m.RemoveDisk(2); // the disk under the walk: it goes on with the one after
        QCOMPARE(m.GetNextDisk()->Diskid, 3);
        m.RemoveDisk(1); // one before the walk: its place is kept
        QCOMPARE(m.GetNextDisk()->Diskid, 4);
        // At the end the walk keeps answering null, and does not start again from the front.
        QVERIFY(!m.GetNextDisk());
        QVERIFY(!m.GetNextDisk());
        // Removing an id that is not in the list changes nothing.
        m.RemoveDisk(9);
        QCOMPARE(disks(m), (QList<int>{3, 4}));
        QVERIFY(m.HasDisk(4) && !m.HasDisk(2));
        m.ClearDisks();
        // ClearDisks also ends the walk.
        QVERIFY(!m.GetNextDisk() && !m.GetFirstDisk());

        m.AddChannel(1, 1, "a", 2);
        QVERIFY(m.GetFirstChannel());
        m.ClearChannels();
        QVERIFY(!m.GetNextChannel());
    }

    void textsNeverOverrunTheirFields()
    {
        CXmlBackUpManager m;
        // Each of the 200 characters takes two bytes in UTF-8.
        const QByteArray longName = QString(200, QChar(0xe9)).toUtf8(); // 400 bytes
        m.SetName(longName.constData());
        QCOMPARE(QByteArray(m.Name), longName.left(254)); // 255 would split a character
        // A null name leaves the stored name as it was.
        m.SetName(nullptr);
        QCOMPARE(QByteArray(m.Name), longName.left(254));
        // A channel name is cut to 34 bytes, which is 17 whole characters here.
        QCOMPARE(QByteArray(m.AddChannel(1, 1, longName.constData(), 2)->Name), longName.left(34));

        QVERIFY(writeText(path("long.xml"),
                          backupFile("<Maininfo Name=\"" + longName + "\"/><ChannelS><Channel Name=\"" + longName
                                     + "\"/></ChannelS>")));
        // Overlong values in a file are cut the same way, and the load still answers 0.
        QCOMPARE(m.Load(path8("long.xml").constData()), 0);
        QCOMPARE(QByteArray(m.Name), longName.left(254));
        QCOMPARE(QByteArray(m.GetFirstChannel()->Name), longName.left(34));

        // A path that does not fit is not cut: a save would go to another file.
        const QByteArray longPath = path8(QString(260, 'p') + ".xml");
        // Load answers -101 and clears the path, so the later Save cannot write anywhere.
        QCOMPARE(m.Load(longPath.constData()), -101);
        QCOMPARE(QByteArray(m.GetPath()), QByteArray());
        QCOMPARE(m.Save(), -101);
        CXmlBackupPeriodTimeManager plan;
        QCOMPARE(plan.Load(longPath.constData()), -101);
        QCOMPARE(plan.Save(), -101);
    }

    // A damaged file: what was read before the damage is kept, the load answers -102, and a copy
    // of the file is kept aside before the next save replaces it.
    void damagedFilesKeepWhatIsSound_data()
    {
        QTest::addColumn<QByteArray>("marker"); // where the damage goes: before this text ...
        QTest::addColumn<int>("offset");        // ... plus this many bytes
        QTest::addColumn<QByteArray>("damage"); // empty: the file is cut there
        QTest::addColumn<int>("channelsKept");
        QTest::addColumn<int>("periodsKept"); // of day 4 (day 3 is empty, 5 and 6 come after)
        QTest::addColumn<int>("result");
        // Seven bytes including a NUL, so the length is given explicitly.
        const QByteArray garbage("\x00\xff\xfe\x01<\x80\"", 7);
        // Three bytes remain, "<?x". Nothing is read, so periodsKept 0 means the plan is expected
        // to be empty.
        QTest::newRow("cut in the declaration")
            << QByteArray("<?xml") << 3 << QByteArray() << 0 << 0 << -201; // well-formed, no root
        // In backup.xml, "third" first appears in the third channel's Name value, so the cut
        // leaves the first two channels whole.
        QTest::newRow("cut in the third channel / period")
            << QByteArray("third") << 0 << QByteArray() << 2 << 2 << -102;
        QTest::newRow("cut in an attribute value") << QByteArray("third") << 3 << QByteArray() << 2 << 2 << -102;
        // Offset 2 leaves only "</" of the end tag, so every channel and day 4's three periods are
        // read before the damage.
        QTest::newRow("cut before the root's end tag")
            << QByteArray("</BackupManager>") << 2 << QByteArray() << 4 << 3 << -102;
        // "</BackupManager>" is 16 bytes long, so the text goes right after the root. Everything
        // is read, yet the load still answers -102.
        QTest::newRow("stray bytes after the root")
            << QByteArray("</BackupManager>") << 16 << QByteArray("x<y") << 4 << 3 << -102;
        QTest::newRow("binary garbage in the third") << QByteArray("third") << 0 << garbage << 2 << 2 << -102;
        QTest::newRow("NUL byte in the third") << QByteArray("third") << 0 << QByteArray(1, '\0') << 2 << 2 << -102;
    }

    void damagedFilesKeepWhatIsSound()
    {
        QFETCH(QByteArray, marker);
        QFETCH(int, offset);
        QFETCH(QByteArray, damage);
        QFETCH(int, channelsKept);
        QFETCH(int, periodsKept);
        QFETCH(int, result);
        // The data tag goes into the folder name; a tag with a slash makes a nested folder, which
        // mkpath creates.
        const QString dir = path(QStringLiteral("damaged-%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(dir));
        const QByteArray backupPath = (dir + "/backup.xml").toUtf8();
        const QByteArray planPath = (dir + "/backupPeriod.xml").toUtf8();
        {
            CXmlBackUpManager m;
            // The result is ignored because the file does not exist yet; the call only sets the
            // path.
            m.Load(backupPath.constData());
            fill(m);
            m.ClearChannels();
            // Each name's length is its DevID, 5 or 6, which gives "5/1/first/2" and the rest.
            for (const char *name : {"first", "second", "third", "fourth"})
                m.AddChannel(int(qstrlen(name)), 1, name, 2);
            QCOMPARE(m.Save(), 0);
            CXmlBackupPeriodTimeManager plan;
            plan.Load(planPath.constData());
            fillPlan(plan);
            // Day 4's third period carries the marker in its file text, through its "type".
            plan.FindWeek(4)->ClearPeriods();
            plan.FindWeek(4)->AddPeriod(0, 2, 0, 60, 4);
            plan.FindWeek(4)->AddPeriod(1, 2, 60, 120, 2);
            plan.FindWeek(4)->AddPeriod(2, 2, 120, 180, 1);
            QCOMPARE(plan.Save(), 0);
        }
        auto damageFile = [&](const QByteArray &file, const QByteArray &mark) {
            QByteArray text = readText(QString::fromUtf8(file));
            // When the marker is missing, an empty result makes the QVERIFY below fail, instead of
            // testing an undamaged file.
            const int at = text.indexOf(mark);
            if (at < 0)
                return QByteArray();
            // Empty damage cuts the file at that point; otherwise the bytes are inserted there and
            // the rest is kept.
            text = damage.isEmpty() ? text.left(at + offset) : text.left(at + offset) + damage + text.mid(at + offset);
            return writeText(QString::fromUtf8(file), text) ? text : QByteArray();
        };
        const QByteArray badBackup = damageFile(backupPath, marker);
        // In the plan, "third" is the third period of day 4.
        const QByteArray badPlan =
            damageFile(planPath, marker == "third" ? QByteArray("<Period Status=\"2\" StartTime=\"120\"") : marker);
        QVERIFY(!badBackup.isEmpty() && !badPlan.isEmpty());

        CXmlBackUpManager m;
        QCOMPARE(m.Load(backupPath.constData()), result);
        const QStringList all{"5/1/first/2", "6/1/second/2", "5/1/third/2", "6/1/fourth/2"};
        QCOMPARE(channels(m), all.mid(0, channelsKept));
        // When the file is cut inside the declaration, nothing was read, so the settings cannot be
        // checked.
        if (channelsKept > 0) {
            // The general settings and disks come before the channels: they are all there.
            QCOMPARE(m.PacketTime, 30);
            QCOMPARE(disks(m), (QList<int>{3, -1, 3}));
        }
        QCOMPARE(readText(QString::fromUtf8(backupPath) + ".damaged"), badBackup);

        CXmlBackupPeriodTimeManager plan;
        QCOMPARE(plan.Load(planPath.constData()), result);
        const QStringList day4{"0:2:0-60:4", "1:2:60-120:2", "2:2:120-180:1"};
        if (periodsKept == 0) {
            QCOMPARE(plan.WeekCount(), 0);
        } else {
            // Day 0 comes before day 4 in the file, so its three periods are read whole.
            QCOMPARE(periods(plan.FindWeek(0)).size(), 3); // the days before are whole
            QCOMPARE(periods(plan.FindWeek(4)), day4.mid(0, periodsKept));
        }
        QCOMPARE(readText(QString::fromUtf8(planPath) + ".damaged"), badPlan);

        // What was kept is written back whole, and the copy aside stays.
        QCOMPARE(m.Save(), 0);
        QCOMPARE(plan.Save(), 0);
        CXmlBackUpManager again;
        // The rewritten file holds only the sound part, so it loads with 0 and the same channels.
        QCOMPARE(again.Load(backupPath.constData()), 0);
        QCOMPARE(channels(again), all.mid(0, channelsKept));
        QVERIFY(QFile::exists(QString::fromUtf8(planPath) + ".damaged"));
    }

    void dataCenterLoadsBothFromTheDataFolder()
    {
        const QString org = path("Organization");
        QVERIFY(QDir().mkpath(org));
        // A default device file is written into the folder first, before LoadAll runs.
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(org), 0);
        // Releasing first drops any instance left by earlier use, so GetInstance builds a new one
        // for this folder.
        CDataCenter::ReleaseInstance();
        CDataCenter *center = CDataCenter::GetInstance();
        center->SetOrgDir(org);
        center->LoadAll();
        // The backup store's path is the folder plus "/backup.xml".
        QCOMPARE(QString::fromUtf8(center->GetBackupManager()->GetPath()), org + "/backup.xml");
        QVERIFY(ListDevice(3, "10.0.0.3"));
        QCOMPARE(QString::fromUtf8(center->GetBackupPeriodManager()->GetPath()), org + "/backupPeriod.xml");
        center->GetBackupManager()->AddChannel(3, 1, "Channel1", 2);
        center->GetBackupPeriodManager()->AddWeek(1)->AddPeriod(0, 2, 0, 3600, 4);
        QCOMPARE(center->GetBackupManager()->Save(), 0);
        QCOMPARE(center->GetBackupPeriodManager()->Save(), 0);

        // A new instance must read back what the first one saved.
        CDataCenter::ReleaseInstance();
        center = CDataCenter::GetInstance();
        center->SetOrgDir(org);
        center->LoadAll();
        QVERIFY(center->GetBackupManager()->HasChannel(3, 1));
        QCOMPARE(periods(center->GetBackupPeriodManager()->FindWeek(1)), QStringList{"0:2:0-3600:4"});

        // Without a data folder nothing is loaded, and a save writes nowhere.
        CDataCenter::ReleaseInstance();
        center = CDataCenter::GetInstance();
        center->SetOrgDir(QString());
        // With no folder set, LoadBackupConfig leaves both paths empty, so each Save answers -101.
        center->LoadBackupConfig();
        QCOMPARE(center->GetBackupManager()->Save(), -101);
        QCOMPARE(center->GetBackupPeriodManager()->Save(), -101);
        // Released so that no instance outlives this test.
        CDataCenter::ReleaseInstance();
    }
};

QTEST_GUILESS_MAIN(TestBackupStores)
#include "TestBackupStores.moc"
