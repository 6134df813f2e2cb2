/*
 * Tests the view store, which keeps groups, views and their windows in viewinfo.xml under a
 * per-test UserDataDir. Each slot opens that directory first, then drives XMLViewInfo and checks
 * the results through its lists and the raw file text. Groups and views draw ids from one shared
 * counter, which the file keeps as MaxID. The raw-text helpers plant files the store would never
 * write: repeated ids, ids it never gives out, and damaged or out-of-range counters. Listed
 * flattens one GetTree read so a whole store can be compared in a single step.
 */
#include <QtTest>

#include "UserStoreFixture.h"
#include "model/StoreResult.h"
#include "model/XMLViewInfo.h"

namespace {
// Every field is a string. View gives window i device 10 + i and channel i, the values roundTrip
// expects back.
ViewWndRecord Wnd(int no, int dev, int channel)
{
    ViewWndRecord w;
    w.WndNo = QString::number(no);
    w.RealPlayType = QStringLiteral("2");
    w.DevID = QString::number(dev);
    w.ChannelNo = QString::number(channel);
    w.PlayStatus = QStringLiteral("1");
    w.ShowType = QStringLiteral("0");
    w.NerverFocus = QStringLiteral("4294967295");
    return w;
}

// Windows are numbered 0 to windows - 1, and the screen number is always 16.
ViewRecord View(const QString &group, const QString &name, int windows)
{
    ViewRecord v;
    v.Groudid = group;
    v.ScreenNumber = QStringLiteral("16");
    v.Name = name;
    for (int i = 0; i < windows; ++i)
        v.wnds << Wnd(i, 10 + i, i);
    return v;
}

// The store as first-run set-up leaves it: one group "0".
void FirstRun()
{
    // The default file starts the counter at 0, so the added group gets id 0.
    XMLViewInfo::CreateDefaultFile();
    XMLViewInfo::AddGroup(QStringLiteral("ViewGroud"));
}

// MaxID is taken as raw bytes so that tests can plant non-numbers, negatives and values beyond 32
// bits. Groups sit inside ViewGroud and views inside View, the same layout the store writes.
QByteArray ViewFile(const QByteArray &maxId, const QByteArray &groups, const QByteArray &views)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ViewInfo>\n    <MaxID value=\"" + maxId
        + "\" />\n    <ViewGroud>" + groups + "</ViewGroud>\n    <View>" + views + "</View>\n</ViewInfo>\n";
}

QByteArray Group(const QByteArray &id, const QByteArray &name)
{
    return "<Groud id=\"" + id + "\" Name=\"" + name + "\" />";
}

QByteArray Monitor(const QByteArray &id, const QByteArray &group, const QByteArray &name)
{
    return "<monitor id=\"" + id + "\" Groudid=\"" + group + "\" ScreenNumber=\"4\" Name=\"" + name + "\" />";
}

// Every group and view as "id name", views after groups.
QStringList Listed()
{
    // QMap orders its keys as strings, so within each part "10" would come before "2". Groups come
    // first, then views in group-key order.
    QMap<QString, QString> groups;
    QMap<QString, QMap<QString, QString>> views;
    XMLViewInfo::GetTree(groups, views);
    QStringList out;
    for (auto g = groups.constBegin(); g != groups.constEnd(); ++g)
        out << g.key() + ' ' + g.value();
    for (const auto &ofGroup : views)
        for (auto v = ofGroup.constBegin(); v != ofGroup.constEnd(); ++v)
            out << v.key() + ' ' + v.value();
    return out;
}
} // namespace

class TestViewStore : public QObject
{
    Q_OBJECT
private slots:
    // Reading with no file present creates the default file with a counter of 0. After that, group
    // 0, view 1 and group 2 take ids from one counter, which then stands at 3.
    void newFileAndFirstIds()
    {
        UserDataDir dir;
        QMap<QString, QString> groups;
        XMLViewInfo::GetGroupList(groups);
        QVERIFY(groups.isEmpty());
        QVERIFY(dir.read("viewinfo.xml").contains("<MaxID value=\"0\" />"));
        FirstRun();
        XMLViewInfo::AddView(View("0", "v", 1));
        XMLViewInfo::AddGroup(QStringLiteral("second"));
        XMLViewInfo::GetGroupList(groups);
        QCOMPARE(groups, (QMap<QString, QString>{{"0", "ViewGroud"}, {"2", "second"}}));
        QMap<QString, QString> views;
        XMLViewInfo::GetViewList(views, "0");
        QCOMPARE(views, (QMap<QString, QString>{{"1", "v"}}));
        const QByteArray text = dir.read("viewinfo.xml");
        QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"));
        QVERIFY(text.contains("<MaxID value=\"3\" />"));
        QVERIFY(text.indexOf("<ViewGroud>") < text.indexOf("<View>"));
    }

    // The rows cover XML escaping of markup characters and quotes, multi-byte text, and a name
    // that is a single blank.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ascii") << QStringLiteral("Hall A");
        QTest::newRow("non-ascii") << QStringLiteral("Entrée Süd – 北门 – Вход");
        QTest::newRow("xml specials") << QStringLiteral("<gate & \"yard\" 'B'>");
        QTest::newRow("single blank") << QStringLiteral(" ");
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        UserDataDir dir;
        FirstRun();
        XMLViewInfo::AddGroup(name);
        QMap<QString, QString> groups;
        XMLViewInfo::GetGroupList(groups);
        // FirstRun used id 0, so this group gets 1 and the view added next gets 2.
        QCOMPARE(groups.value("1"), name);
        QVERIFY(XMLViewInfo::GroupNameExists(name));

        XMLViewInfo::AddView(View("1", name, 16));
        QVERIFY(XMLViewInfo::ViewNameExists(name));
        ViewRecord back;
        XMLViewInfo::GetView(back, "2");
        QCOMPARE(back.id, QStringLiteral("2"));
        QCOMPARE(back.Groudid, QStringLiteral("1"));
        QCOMPARE(back.ScreenNumber, QStringLiteral("16"));
        QCOMPARE(back.Name, name);
        QCOMPARE(back.wnds.size(), 16);
        for (int i = 0; i < 16; ++i) {
            const ViewWndRecord expected = Wnd(i, 10 + i, i);
            QCOMPARE(back.wnds[i].WndNo, expected.WndNo);
            QCOMPARE(back.wnds[i].DevID, expected.DevID);
            QCOMPARE(back.wnds[i].ChannelNo, expected.ChannelNo);
            QCOMPARE(back.wnds[i].RealPlayType, expected.RealPlayType);
            QCOMPARE(back.wnds[i].PlayStatus, expected.PlayStatus);
            QCOMPARE(back.wnds[i].ShowType, expected.ShowType);
            QCOMPARE(back.wnds[i].NerverFocus, expected.NerverFocus);
        }
        // Attributes in the order the file keeps them.
        QVERIFY(
            dir.read("viewinfo.xml")
                .contains(
                    "<Wnd WndNo=\"0\" RealPlayType=\"2\" DevID=\"10\" ChannelNo=\"0\" PlayStatus=\"1\" ShowType=\"0\" "
                    "NerverFocus=\"4294967295\" />"));

        // Renaming keeps the id, so the same view is listed under "2" with its new name.
        XMLViewInfo::RenameView("2", name + "2");
        QMap<QString, QString> views;
        XMLViewInfo::GetViewList(views, "1");
        QCOMPARE(views.value("2"), name + "2");
    }

    // The whole tree from one read is what the group list and each group's view list give: empty
    // groups, views of a group that is not there left out.
    void groupsAndViewsAsTheListsGiveThem()
    {
        // The ids run as follows: "empty" 1, "yard" 2, gate 3, hall 4, fence 5, stray 6. Stray's
        // group 77 does not exist, so the tree leaves it out.
        UserDataDir dir;
        FirstRun();
        XMLViewInfo::AddGroup(QStringLiteral("empty"));
        XMLViewInfo::AddGroup(QStringLiteral("yard"));
        XMLViewInfo::AddView(View("2", "gate", 4));
        XMLViewInfo::AddView(View("0", "hall", 1));
        XMLViewInfo::AddView(View("2", "fence", 16));
        XMLViewInfo::AddView(View("77", "stray", 1));
        QMap<QString, QString> groups;
        QMap<QString, QMap<QString, QString>> views;
        XMLViewInfo::GetTree(groups, views);

        QMap<QString, QString> listed;
        XMLViewInfo::GetGroupList(listed);
        QCOMPARE(groups, listed);
        // The three groups are 0, 1 and 2. Group 1 has no views, so both sides give an empty map.
        QCOMPARE(groups.size(), 3);
        for (const QString &group : listed.keys()) {
            QMap<QString, QString> ofGroup;
            XMLViewInfo::GetViewList(ofGroup, group);
            QCOMPARE(views.value(group), ofGroup);
        }
        QCOMPARE(views.value("2"), (QMap<QString, QString>{{"3", "gate"}, {"5", "fence"}}));
        QVERIFY(!views.contains("77"));
    }

    void damagedFileKeptAsideAndReported()
    {
        UserDataDir dir;
        FirstRun();
        XMLViewInfo::AddView(View("0", "kept", 2));
        const QByteArray good = dir.read("viewinfo.xml");
        QByteArray damaged = good;
        // Everything from the last "</View>" on is cut, leaving the root element unclosed.
        damaged.chop(damaged.size() - damaged.lastIndexOf("</View>"));
        QVERIFY(dir.write("viewinfo.xml", damaged));
        // This clears any earlier report, so the checks below see only this read's.
        XMLViewInfo::TakeKeptAside();

        QMap<QString, QString> groups;
        XMLViewInfo::GetGroupList(groups);
        QVERIFY(groups.isEmpty()); // no views start
        QCOMPARE(XMLViewInfo::TakeKeptAside(), dir.path("viewinfo.xml.damaged"));
        QCOMPARE(XMLViewInfo::TakeKeptAside(), QString()); // reported once
        QCOMPARE(dir.read("viewinfo.xml.damaged"), damaged);
        // The store works again on the default content.
        XMLViewInfo::AddGroup("new");
        XMLViewInfo::GetGroupList(groups);
        // The counter starts again at 0 on the default content.
        QCOMPARE(groups, (QMap<QString, QString>{{"0", "new"}}));

        // A second damaged file does not replace the first copy.
        QVERIFY(dir.write("viewinfo.xml", "<ViewInfo><MaxID"));
        // Any store call reads the file. This call is made only to trigger that read.
        XMLViewInfo::ViewNameExists("x");
        QCOMPARE(XMLViewInfo::TakeKeptAside(), dir.path("viewinfo.xml.damaged-2"));
        QCOMPARE(dir.read("viewinfo.xml.damaged"), damaged);
    }

    // A group or view whose id another holds, or which is no id the store gives out, gets a new
    // one: each shows, opens and goes by its own id. The file is kept aside and reported, then
    // written with the new ids.
    void idsGivenTwiceOrNotByTheStoreAreRenumbered()
    {
        UserDataDir dir;
        // With MaxID 3, the first group and view holding each id keep it. The twins, "x", "05",
        // 2147483647 (which the counter never gives out) and the value beyond 32 bits take 3 to 8
        // in file order. That leaves the counter at 9.
        const QByteArray text = ViewFile("3", Group("0", "g0") + Group("0", "g0 twin") + Group("x", "no number"),
                                         Monitor("1", "0", "v1") + Monitor("1", "0", "v1 twin")
                                             + Monitor("05", "0", "five") + Monitor("2147483647", "0", "top")
                                             + Monitor("99999999999", "0", "wide") + Monitor("2", "0", "v2"));
        QVERIFY(dir.write("viewinfo.xml", text));
        XMLViewInfo::TakeKeptAside();
        const QStringList listed = Listed();
        QCOMPARE(listed,
                 (QStringList{"0 g0", "3 g0 twin", "4 no number", "1 v1", "2 v2", "5 v1 twin", "6 five", "7 top",
                              "8 wide"}));
        QCOMPARE(XMLViewInfo::TakeKeptAside(), dir.path("viewinfo.xml.damaged"));
        QCOMPARE(dir.read("viewinfo.xml.damaged"), text);
        QVERIFY(dir.read("viewinfo.xml").contains("<MaxID value=\"9\" />"));
        // Read again, the file is whole: nothing more is kept or told.
        QCOMPARE(Listed(), listed);
        QCOMPARE(XMLViewInfo::TakeKeptAside(), QString());
        QVERIFY(!dir.exists("viewinfo.xml.damaged-2"));
        // A delete takes the view it names, not a twin.
        XMLViewInfo::DeleteView("1");
        ViewRecord twin;
        XMLViewInfo::GetView(twin, "5");
        QCOMPARE(twin.Name, QStringLiteral("v1 twin"));
        QVERIFY(!Listed().contains("1 v1"));
        // The id "3" now names only the former twin, so group 0 keeps its name.
        XMLViewInfo::RenameGroup("3", "renamed");
        QVERIFY(Listed().contains("0 g0") && Listed().contains("3 renamed"));
    }

    // The diagnostic says what became of the groups whose ids could not stand: renumbered, or
    // dropped once no id was left (the copy kept aside holds them).
    void theDiagnosticSaysWhatBecameOfThem_data()
    {
        // The file holds groups 0, 0 and "x". With MaxID 3, b gets 3 and c gets 4. With MaxID
        // 2147483646, b takes that last id and c is dropped. With MaxID 2147483647, no id is left,
        // so both are dropped.
        QTest::addColumn<QByteArray>("maxId");
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("listed");
        const QByteArray three = Group("0", "a") + Group("0", "b") + Group("x", "c");
        QTest::newRow("renumbered") << QByteArray("3") << three << "2 renumbered" << QStringList{"0 a", "3 b", "4 c"};
        QTest::newRow("renumbered and dropped")
            << QByteArray("2147483646") << three << "1 renumbered, 1 dropped, every id having been given out"
            << QStringList{"0 a", "2147483646 b"};
        QTest::newRow("dropped") << QByteArray("2147483647") << three << "2 dropped, every id having been given out"
                                 << QStringList{"0 a"};
    }
    void theDiagnosticSaysWhatBecameOfThem()
    {
        QFETCH(QByteArray, maxId);
        QFETCH(QByteArray, groups);
        QFETCH(QString, outcome);
        QFETCH(QStringList, listed);
        UserDataDir dir;
        QVERIFY(dir.write("viewinfo.xml", ViewFile(maxId, groups, QByteArray())));
        XMLViewInfo::TakeKeptAside();
        const QString path = dir.path("viewinfo.xml");
        const QString told =
            QStringLiteral("view store: %1 held ids given twice or not given by the store; %2; kept as %1.damaged")
                .arg(path, outcome);
        // QTest fails the slot if this exact warning is not emitted during the read below.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(told));
        QCOMPARE(Listed(), listed);
        QCOMPARE(XMLViewInfo::TakeKeptAside(), path + QStringLiteral(".damaged"));
    }

    // A view outside the lists (below a group) is not what a lookup or delete by id takes.
    void onlyListedViewsGoById()
    {
        UserDataDir dir;
        // A monitor nested inside a Groud element uses the same id 1 as the listed view.
        QVERIFY(dir.write("viewinfo.xml",
                          ViewFile("3", "<Groud id=\"0\" Name=\"g\">" + Monitor("1", "0", "hidden") + "</Groud>",
                                   Monitor("1", "0", "shown"))));
        ViewRecord record;
        XMLViewInfo::GetView(record, "1");
        QCOMPARE(record.Name, QStringLiteral("shown"));
        XMLViewInfo::DeleteView("1");
        QVERIFY(!Listed().contains("1 shown"));
        // The file is rewritten after the delete, and the nested monitor survives it.
        QVERIFY(dir.read("viewinfo.xml").contains("hidden"));
    }

    // The counter never wraps: at its top an addition is refused and nothing is written; a
    // counter behind the ids in use passes over them, with the file loaded whole.
    void theCounterNeverReusesAnId_data()
    {
        QTest::addColumn<QByteArray>("maxId");
        QTest::addColumn<QString>("next"); // empty: refused
        // The file holds group 7 and view 3. A counter at or behind those ids, or one that is
        // unreadable or negative, resumes at 8, one past the highest id in use.
        QTest::newRow("one below the top") << QByteArray("2147483646") << "2147483646";
        QTest::newRow("at the top") << QByteArray("2147483647") << QString();
        QTest::newRow("beyond 32 bits") << QByteArray("99999999999") << QString();
        QTest::newRow("behind the ids in use") << QByteArray("1") << "8";
        QTest::newRow("not a number") << QByteArray("many") << "8";
        QTest::newRow("negative") << QByteArray("-4") << "8";
    }
    void theCounterNeverReusesAnId()
    {
        QFETCH(QByteArray, maxId);
        QFETCH(QString, next);
        UserDataDir dir;
        const QByteArray text = ViewFile(maxId, Group("7", "seven"), Monitor("3", "7", "three"));
        QVERIFY(dir.write("viewinfo.xml", text));
        QCOMPARE(XMLViewInfo::IdsExhausted(), next.isEmpty());
        const int added = XMLViewInfo::AddView(View("7", "new", 1));
        QCOMPARE(added, next.isEmpty() ? int(STORE_FULL) : int(STORE_OK));
        // A counter that is behind, unreadable or at its top is not treated as damage, so no copy
        // is kept.
        QVERIFY(!dir.exists("viewinfo.xml.damaged"));
        QCOMPARE(XMLViewInfo::TakeKeptAside(), QString());
        if (next.isEmpty()) {
            QCOMPARE(XMLViewInfo::AddGroup("new"), int(STORE_FULL));
            // A refused addition leaves the file byte for byte as it was written.
            QCOMPARE(dir.read("viewinfo.xml"), text);
            return;
        }
        QMap<QString, QString> views;
        XMLViewInfo::GetViewList(views, "7");
        QCOMPARE(views.key("new"), next);
        // The last id given out leaves none.
        QCOMPARE(XMLViewInfo::IdsExhausted(), next == QLatin1String("2147483646"));
    }

    void deleteAndFind()
    {
        UserDataDir dir;
        FirstRun();
        XMLViewInfo::AddView(View("0", "a", 1));
        // Group "01" is compared as a string, so it is not group "0".
        XMLViewInfo::AddView(View("01", "b", 1));
        // DeleteGroup removes the group but not its views, so view "a" is still listed under "0".
        XMLViewInfo::DeleteGroup("0");
        QMap<QString, QString> groups, views;
        XMLViewInfo::GetGroupList(groups);
        QVERIFY(groups.isEmpty());
        XMLViewInfo::GetViewList(views, "0");
        QCOMPARE(views, (QMap<QString, QString>{{"1", "a"}})); // "01" is not "0"
        XMLViewInfo::DeleteView("1");
        views.clear();
        XMLViewInfo::GetViewList(views, "0");
        QVERIFY(views.isEmpty());
        XMLViewInfo::AddGroup("g");
        XMLViewInfo::GetGroupList(groups);
        // Ids 0, 1 and 2 were given out before, and deletions do not return them, so the new group
        // gets 3.
        QCOMPARE(groups.firstKey(), QStringLiteral("3")); // ids never reused

        // Name lookups are case-sensitive.
        QVERIFY(!XMLViewInfo::GroupNameExists("G"));
        QVERIFY(XMLViewInfo::ViewNameExists("b"));
        ViewRecord record;
        record.wnds << Wnd(0, 1, 1) << Wnd(1, 1, 2);
        // An unknown id leaves the record as it was, including its two windows.
        XMLViewInfo::GetView(record, "99");
        QVERIFY(record.id.isEmpty());
        QCOMPARE(record.wnds.size(), 2);
        // GetView appends the view's one window to the two already there instead of replacing
        // them.
        XMLViewInfo::GetView(record, "2");
        QCOMPARE(record.wnds.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestViewStore)
#include "TestViewStore.moc"
