// "MonitorScheme.xml": the tour plans are read back as written, the file's odd values stay
// inside the model's limits, and a damaged file gives what is sound and is kept aside.
#include <QtTest>
#include <memory>
#include <tinyxml.h>

#include "model/CDataCenter.h"
#include "model/XMLChannel.h"
#include "model/XMLItemTask.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLProject.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"

#include "FileText.h"

namespace {
// The whole model as text, one line per element, without moving any cursor.
QStringList dump(const XMLMonitorScheme &s)
{
    // Tasks are indented by one space, windows by two and channels by three. Windows with no
    // channels are left out, so two dumps can agree while their empty windows differ.
    QStringList out;
    out << QStringLiteral("idCreator %1").arg(s.GetIdCreator());
    for (const XMLPlan *p : s.Plans()) {
        out << QStringLiteral("plan %1 %2").arg(p->GetId()).arg(QString::fromUtf8(p->GetName()));
        for (const XMLTask *t : p->Tasks()) {
            out << QStringLiteral(" task %1 %2 w%3 t%4")
                       .arg(t->GetId())
                       .arg(QString::fromUtf8(t->GetName()))
                       .arg(t->GetWindowCount())
                       .arg(t->GetTime());
            // GetWindow takes a zero-based index. A file's wndNO of 64 shows up here as "window
            // 63".
            for (int i = 0; i < t->GetWindowCount(); ++i) {
                const XMLWindow *w = t->GetWindow(i);
                if (!w || w->Channels().isEmpty())
                    continue;
                out << QStringLiteral("  window %1").arg(w->GetIndex());
                for (const XMLChannel *c : w->Channels())
                    out << QStringLiteral("   ch %1 %2 %3 %4 %5")
                               .arg(c->id)
                               .arg(c->no)
                               .arg(c->subStream)
                               .arg(c->timeSpan)
                               .arg(c->presetPos);
            }
        }
    }
    // Projects come after every plan. Each item shows the plan id it refers to and its begin and
    // end times.
    for (const XMLProject *p : s.Projects()) {
        out << QStringLiteral("project %1").arg(QString::fromUtf8(p->GetName()));
        for (const XMLItemTask *i : p->ItemTasks())
            out << QStringLiteral(" item %1 %2 %3").arg(i->id).arg(i->beginTime).arg(i->endTime);
    }
    return out;
}

// Two plans of tasks with channels in several windows, and a project: names with non-ASCII
// letters and the characters XML escapes.
void fill(XMLMonitorScheme *s)
{
    // The plan names hold &, <, > and double quotes, and the task names hold the same characters,
    // so Save must escape them. In a fresh file the lobby gets plan id 1 and the yard gets 2.
    XMLPlan *lobby = s->AddPlan("Hall & <Eingang> \"Süd\" 大门");
    XMLPlan *yard = s->AddPlan("Hof 'Nord'");
    // The tasks of a plan are numbered 1, 2, … when read back: t1 and t2 become tasks 1 and 2 of
    // the lobby, and the yard's task is task 1.
    auto *t1 = new XMLTask(-1, "Tür & Tor", 4, 10);
    t1->GetWindow(0)->AddChannel(1, 0, 0, 5, -1);
    t1->GetWindow(0)->AddChannel(2, 3, 1, 7, 12);
    // The extremes: a negative channel id and INT_MAX as the number, in the last of t1's 4
    // windows.
    t1->GetWindow(3)->AddChannel(-5, 2147483647, 2, 0, -1);
    lobby->AddTask(t1);
    auto *t2 = new XMLTask(-1, "Всё <сразу>", 64, 2147483647);
    // Only the last of t2's 64 windows gets a channel, so the file holds 63 empty windows for this
    // task.
    t2->GetWindow(63)->AddChannel(9, 1, 0, 1, -1);
    lobby->AddTask(t2);
    yard->AddTask(new XMLTask(-1, "leer", 0, 1));
    XMLProject *day = s->AddProject("Tag & Nacht");
    day->AddItemTask(lobby->GetId(), 480, 600);
    // 4294967295 is the largest unsigned 32-bit value. The text check in roundTrip expects it
    // written unchanged.
    day->AddItemTask(yard->GetId(), 1439, 4294967295u);
}
} // namespace

class TestMonitorSchemeFile : public QObject
{
    Q_OBJECT

private:
    // init replaces the folder before each slot, so every slot starts with no MonitorScheme.xml.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QByteArray path() const { return m_path.toUtf8(); }

    // When the result differs from the expected one, the single returned line holds the result and
    // the error text, so a failed QCOMPARE shows why.
    QStringList loadDump(int expected)
    {
        XMLMonitorScheme s;
        const int result = s.Load(path().constData());
        if (result != expected)
            return {QStringLiteral("result %1: %2").arg(result).arg(QString::fromUtf8(s.GetErrorText()))};
        return dump(s);
    }

    // Load runs first so that the path is recorded, even when the file does not exist. Save takes
    // no path and fails without one. An empty return on a failed save makes the callers' later
    // contains() checks fail.
    QByteArray written()
    {
        XMLMonitorScheme s;
        s.Load(path().constData());
        fill(&s);
        if (s.Save() != 0)
            return QByteArray();
        return readText(m_path);
    }

private slots:
    void init()
    {
        // A data folder whose name is not ASCII.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Rundgänge-XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_path = m_dir->path() + QStringLiteral("/MonitorScheme.xml");
    }

    void roundTrip()
    {
        XMLMonitorScheme s;
        // The load fails, yet Save below still writes to this path.
        QCOMPARE(s.Load(path().constData()), int(XMLMonitorScheme::FILE_FAILED)); // no file yet
        fill(&s);
        QCOMPARE(s.Save(), 0);
        // What is read back equals what was built in memory, escaped names and extreme numbers
        // included.
        QCOMPARE(loadDump(0), dump(s));
        const QByteArray text = readText(m_path);
        QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
        QVERIFY(text.contains("Hall &amp; &lt;Eingang&gt; &quot;Süd&quot; 大门"));
        QVERIFY(text.contains("beginTime=\"1439\" endTime=\"4294967295\""));
        // Windows without channels are written too; none beyond the count.
        QCOMPARE(text.count("<Window "), 4 + 64);
        // A second round gives the same bytes.
        XMLMonitorScheme again;
        // Loading and saving again gives identical bytes, so reading changes no value and writing
        // is deterministic.
        QCOMPARE(again.Load(path().constData()), 0);
        QCOMPARE(again.Save(), 0);
        QCOMPARE(readText(m_path), text);
    }

    void emptyModel()
    {
        XMLMonitorScheme s;
        s.Load(path().constData());
        QCOMPARE(s.Save(), 0);
        // With no plans, no Plans element is written at all. When reading back, the counter
        // defaults to 0 and the first new plan gets id 1.
        QVERIFY(!readText(m_path).contains("Plans"));
        XMLMonitorScheme back;
        QCOMPARE(back.Load(path().constData()), 0);
        QCOMPARE(back.GetIdCreator(), 0);
        QVERIFY(!back.GetFirstPlan());
        QCOMPARE(back.AddPlan("A")->GetId(), 1);
    }

    void fileValues_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("model");
        // Plan ids across the full 8-bit range are kept. idCreator 300 is kept as written, so only
        // plan ids are held to 8 bits.
        QTest::newRow("plan ids of 8 bits") << QByteArray(
            "<Plans idCreator=\"300\"><Plan idPlan=\"-128\" name=\"a\"/><Plan idPlan=\"127\" name=\"b\"/></Plans>")
                                            << QStringList{"idCreator 300", "plan -128 a", "plan 127 b"};
        // Task ids in the file are ignored: 5, 0 and a repeated 5 become 1, 2 and 3 in file order.
        QTest::newRow("task ids renumbered") << QByteArray(
            "<Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"p\">"
            "<Task id=\"5\" name=\"a\" windows=\"1\" time=\"3\"/><Task id=\"0\" name=\"b\" windows=\"1\" time=\"3\"/>"
            "<Task id=\"5\" name=\"c\" windows=\"1\" time=\"3\"/></Plan></Plans>")
                                             << QStringList{"idCreator 1", "plan 1 p", " task 1 a w1 t3",
                                                            " task 2 b w1 t3", " task 3 c w1 t3"};
        // wndNO counts from 1, so 0, 65 and INT_MIN fall outside and are dropped with their
        // channels, while 64 maps to index 63. None of this counts as damage: the load still
        // returns 0.
        QTest::newRow("window numbers outside 1..64 skipped") << QByteArray(
            "<Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"p\"><Task id=\"1\" name=\"a\" windows=\"64\" time=\"3\">"
            "<Window wndNO=\"0\"><Channel id=\"1\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\"/></Window>"
            "<Window wndNO=\"65\"><Channel id=\"2\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\"/></Window>"
            "<Window wndNO=\"-2147483648\"><Channel id=\"3\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\"/></Window>"
            "<Window wndNO=\"64\"><Channel id=\"4\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\"/></Window>"
            "</Task></Plan></Plans>")
                                                              << QStringList{"idCreator 1", "plan 1 p",
                                                                             " task 1 a w64 t3", "  window 63",
                                                                             "   ch 4 0 0 1 -1"};
        // More windows than the table holds: the count is clamped, every slot still reachable.
        QTest::newRow("windows above 64 clamped") << QByteArray(
            "<Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"p\"><Task id=\"1\" name=\"a\" windows=\"100\" time=\"3\">"
            "<Window wndNO=\"64\"><Channel id=\"4\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\"/></Window>"
            "<Window wndNO=\"100\"><Channel id=\"5\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\"/></Window>"
            "</Task></Plan></Plans>")
                                                  << QStringList{"idCreator 1", "plan 1 p", " task 1 a w64 t3",
                                                                 "  window 63", "   ch 4 0 0 1 -1"};
        // Per numbersBeyond32BitsSkipTheirElement, 4294967295 reads as -1, so a negative window
        // count clamps to 0, and -7 does too. Task b's wndNO 1 then has no slot and is dropped.
        // 2147483647 clamps to 64.
        QTest::newRow("windows far above and below") << QByteArray(
            "<Plans idCreator=\"1\"><Plan idPlan=\"1\" name=\"p\"><Task id=\"1\" name=\"a\" windows=\"4294967295\" time=\"3\"/>"
            "<Task id=\"1\" name=\"b\" windows=\"-7\" time=\"3\"><Window wndNO=\"1\"><Channel id=\"4\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\"/></Window></Task>"
            "<Task id=\"1\" name=\"c\" windows=\"2147483647\" time=\"3\"/></Plan></Plans>")
                                                     << QStringList{"idCreator 1", "plan 1 p", " task 1 a w0 t3",
                                                                    " task 2 b w0 t3", " task 3 c w64 t3"};
        // Blanks or tabs around a number and a leading plus sign are accepted.
        QTest::newRow("numbers with blanks and a sign") << QByteArray(
            "<Plans idCreator=\" 7 \"><Plan idPlan=\"+2\" name=\"p\"><Task id=\"1\" name=\"a\" windows=\"\t1\" time=\"3 \"/></Plan></Plans>")
                                                        << QStringList{"idCreator 7", "plan 2 p", " task 1 a w1 t3"};
    }

    void fileValues()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, model);
        // The body is wrapped in a declaration and the MonitorScheme root, as Save writes it.
        QVERIFY(writeText(
            m_path, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MonitorScheme>" + body + "</MonitorScheme>\n"));
        QCOMPARE(loadDump(0), model);
        XMLMonitorScheme s;
        s.Load(path().constData());
        QCOMPARE(s.Save(), 0);
        // After a save, no window outside 1..64 is written back. A dropped window does not return
        // on the next load.
        QVERIFY(!readText(m_path).contains("wndNO=\"65\""));
    }

    // An element lacking a required attribute is skipped with its children; what follows is
    // still read, and the file is kept aside since the next save drops what was skipped.
    void missingAttributeSkipsOnlyItsElement_data()
    {
        // from is replaced once by to in a freshly written file. error is the attribute named in
        // the message. lost is the set of dump lines that disappear.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("lost");
        // Without idCreator only the counter is lost: the plans under Plans are still read, and
        // the counter falls back to 0.
        QTest::newRow("idCreator") << QByteArray("<Plans idCreator=\"2\"") << QByteArray("<Plans") << "idCreator"
                                   << QStringList{"idCreator 2"};
        // The written file escapes the apostrophe as &apos;. The yard plan goes with its one task.
        QTest::newRow("plan name") << QByteArray(" name=\"Hof &apos;Nord&apos;\"") << QByteArray() << "name"
                                   << QStringList{"plan 2 Hof 'Nord'", " task 1 leer w0 t1"};
        // Only the second task goes, with its window and channel lines; the lobby's first task
        // stays.
        QTest::newRow("task time") << QByteArray(" windows=\"64\" time=\"2147483647\"") << QByteArray(" windows=\"64\"")
                                   << "time"
                                   << QStringList{" task 2 Всё <сразу> w64 t2147483647", "  window 63",
                                                  "   ch 9 1 0 1 -1"};
        QTest::newRow("channel presetPos")
            << QByteArray(" timeSpan=\"7\" presetPos=\"12\"") << QByteArray(" timeSpan=\"7\"") << "presetPos"
            << QStringList{"   ch 2 3 1 7 12"};
        // The window and its channel go, but the task keeps its window count of 4.
        QTest::newRow("window number") << QByteArray("<Window wndNO=\"4\"") << QByteArray("<Window") << "wndNO"
                                       << QStringList{"  window 3", "   ch -5 2147483647 2 0 -1"};
        QTest::newRow("item endTime") << QByteArray(" beginTime=\"480\" endTime=\"600\"")
                                      << QByteArray(" beginTime=\"480\"") << "endTime"
                                      << QStringList{" item 1 480 600"};
    }

    void missingAttributeSkipsOnlyItsElement()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, error);
        QFETCH(QStringList, lost);
        QByteArray text = written();
        XMLMonitorScheme whole;
        QCOMPARE(whole.Load(path().constData()), 0);
        QStringList expected = dump(whole);
        // removeOne checks that each lost line was really in the whole dump; QVERIFY2 names the
        // line if it was not.
        for (const QString &line : lost)
            QVERIFY2(expected.removeOne(line), qPrintable(line));
        if (error == QLatin1String("idCreator"))
            expected.prepend(QStringLiteral("idCreator 0"));
        QVERIFY(text.contains(from));
        // Only the first occurrence is replaced, so each from is chosen to occur first at the
        // element under test.
        text.replace(text.indexOf(from), from.size(), to);
        QVERIFY(writeText(m_path, text));
        XMLMonitorScheme s;
        QCOMPARE(s.Load(path().constData()), int(XMLMonitorScheme::ATTRIBUTE_MISSING));
        QCOMPARE(QString::fromUtf8(s.GetErrorText()), QStringLiteral("Not Found Attribute=[%1]").arg(error));
        QCOMPARE(dump(s), expected);
        QCOMPARE(readText(m_path + QStringLiteral(".damaged")), text);
        // Without idCreator the next plan still gets an id no plan holds.
        XMLPlan *added = s.AddPlan("new");
        QCOMPARE(s.FindPlanById(added->GetId()), added);
    }

    // A plan whose id is beyond 8 bits or held by an earlier plan gets an id no plan holds, so a
    // lookup or delete by id takes one plan; the file is kept aside, since the next save writes
    // the new ids. Without an id left, such a plan is refused.
    void planIdsBeyond8BitsOrRepeatedAreRenumbered_data()
    {
        QTest::addColumn<QByteArray>("plans");
        QTest::addColumn<QStringList>("model");
        // The counter is 44 and plan 44 is held, so plan 300 takes 45 and the counter advances to
        // 45.
        QTest::newRow("44 and 300") << QByteArray(
            "<Plans idCreator=\"44\"><Plan idPlan=\"44\" name=\"a\"/><Plan idPlan=\"300\" name=\"b\"/></Plans>")
                                    << QStringList{"idCreator 45", "plan 44 a", "plan 45 b"};
        // With the counter at 1 and ids 2 and 3 held, the repeated 2 is given 4, which no plan
        // holds, and the counter ends at 4.
        QTest::newRow("one id twice, the counter behind")
            << QByteArray("<Plans idCreator=\"1\"><Plan idPlan=\"2\" name=\"a\"/><Plan idPlan=\"3\" name=\"b\"/>"
                          "<Plan idPlan=\"2\" name=\"c\"/></Plans>")
            << QStringList{"idCreator 4", "plan 2 a", "plan 3 b", "plan 4 c"};
        // -129 is below the 8-bit range and becomes 1.
        QTest::newRow("below 8 bits") << QByteArray("<Plans idCreator=\"0\"><Plan idPlan=\"-129\" name=\"a\"/></Plans>")
                                      << QStringList{"idCreator 1", "plan 1 a"};
        // All 256 ids from -128 to 127 are taken, so "late" has no id left. It is refused while
        // the counter stays 0, and the model holds 257 lines.
        QByteArray all;
        QStringList model{"idCreator 0"};
        for (int id = -128; id < 128; ++id) {
            all += "<Plan idPlan=\"" + QByteArray::number(id) + "\" name=\"p\"/>";
            model << QStringLiteral("plan %1 p").arg(id);
        }
        QTest::newRow("no id left") << "<Plans idCreator=\"0\">" + all + "<Plan idPlan=\"5\" name=\"late\"/></Plans>"
                                    << model;
    }
    void planIdsBeyond8BitsOrRepeatedAreRenumbered()
    {
        QFETCH(QByteArray, plans);
        QFETCH(QStringList, model);
        const QByteArray text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MonitorScheme>" + plans + "</MonitorScheme>\n";
        QVERIFY(writeText(m_path, text));
        XMLMonitorScheme s;
        // RENUMBERED is returned even when the only change is a refused plan.
        QCOMPARE(s.Load(path().constData()), int(XMLMonitorScheme::RENUMBERED));
        QCOMPARE(dump(s), model);
        QCOMPARE(readText(m_path + QStringLiteral(".damaged")), text);
        // Deleting one plan leaves every other.
        const int first = s.Plans().first()->GetId();
        QCOMPARE(s.RemovePlanById(first), 0);
        // model.size() counts the idCreator line, hence minus 2 for it and the removed plan.
        QCOMPARE(s.Plans().size(), model.size() - 2);
        QVERIFY(!s.FindPlanById(first));
        // The new ids are written and read back whole.
        QCOMPARE(s.Save(), 0);
        // The removed plan's line is dropped and the idCreator line is left out of the comparison
        // through mid(1).
        model.removeAt(1);
        QCOMPARE(loadDump(0).mid(1), model.mid(1));
    }

    // A number beyond 32 bits is not taken as its low bits: its element is skipped like one
    // without the attribute, and the file kept aside.
    void numbersBeyond32BitsSkipTheirElement()
    {
        // 4294967297 and 4294967295000 do not fit 32 bits, so plan "wide" and task a are skipped,
        // and so is the channel with id -99999999999. 4294967295 fits and reads back as -1. Task b
        // becomes task 1 because a is gone.
        const QByteArray text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MonitorScheme><Plans idCreator=\"1\">"
            "<Plan idPlan=\"4294967297\" name=\"wide\"/><Plan idPlan=\"1\" name=\"p\">"
            "<Task id=\"1\" name=\"a\" windows=\"4294967295000\" time=\"3\"/><Task id=\"1\" name=\"b\" windows=\"1\" time=\"3\">"
            "<Window wndNO=\"1\"><Channel id=\"-99999999999\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\"/>"
            "<Channel id=\"4294967295\" no=\"0\" subStream=\"0\" timeSpan=\"1\" presetPos=\"-1\"/></Window></Task>"
            "</Plan></Plans></MonitorScheme>\n";
        QVERIFY(writeText(m_path, text));
        XMLMonitorScheme s;
        QCOMPARE(s.Load(path().constData()), int(XMLMonitorScheme::ATTRIBUTE_MISSING));
        // The message names only the first attribute that failed, idPlan, though later elements
        // failed too.
        QCOMPARE(QByteArray(s.GetErrorText()), QByteArray("Not Found Attribute=[idPlan]"));
        QCOMPARE(dump(s),
                 (QStringList{"idCreator 1", "plan 1 p", " task 1 b w1 t3", "  window 0", "   ch -1 0 0 1 -1"}));
        QCOMPARE(readText(m_path + QStringLiteral(".damaged")), text);
    }

    // A number followed by other text ("1z") is no number: not its leading digits, its element is
    // skipped like one without the attribute, and the file kept aside.
    void numbersWithTrailingTextSkipTheirElement()
    {
        // "1z" skips task a, "abc" skips task b and "2x" skips plan q. Task c is then renumbered
        // 1, and the message names windows, the first failure.
        const QByteArray text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MonitorScheme><Plans idCreator=\"1\">"
            "<Plan idPlan=\"1\" name=\"p\"><Task id=\"1\" name=\"a\" windows=\"1z\" time=\"3\"/>"
            "<Task id=\"2\" name=\"b\" windows=\"1\" time=\"abc\"/><Task id=\"3\" name=\"c\" windows=\"1\" time=\"3\"/>"
            "</Plan><Plan idPlan=\"2x\" name=\"q\"/></Plans></MonitorScheme>\n";
        QVERIFY(writeText(m_path, text));
        XMLMonitorScheme s;
        QCOMPARE(s.Load(path().constData()), int(XMLMonitorScheme::ATTRIBUTE_MISSING));
        QCOMPARE(QByteArray(s.GetErrorText()), QByteArray("Not Found Attribute=[windows]"));
        QCOMPARE(dump(s), (QStringList{"idCreator 1", "plan 1 p", " task 1 c w1 t3"}));
        QCOMPARE(readText(m_path + QStringLiteral(".damaged")), text);
    }

    // A damaged file gives the plans read before the damage, is kept aside whole, and the
    // next save writes what is sound.
    void damagedFileKeepsWhatIsSound_data()
    {
        // damage is "kind:text": cut halfway through the text, append it, insert a NUL before it,
        // or, for garbage, replace the whole file.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("plans"); // plans read back at least
        QTest::addColumn<int>("result");
        QTest::newRow("cut after the first plan") << "cut:second plan" << 1 << int(XMLMonitorScheme::FILE_FAILED);
        QTest::newRow("cut inside a channel") << "cut:presetPos=\"12" << 1 << int(XMLMonitorScheme::FILE_FAILED);
        QTest::newRow("cut in the projects") << "cut:<ITask id=\"2\"" << 2 << int(XMLMonitorScheme::FILE_FAILED);
        QTest::newRow("cut after the declaration") << "cut:<MonitorScheme" << 0 << int(XMLMonitorScheme::FILE_FAILED);
        QTest::newRow("stray bytes after the root") << "append:\x01junk<" << 2 << int(XMLMonitorScheme::FILE_FAILED);
        QTest::newRow("NUL inside") << "nul:<Plan idPlan=\"2\"" << 1 << int(XMLMonitorScheme::FILE_FAILED);
        QTest::newRow("binary garbage") << "garbage:" << 0 << int(XMLMonitorScheme::FILE_FAILED);
        QTest::newRow("empty") << "garbage:empty" << 0 << int(XMLMonitorScheme::FILE_FAILED);
    }

    void damagedFileKeepsWhatIsSound()
    {
        QFETCH(QString, damage);
        QFETCH(int, plans);
        QFETCH(int, result);
        QByteArray text = written();
        // The comment marker gives the cut a spot just after the first plan's closing tag: half of
        // "second plan" is 5 bytes, which ends inside the comment.
        text.replace("<Plan idPlan=\"2\"", "<!--second plan--><Plan idPlan=\"2\"");
        const QString kind = damage.section(QLatin1Char(':'), 0, 0);
        const QByteArray at = damage.section(QLatin1Char(':'), 1).toUtf8();
        if (kind == QLatin1String("cut")) {
            QVERIFY(text.contains(at));
            // Halving the marker cuts inside it, for example "presetPos=\"12" keeps "presetP".
            text.truncate(text.indexOf(at) + at.size() / 2);
        } else if (kind == QLatin1String("append")) {
            text.append(at);
        } else if (kind == QLatin1String("nul")) {
            text.insert(text.indexOf(at), '\0');
        } else if (at == "empty") {
            text.clear();
        } else {
            // 4096 bytes stepping by an odd number modulo 256, so every byte value occurs,
            // including NUL and bytes that are not valid UTF-8.
            text.clear();
            for (int i = 0; i < 4096; ++i)
                text.append(char((i * 131 + 7) % 256));
        }
        QVERIFY(writeText(m_path, text));
        XMLMonitorScheme s;
        QCOMPARE(s.Load(path().constData()), result);
        // Every kind of damage gives the same error text, whatever was read before it.
        QCOMPARE(QByteArray(s.GetErrorText()), QByteArray("Load File Failed"));
        QVERIFY(s.Plans().size() >= plans);
        // At most the two plans of fill can come back; when any do, the first is the lobby.
        QVERIFY(s.Plans().size() <= 2);
        if (plans > 0)
            QCOMPARE(QString::fromUtf8(s.Plans().first()->GetName()), QStringLiteral("Hall & <Eingang> \"Süd\" 大门"));
        // An empty file leaves no bytes to keep aside, so no copy is checked for it.
        if (!text.isEmpty())
            QCOMPARE(readText(m_path + QStringLiteral(".damaged")), text);
        const QStringList sound = dump(s);
        QCOMPARE(s.Save(), 0);
        // What was salvaged is saved and read back unchanged, with no error.
        QCOMPARE(loadDump(0), sound);
    }

    void failures()
    {
        XMLMonitorScheme s;
        // No Load has recorded a path yet, so Save refuses with INVALID_PARAM.
        QCOMPARE(s.Save(), int(XMLMonitorScheme::INVALID_PARAM));
        QCOMPARE(QByteArray(s.GetErrorText()), QByteArray("Invalid Param"));
        QCOMPARE(s.Load(nullptr), int(XMLMonitorScheme::INVALID_PARAM));
        QVERIFY(writeText(m_path, "<?xml version=\"1.0\" ?>\n<Other/>\n"));
        // A well-formed file whose root is not MonitorScheme gives NO_ROOT.
        QCOMPARE(s.Load(path().constData()), int(XMLMonitorScheme::NO_ROOT));
        QCOMPARE(QByteArray(s.GetErrorText()), QByteArray("Not Found Root Node"));
        // Not ours, yet the next save replaces it: kept aside.
        QCOMPARE(readText(m_path + QStringLiteral(".damaged")), QByteArray("<?xml version=\"1.0\" ?>\n<Other/>\n"));
        // A folder where the file belongs: neither read nor written over.
        const QByteArray folder = (m_dir->path() + QStringLiteral("/dir.xml")).toUtf8();
        QVERIFY(QDir().mkpath(QString::fromUtf8(folder)));
        // A folder at the path fails to load. Save then targets that same path and fails too,
        // leaving the folder in place.
        QCOMPARE(s.Load(folder.constData()), int(XMLMonitorScheme::FILE_FAILED));
        fill(&s);
        QCOMPARE(s.Save(), int(XMLMonitorScheme::FILE_FAILED));
        QCOMPARE(QByteArray(s.GetErrorText()), QByteArray("Save File Failed"));
        QVERIFY(QFileInfo(QString::fromUtf8(folder)).isDir());
    }

    // The data center reads the plans of its data folder when it loads.
    void dataCenterLoadsThePlans()
    {
        // written() leaves the file of fill in the folder that the data center is pointed at
        // below.
        written();
        CDataCenter dc;
        dc.SetOrgDir(m_dir->path());
        QCOMPARE(dc.MonitorSchemeFilePath(), m_path);
        QCOMPARE(dc.LoadMonitorScheme(), 0);
        XMLMonitorScheme expected;
        fill(&expected);
        // The data center's model matches a fresh fill, because written() started from a folder
        // with no file.
        QCOMPARE(dump(*dc.GetMonitorScheme()), dump(expected));
    }
};

QTEST_GUILESS_MAIN(TestMonitorSchemeFile)
#include "TestMonitorSchemeFile.moc"
