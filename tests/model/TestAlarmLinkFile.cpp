// "alarmlink.xml": what is written is read back whole, periods merge as they are read, and a
// damaged or odd file loads what is sound.
#include <QtTest>
#include <cstring>
#include <memory>
#include <tinyxml.h>

#include "model/CAlarmLinkConfig.h"
#include "model/CAlarmLinkDevice.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CAlarmLinkSet.h"
#include "model/CDataCenter.h"
#include "model/StoredDevice.h"
#include "model/XMLDeviceInfo.h"
#include "model/XmlDocumentFile.h"

#include "FileText.h"

namespace {

// Splits at '-' and then at ':', so "07:00:00-08:30:00" gives begin 7, 0, 0 and end 8, 30, 0; any
// field the text lacks reads as 0.
DefencePeriod period(const QString &text) // "hh:mm:ss-hh:mm:ss"
{
    const QStringList parts = text.split(QLatin1Char('-'));
    const QStringList b = parts.value(0).split(QLatin1Char(':'));
    const QStringList e = parts.value(1).split(QLatin1Char(':'));
    DefencePeriod p;
    p.BeginHour = b.value(0).toInt();
    p.BeginMin = b.value(1).toInt();
    p.BeginSec = b.value(2).toInt();
    p.EndHour = e.value(0).toInt();
    p.EndMin = e.value(1).toInt();
    p.EndSec = e.value(2).toInt();
    return p;
}

// Prints each field with two digits, the inverse of period(), so a period read back compares as
// the same text it was built from; hour 24 prints as "24".
QString text(const DefencePeriod &p)
{
    return QString::asprintf("%02d:%02d:%02d-%02d:%02d:%02d", p.BeginHour, p.BeginMin, p.BeginSec, p.EndHour, p.EndMin,
                             p.EndSec);
}

// The non-empty slots of a day, in slot order.
QStringList daySlots(const DefencePeriod *day)
{
    // Empty slots are left out, so a comparison sees which periods a day holds and in what slot
    // order, but not where the gaps fall.
    QStringList out;
    for (int i = 0; i < DEFENCE_PERIODS_PER_DAY; ++i)
        if (!day[i].IsEmpty())
            out << text(day[i]);
    return out;
}

// Renders the configuration as a save would write it, so two configurations compare field by field
// through their XML text.
QByteArray built(const CAlarmLinkConfig &config)
{
    TiXmlDocument doc;
    config.Build(&doc);
    return XmlDocumentFile::Render(doc);
}

// Gives an event element every attribute it reads; unsoundElementsAreSkipped shows that an event
// element lacking some of them is not loaded.
const char kEventAttrs[] =
    "AlarmRecord=\"1\" TimeBefore=\"10\" TimeAfter=\"60\" Emap=\"0\" Capture=\"0\" Sound=\"0\" WndCount=\"4\" Open=\"1\"";

// Writes all three key attributes; without children it is a device record with no events.
QByteArray device(int id, int channel, int type, const QByteArray &children = QByteArray())
{
    return "<AlarmDevice DevID=\"" + QByteArray::number(id) + "\" Channel=\"" + QByteArray::number(channel)
        + "\" ChannelType=\"" + QByteArray::number(type) + "\">" + children + "</AlarmDevice>\n";
}

// Puts an empty AlarmSet first under the AlarmLink root, the layout fileLayout checks for a saved
// file, so hand-written files look like saved ones.
QByteArray file(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<AlarmLink>\n<AlarmSet />\n" + body + "</AlarmLink>\n";
}

} // namespace

// Every file a test writes lives in m_dir, a temporary directory removed with the test object.
class TestAlarmLinkFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Load and Save take a char pointer, so paths are handed over as UTF-8 bytes.
    QByteArray path(const char *name) const { return (m_dir.path() + "/" + name).toUtf8(); }

    // A configuration that sets every field the file holds to something other than its default.
    static void fill(CAlarmLinkConfig &config)
    {
        // Eight set codes in no sorted order; n alternates Sound between 0 and 1 from one set to
        // the next.
        const int codes[] = {1, 3, 0, 2, 4, 5, 7, 8};
        int n = 0;
        for (int code : codes) {
            CAlarmLinkSet *set = config.AddSet(code);
            set->Enable = 1;
            set->Sound = int16_t(n % 2);
            set->Capture = 1;
            // The quotes, '<', '&', '>' and the accented letter make the save escape markup and
            // keep UTF-8; qstrncpy cuts at the field's size and always terminates.
            qstrncpy(set->SoundPath, QString::fromUtf8("/sons/alarme \"%1\" <&> é.wav").arg(code).toUtf8().constData(),
                     sizeof set->SoundPath);
            ++n;
        }
        // Device -1 is kept as 4294967295, the largest unsigned id; two records of device 12
        // differ only by channel and channel type; device 40 checks that a record without events
        // survives.
        CAlarmLinkDevice *video = config.AddDevice(-1, 31, 0);
        CAlarmLinkDevice *input = config.AddDevice(12, 3, 1);
        CAlarmLinkDevice *whole = config.AddDevice(12, 0, 2);
        config.AddDevice(40, 0, 0); // no events
        const struct
        {
            CAlarmLinkDevice *record;
            int code;
        } events[] = {{video, 1}, {video, 3}, {video, 2}, {video, 8}, {input, 0}, {whole, 4}, {whole, 5}, {whole, 7}};
        for (const auto &e : events) {
            CAlarmLinkEvent *event = e.record->AddEvent(e.code);
            event->AlarmRecord = 1;
            // Every numeric field depends on the code, so events stay distinguishable: code 3 gets
            // TimeBefore 8, TimeAfter 103, Capture 1, WndCount 12 and Open 0.
            event->TimeBefore = int16_t(5 + e.code);
            event->TimeAfter = int16_t(100 + e.code);
            event->Emap = 1;
            event->Capture = int16_t(e.code % 2);
            event->Sound = 1;
            event->WndCount = 9 + e.code;
            event->Open = int16_t(e.code != 3);
            // Day 0 is armed all day, day 3 holds two periods in slots 0 and 1, and day 6 ends at
            // 24:00:00 to check that hour 24 is kept.
            event->Schedule[0][0] = period("00:00:00-23:59:59");
            event->Schedule[3][0] = period("01:02:03-04:05:06");
            event->Schedule[3][1] = period("07:00:00-08:30:00");
            event->Schedule[6][0] = period("12:00:00-24:00:00");
            AlarmLinkPolicy p;
            // The first policy holds extremes: an id and a decoder above the signed 32-bit range
            // and negative channels, so the file must keep both unsigned and signed values.
            p.DevID = 4294967295u;
            p.Channel = -2;
            p.Prepoint = 17;
            p.window = 63;
            p.stayTime = 43200;
            p.Stream = 1;
            p.Decoder = 4000000000u;
            p.DecoderChanner = -1;
            event->AddPolicy(p);
            // The second policy reuses p, so window, stayTime and Prepoint stay those of the
            // first.
            p.DevID = 3;
            p.Channel = int16_t(e.code);
            p.Decoder = 0;
            p.DecoderChanner = 5;
            p.Stream = 2;
            event->AddPolicy(p);
        }
    }

private slots:
    void writtenFileReadsBackWhole()
    {
        CAlarmLinkConfig config;
        fill(config);
        QCOMPARE(config.Save(path("full.xml").constData()), 0);
        CAlarmLinkConfig loaded;
        QCOMPARE(loaded.Load(path("full.xml").constData()), 0);
        // Whole-file equality covers every field both sides write; the checks below name a few of
        // them.
        QCOMPARE(built(loaded), built(config));
        // A few fields by name, so that a field both sides dropped would still show.
        const CAlarmLinkEvent *motion = loaded.FindDevice(-1, 31, 0)->FindEvent(1);
        QVERIFY(motion);
        AlarmLinkPolicy p;
        QCOMPARE(motion->Policies().size(), size_t(2));
        // front() is the first policy added, the one with the extreme values.
        p = motion->Policies().front();
        QCOMPARE(p.DevID, 4294967295u);
        QCOMPARE(p.Decoder, 4000000000u);
        QCOMPARE(p.DecoderChanner, int16_t(-1));
        QCOMPARE(p.Prepoint, int16_t(17));
        QCOMPARE(p.Stream, 1);
        QCOMPARE(motion->Policies().back().DecoderChanner, int16_t(5));
        QCOMPARE(daySlots(motion->Schedule[3]), (QStringList{"01:02:03-04:05:06", "07:00:00-08:30:00"}));
        QCOMPARE(daySlots(motion->Schedule[6]), QStringList{"12:00:00-24:00:00"});
        QCOMPARE(QString::fromUtf8(loaded.FindSet(7)->SoundPath), QString::fromUtf8("/sons/alarme \"7\" <&> é.wav"));
        // Device 40 had no events yet is still loaded as a record.
        QVERIFY(loaded.FindDevice(40, 0, 0));
        QVERIFY(loaded.FindDevice(40, 0, 0)->Events().empty());
    }

    void fileLayout()
    {
        CAlarmLinkConfig config;
        // Device 3 is added before device 2, yet the file lists 2 first: records are written in
        // key order, not in the order they were added.
        config.AddDevice(3, 0, 0);
        // Event 11 gets a full schedule through ResetSchedule, yet the check below finds no
        // element for it.
        CAlarmLinkEvent *face = config.AddDevice(2, 1, 0)->AddEvent(11);
        face->ResetSchedule();
        CAlarmLinkEvent *motion = config.FindDevice(2, 1, 0)->AddEvent(1);
        motion->Schedule[1][0] = period("10:00:00-10:00:00"); // empty
        motion->Schedule[1][1] = period("11:00:00-10:00:00"); // inverted
        QCOMPARE(config.Save(path("layout.xml").constData()), 0);
        TiXmlDocument doc;
        QCOMPARE(XmlDocumentFile::Load(QString::fromUtf8(path("layout.xml")), &doc), XmlDocumentFile::LOADED);
        const TiXmlElement *root = doc.RootElement();
        QCOMPARE(QByteArray(root->Value()), QByteArray("AlarmLink"));
        QCOMPARE(QByteArray(root->FirstChildElement()->Value()), QByteArray("AlarmSet"));
        const TiXmlElement *first = root->FirstChildElement("AlarmDevice");
        QCOMPARE(QByteArray(first->Attribute("DevID")), QByteArray("2"));
        // The empty and the inverted period of the motion event give no Time element, so the
        // element has no children.
        QVERIFY(!first->FirstChildElement("MotionDetecet")->FirstChildElement());
        // Face is not written.
        QCOMPARE(static_cast<const TiXmlNode *>(first->FirstChildElement("MotionDetecet")), first->LastChild());
        const TiXmlElement *second = first->NextSiblingElement("AlarmDevice");
        QCOMPARE(QByteArray(second->Attribute("DevID")), QByteArray("3"));
        // A device without events is written as an element with no children.
        QVERIFY(!second->FirstChild());
        QVERIFY(
            readText(QString::fromUtf8(path("layout.xml"))).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    }

    void periodsMerge_data()
    {
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QStringList>("day");
        // Each row lists periods in the order they are merged into one day and the slots the day
        // should hold afterwards.
        QTest::newRow("overlap at the end stays two") << QStringList{"08:00:00-10:00:00", "09:00:00-12:00:00"}
                                                      << QStringList{"08:00:00-10:00:00", "09:00:00-12:00:00"};
        QTest::newRow("earlier begin widens")
            << QStringList{"08:00:00-10:00:00", "07:00:00-09:00:00"} << QStringList{"07:00:00-10:00:00"};
        QTest::newRow("covered is dropped")
            << QStringList{"08:00:00-12:00:00", "09:00:00-10:00:00"} << QStringList{"08:00:00-12:00:00"};
        QTest::newRow("covering replaces")
            << QStringList{"09:00:00-10:00:00", "08:00:00-12:00:00"} << QStringList{"08:00:00-12:00:00"};
        QTest::newRow("same begin, later end extends")
            << QStringList{"08:00:00-10:00:00", "08:00:00-12:00:00"} << QStringList{"08:00:00-12:00:00"};
        // Seven disjoint half-hour periods, 00:00:00-00:30:00 up to 12:00:00-12:30:00; the day
        // keeps only the first six.
        QStringList seven;
        for (int h = 0; h < 7; ++h)
            seven << QString::asprintf("%02d:00:00-%02d:30:00", h * 2, h * 2);
        QTest::newRow("a seventh period is dropped") << seven << QStringList(seven.mid(0, 6));
    }

    void periodsMerge()
    {
        QFETCH(QStringList, read);
        QFETCH(QStringList, day);
        // Every merge starts from a day with no periods.
        DefencePeriod slotsOfDay[DEFENCE_PERIODS_PER_DAY] = {};
        for (const QString &t : read) {
            const DefencePeriod p = period(t);
            CAlarmLinkConfig::MergePeriod(slotsOfDay, p.BeginHour, p.BeginMin, p.BeginSec, p.EndHour, p.EndMin,
                                          p.EndSec);
        }
        QCOMPARE(daySlots(slotsOfDay), day);
    }

    void weekOutsideTheWeekIsSkipped()
    {
        QByteArray times;
        // Weeks -1, 7 and 1000 lie outside days 0 to 6 and are skipped; only week 6 is loaded. The
        // attributes are not in field order, so they are read by name.
        for (int week : {-1, 7, 1000, 6})
            times += "<Time Week=\"" + QByteArray::number(week)
                + "\" BeginHour=\"1\" BeginSec=\"0\" BeginMin=\"0\" EndHour=\"2\" EndSec=\"0\" EndMin=\"0\" />";
        QVERIFY(writeText(
            QString::fromUtf8(path("week.xml")),
            file(device(1, 0, 0, QByteArray("<MotionDetecet ") + kEventAttrs + ">" + times + "</MotionDetecet>"))));
        CAlarmLinkConfig config;
        // Skipping the odd weeks still loads the rest but reports NOT_WHOLE.
        QCOMPARE(config.Load(path("week.xml").constData()), int(CAlarmLinkConfig::NOT_WHOLE));
        const CAlarmLinkEvent *event = config.FindDevice(1, 0, 0)->FindEvent(1);
        // Only day 6 may hold a period; every other day must stay empty.
        for (int day = 0; day < DEFENCE_DAYS; ++day)
            QCOMPARE(daySlots(event->Schedule[day]), day == 6 ? QStringList{"01:00:00-02:00:00"} : QStringList());
    }

    void decoderChannelIsReadBack()
    {
        // The second policy has no DecoderChanner attribute, yet the load still returns 0, so that
        // attribute may be left out.
        const QByteArray policy = "<Policy DevID=\"2\" Channel=\"1\" window=\"0\" Prepoint=\"0\" stayTime=\"20\" "
                                  "Decoder=\"9\" DecoderChanner=\"-1\" Stream=\"2\" />"
                                  "<Policy DevID=\"2\" Channel=\"2\" window=\"1\" Prepoint=\"0\" stayTime=\"20\" "
                                  "Decoder=\"0\" Stream=\"2\" />";
        QVERIFY(
            writeText(QString::fromUtf8(path("decoder.xml")),
                      file(device(1, 0, 0, QByteArray("<VideoLost ") + kEventAttrs + ">" + policy + "</VideoLost>"))));
        CAlarmLinkConfig config;
        QCOMPARE(config.Load(path("decoder.xml").constData()), 0);
        // The VideoLost element is read as event type 3.
        const CAlarmLinkEvent *event = config.FindDevice(1, 0, 0)->FindEvent(3);
        QCOMPARE(event->Policies().size(), size_t(2));
        QCOMPARE(event->Policies()[0].DecoderChanner, int16_t(-1));
        QCOMPARE(event->Policies()[0].Decoder, 9u);
        QCOMPARE(event->Policies()[1].DecoderChanner, int16_t(0)); // absent: the default
    }

    void unsoundElementsAreSkipped()
    {
        const QByteArray good = QByteArray("<AlarmSensor ") + kEventAttrs + " />";
        // Device 2 lacks ChannelType; device 3 holds an event, a Time and a Policy each lacking
        // attributes, beside a sound Time and a sound Policy.
        const QByteArray body =
            device(1, 0, 1, good) + "<AlarmDevice DevID=\"2\" Channel=\"0\"><AlarmSensor " + kEventAttrs
            + " /></AlarmDevice>\n"
            + device(
                3, 0, 0,
                "<MotionDetecet AlarmRecord=\"1\" />" // lacks seven attributes
                "<VideoLost "
                    + QByteArray(kEventAttrs)
                    + ">"
                      "<Time Week=\"1\" BeginHour=\"1\" />"
                      "<Time Week=\"2\" BeginHour=\"1\" BeginSec=\"0\" BeginMin=\"0\" EndHour=\"2\" EndSec=\"0\" EndMin=\"0\" />"
                      "<Policy DevID=\"5\" Channel=\"1\" />"
                      "<Policy DevID=\"6\" Channel=\"1\" window=\"0\" Prepoint=\"0\" stayTime=\"20\" Decoder=\"0\" Stream=\"2\" />"
                      "</VideoLost>")
            + device(4, 0, 1, good);
        QVERIFY(writeText(QString::fromUtf8(path("unsound.xml")), file(body)));
        // Removing a damaged copy from an earlier run makes the check at the end see only the copy
        // this load writes.
        QFile::remove(QString::fromUtf8(path("unsound.xml.damaged")));
        CAlarmLinkConfig config;
        // Device 99 exists before the load, so the test can show that the load drops it.
        config.AddDevice(99, 0, 0);
        // Each unsound element is skipped, and the load reports ATTRIBUTE_MISSING instead of
        // failing.
        QCOMPARE(config.Load(path("unsound.xml").constData()), int(CAlarmLinkConfig::ATTRIBUTE_MISSING));
        QVERIFY(!config.FindDevice(99, 0, 0)); // the load replaces the records
        QVERIFY(config.FindDevice(1, 0, 1)->FindEvent(0));
        // Devices 1, 3 and 4 remain; device 2 is skipped for its missing ChannelType.
        QCOMPARE(config.DeviceCount(), 3);
        const CAlarmLinkDevice *third = config.FindDevice(3, 0, 0);
        QVERIFY(!third->FindEvent(1));
        const CAlarmLinkEvent *lost = third->FindEvent(3);
        // The Time element of week 1 lacks end attributes and is skipped; the complete one of week
        // 2 is kept.
        QCOMPARE(daySlots(lost->Schedule[1]), QStringList());
        QCOMPARE(daySlots(lost->Schedule[2]), QStringList{"01:00:00-02:00:00"});
        QCOMPARE(lost->Policies().size(), size_t(1));
        // Of the two policies, only device 6's carries every attribute it needs.
        QCOMPARE(lost->Policies()[0].DevID, 6u);
        QVERIFY(config.FindDevice(4, 0, 1)->FindEvent(0));
        // The next save drops what was skipped: the file is kept aside.
        QCOMPARE(readText(QString::fromUtf8(path("unsound.xml.damaged"))), file(body));
    }

    void damagedFileLoadsWhatCameBeforeTheDamage()
    {
        CAlarmLinkConfig config;
        fill(config);
        QCOMPARE(config.Save(path("damaged.xml").constData()), 0);
        QByteArray whole = readText(QString::fromUtf8(path("damaged.xml")));
        // Cut inside the record of device 12: the record of 40 and everything after it are lost.
        const int cut = whole.indexOf("<AlarmDevice DevID=\"40\"") + 12;
        // A cut above 12 proves that device 40's element was found after the start of the file.
        QVERIFY(cut > 12);
        QVERIFY(writeText(QString::fromUtf8(path("damaged.xml")), whole.left(cut)));
        CAlarmLinkConfig loaded;
        // A file cut short reports FILE_ERROR, yet the records read before the cut stay loaded.
        QCOMPARE(loaded.Load(path("damaged.xml").constData()), int(CAlarmLinkConfig::FILE_ERROR));
        // Both records of device 12 come before device 40 in key order, so they lie wholly before
        // the cut.
        QVERIFY(loaded.FindDevice(12, 0, 2) && loaded.FindDevice(12, 3, 1));
        // Events 4, 5 and 7 of the third record all come back.
        QCOMPARE(loaded.FindDevice(12, 0, 2)->Events().size(), size_t(3));
        QVERIFY(!loaded.FindDevice(40, 0, 0));
        QCOMPARE(readText(QString::fromUtf8(path("damaged.xml.damaged"))), whole.left(cut));
    }

    void filesThatLoadNothing_data()
    {
        // Each row gives the file's text, the expected load result, and whether the device added
        // before the load is still there.
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("recordsKept");
        QTest::newRow("missing") << QByteArray() << -102 << true;
        QTest::newRow("empty") << QByteArray("\n") << -102 << true;
        QTest::newRow("not xml") << QByteArray("alarm links") << -102 << true;
        // A well-formed file with another root returns -201 and drops the device records, while
        // the set added earlier is still found.
        QTest::newRow("another root") << QByteArray("<?xml version=\"1.0\"?><Other/>") << -201 << false;
    }

    void filesThatLoadNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        QFETCH(bool, recordsKept);
        // Each row writes its own file, named after its data tag.
        const QByteArray name = path(QTest::currentDataTag());
        // The missing row writes no file at all.
        if (!content.isEmpty())
            QVERIFY(writeText(QString::fromUtf8(name), content));
        CAlarmLinkConfig config;
        config.AddDevice(1, 0, 0);
        config.AddSet(1);
        QCOMPARE(config.Load(name.constData()), result);
        QCOMPARE(config.HasDevice(1, 0, 0), recordsKept);
        QVERIFY(config.FindSet(1));
        // Not XML, or well-formed but not ours: the next save replaces it, so it is kept aside.
        QCOMPARE(readText(QString::fromUtf8(name) + ".damaged"), content.trimmed().isEmpty() ? QByteArray() : content);
        // A null path gives -101 for both load and save.
        QCOMPARE(config.Load(nullptr), -101);
        QCOMPARE(config.Save(nullptr), -101);
    }

    // A record of a channel or an event of a type given twice: the first is read, and the file
    // is kept aside since the next save drops the second.
    void repeatedElements()
    {
        // The second record of device 5 carries two motion events of its own.
        const QByteArray motions = QByteArray("<MotionDetecet ") + kEventAttrs + " />"
            + "<MotionDetecet AlarmRecord=\"0\" TimeBefore=\"1\" TimeAfter=\"1\" Emap=\"1\" "
              "Capture=\"1\" Sound=\"1\" WndCount=\"1\" Open=\"0\" />";
        const QByteArray text =
            file(device(5, 0, 0, "<VideoLost " + QByteArray(kEventAttrs) + " />") + device(5, 0, 0, motions));
        QVERIFY(writeText(QString::fromUtf8(path("repeat.xml")), text));
        CAlarmLinkConfig config;
        // The second record of device 5 is skipped whole, its motion events with it, so only the
        // first record's VideoLost remains.
        QCOMPARE(config.Load(path("repeat.xml").constData()), int(CAlarmLinkConfig::NOT_WHOLE));
        const CAlarmLinkDevice *record = config.FindDevice(5, 0, 0);
        QVERIFY(record->FindEvent(3));
        QVERIFY(!record->FindEvent(1));
        QCOMPARE(readText(QString::fromUtf8(path("repeat.xml.damaged"))), text);
    }

    // Whatever the model cannot take keeps the file aside before the next save writes the model;
    // what it can take is read, before and after.
    void whatTheModelCannotTakeKeepsTheFile_data()
    {
        // Each row gives device 2's element, the expected load result, and whether device 2 ends
        // up in the model.
        QTest::addColumn<QByteArray>("record"); // the record of device 2, between devices 1 and 3
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("read"); // device 2 is in the model
        const QByteArray event = QByteArray("<AlarmSensor ") + kEventAttrs;
        // Builds a half-hour period from the given hour on the given week day, for example
        // 01:00:00-01:30:00 on day 2.
        auto time = [](const QByteArray &week, int hour) {
            return "<Time Week=\"" + week + "\" BeginHour=\"" + QByteArray::number(hour)
                + "\" BeginSec=\"0\" BeginMin=\"0\" EndHour=\"" + QByteArray::number(hour)
                + "\" EndSec=\"0\" EndMin=\"30\" />";
        };
        QByteArray seven;
        // Seven disjoint periods on day 2, starting at hours 0, 2, 4 and so on up to 12.
        for (int hour = 0; hour < 7; ++hour)
            seven += time("2", hour * 2);
        QTest::newRow("sound") << device(2, 0, 0, event + ">" + time("2", 1) + "</AlarmSensor>") << 0 << true;
        QTest::newRow("an attribute missing")
            << QByteArray("<AlarmDevice DevID=\"2\" Channel=\"0\" />") << -401 << false;
        // 4294967298 is 2^32 + 2; it is rejected rather than wrapped to device 2.
        QTest::newRow("a device beyond 32 bits")
            << QByteArray("<AlarmDevice DevID=\"4294967298\" Channel=\"0\" ChannelType=\"0\" />") << -401 << false;
        // The bad policy is dropped and the load reports -401, but device 2 itself is kept.
        QTest::newRow("a decoder channel beyond 32 bits")
            << device(2, 0, 0,
                      event
                          + "><Policy DevID=\"2\" Channel=\"1\" window=\"0\" Prepoint=\"0\" stayTime=\"20\" "
                            "Decoder=\"9\" DecoderChanner=\"99999999999\" Stream=\"2\" /></AlarmSensor>")
            << -401 << true;
        QTest::newRow("a seventh period of a day")
            << device(2, 0, 0, event + ">" + seven + "</AlarmSensor>") << -402 << true;
        QTest::newRow("a day outside the week")
            << device(2, 0, 0, event + ">" + time("7", 1) + "</AlarmSensor>") << -402 << true;
        // The second record of device 1 is skipped; device 2 is never written, so it is absent.
        QTest::newRow("the channel of device 1 again") << device(1, 0, 0) << -402 << false;
        QTest::newRow("a second AlarmSet") << QByteArray("<AlarmSet />") << -402 << false;
    }
    void whatTheModelCannotTakeKeepsTheFile()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, result);
        QFETCH(bool, read);
        const QString name = m_dir.path() + "/take-" + QTest::currentDataTag() + ".xml";
        // Device 2's element sits between devices 1 and 3, so every row checks that reading goes
        // on past it.
        const QByteArray text = file(device(1, 0, 0) + record + device(3, 0, 0));
        QVERIFY(writeText(name, text));
        CAlarmLinkConfig config;
        QCOMPARE(config.Load(name.toUtf8().constData()), result);
        QVERIFY(config.HasDevice(1, 0, 0) && config.HasDevice(3, 0, 0));
        QCOMPARE(config.HasDevice(2, 0, 0), read);
        // A damaged copy is expected only when the load does not return 0.
        QCOMPARE(readText(name + ".damaged"), result == 0 ? QByteArray() : text);
    }

    void longSoundPathIsCutAtACharacter()
    {
        const QByteArray longPath = QByteArray("/a") + QString(200, QChar(0xe9)).toUtf8(); // 402 bytes
        // The file has no XML declaration and no devices; the Analyze set is read as type 8 and
        // DISKFul as type 4, and DISKFul has no SoundPath.
        QVERIFY(writeText(QString::fromUtf8(path("sound.xml")),
                          "<AlarmLink><AlarmSet><Analyze Enable=\"1\" Sound=\"1\" Capture=\"0\" SoundPath=\"" + longPath
                              + "\" /><DISKFul Enable=\"1\" Sound=\"0\" Capture=\"0\" /></AlarmSet></AlarmLink>"));
        CAlarmLinkConfig config;
        QCOMPARE(config.Load(path("sound.xml").constData()), 0);
        const QByteArray kept(config.FindSet(8)->SoundPath);
        // "/a" takes two bytes and each é takes two, so 254 bytes hold 126 whole letters.
        QCOMPARE(kept.size(), 254); // 255 would split a character
        QCOMPARE(kept, longPath.left(254));
        // A set with no SoundPath attribute still loads, with an empty path.
        QCOMPARE(QByteArray(config.FindSet(4)->SoundPath), QByteArray());
    }

    void dataCenterLoadsAndAnswersTheStoresResult()
    {
        const QString org = m_dir.path() + "/Organization";
        QVERIFY(QDir().mkpath(org));
        // Creates the device list the data center reads from this folder at load time.
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(org), 0);
        // Releasing the instance first means no state from earlier use of the singleton reaches
        // this test.
        CDataCenter::ReleaseInstance();
        CDataCenter *center = CDataCenter::GetInstance();
        center->SetOrgDir(org);
        center->LoadAll();
        QVERIFY(!center->HasAlarmLinkDevice(8, 1, 0));
        // Puts device 8 in the saved device list, so the link naming it is not dropped when the
        // data center starts again.
        QVERIFY(ListDevice(8, "10.0.0.8"));
        // The link configuration is changed directly only while it is locked.
        center->LockAlarmLinks();
        center->GetAlarmLinkConfig()->AddDevice(8, 1, 0)->AddEvent(1)->Open = 1;
        center->UnlockAlarmLinks();
        QVERIFY(center->HasAlarmLinkDevice(8, 1, 0));
        QCOMPARE(center->SaveAlarmLinks(), 0);
        QVERIFY(QFile::exists(org + "/alarmlink.xml"));

        // Points at a folder that does not exist: save and load both return -102, and the records
        // held in memory stay.
        center->SetOrgDir(m_dir.path() + "/no such folder");
        QCOMPARE(center->SaveAlarmLinks(), -102);
        QCOMPARE(center->LoadAlarmLinks(), -102);
        QVERIFY(center->HasAlarmLinkDevice(8, 1, 0));

        // A fresh instance loading from the original folder must find the saved link and its Open
        // value.
        CDataCenter::ReleaseInstance();
        center = CDataCenter::GetInstance();
        center->SetOrgDir(org);
        center->LoadAll();
        QVERIFY(center->HasAlarmLinkDevice(8, 1, 0));
        QCOMPARE(center->GetAlarmLinkConfig()->FindDevice(8, 1, 0)->FindEvent(1)->Open, int16_t(1));
        // Releasing here keeps the singleton from outliving the temporary folder it points at.
        CDataCenter::ReleaseInstance();
    }
};

QTEST_GUILESS_MAIN(TestAlarmLinkFile)
#include "TestAlarmLinkFile.moc"
