/*
 * Replays one fixed script of opening, walking, looking up, adding, modifying, deleting and saving
 * against an XMLDeviceInfo store for each data row, and logs every return code, every device field
 * and the full text of each saved file. run drives the script. walkDevices, walkOrgsAndVideos and
 * lookups record the read side, while save and noteFile append the file as it stands after each
 * stage. sameAnswersAndFiles clears the log per row, runs the script and compares the log line by
 * line with that row's golden text.
 */
#include "ModelFixture.h"
#include "model/XMLDeviceInfo.h"

#include <QDir>
#include <QtTest>
#include <cstring>

// Runs one fixed sequence of store operations on small "data.xml" files and compares every answer
// and every saved file with what was recorded before the store's memory layout was changed.
// KORVEL_RECORD_GOLDEN=1 writes the recordings anew.
class TestDeviceStoreGolden : public QObject
{
    Q_OBJECT

private:
    // Holds the one data.xml that every row overwrites; it lives as long as the test object, so
    // all rows share the same path.
    QTemporaryDir m_dir;
    // The transcript under comparison; note ends each line with a newline, so splitting it yields
    // an empty last piece, and the golden file must end the same way.
    QByteArray m_log;
    QString path() const { return m_dir.path() + "/data.xml"; }

    void note(const QByteArray &line) { m_log += line + '\n'; }
    // Logs the file's raw bytes between two marker lines, so any change in what Save writes, down
    // to whitespace, shows as a differing log line.
    void noteFile(const char *what)
    {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        note(QByteArray("== file after ") + what + " ==");
        m_log += f.readAll();
        note("== end ==");
    }
    // Brackets make empty and space-padded values visible: an empty name logs as "[]" and " a " as
    // "[ a ]".
    static QByteArray text(const char *s) { return QByteArray("[") + s + "]"; }
    // Prints every DEVICE_INFO field in one fixed order, so a change to any single field changes
    // the log line.
    static QByteArray device(const DEVICE_INFO &d)
    {
        return "ID=" + QByteArray::number(d.ID) + " bIp=" + QByteArray::number(d.bIp) + " MAC=" + text(d.MAC)
            + " DevName=" + text(d.DevName) + " Adress=" + text(d.Adress) + " Port=" + QByteArray::number(d.Port)
            + " UserName=" + text(d.UserName) + " PassWord=" + text(d.PassWord)
            + " Total=" + QByteArray::number(d.TotalChannel) + " Digit=" + QByteArray::number(d.DigitChannel)
            + " Alarm=" + QByteArray::number(d.AlarmChannel) + " Fac=" + QByteArray::number(d.DevFac)
            + " Type=" + QByteArray::number(d.DevType) + " OrgID=" + QByteArray::number(d.OrgID);
    }

    // Walks the devices, remembering what the lookups are asked about afterwards.
    void walkDevices(XMLDeviceInfo &store, const char *what, QList<DEVICE_INFO> *seen = nullptr)
    {
        note(QByteArray("devices ") + what + ":");
        DEVICE_INFO d;
        d.Clear();
        // The walk stops only on NOT_FOUND, so other non-OK results are logged and skipped; only
        // OK devices go into seen, which means the later lookups probe cleanly read devices only.
        // d is cleared each time so that fields a failed read leaves alone do not carry over.
        for (int r = store.GetFirstDevice(&d); r != XMLDeviceInfo::NOT_FOUND; r = store.GetNextDevice(&d)) {
            note("  " + QByteArray::number(r) + " " + device(d));
            if (seen && r == XMLDeviceInfo::OK)
                seen->append(d);
            d.Clear();
        }
    }
    void walkOrgsAndVideos(XMLDeviceInfo &store)
    {
        GroupOrgRecord org;
        // Groups are logged with their own id, parent id and name, then group channels with
        // device, group and channel number.
        for (int r = store.GetFirstOrg(&org); r != XMLDeviceInfo::NOT_FOUND; r = store.GetNextOrg(&org))
            note("org " + QByteArray::number(r) + " " + QByteArray::number(org.nId) + " "
                 + QByteArray::number(org.nParentId) + " " + text(org.szName));
        GroupChannelEntry v;
        for (int r = store.GetFirstVideoChannel(&v); r != XMLDeviceInfo::NOT_FOUND; r = store.GetNextVideoChannel(&v))
            note("video " + QByteArray::number(r) + " " + QByteArray::number(v.nDeviceId) + " "
                 + QByteArray::number(v.nGroupId) + " " + QByteArray::number(v.nChannel));
    }
    void lookups(XMLDeviceInfo &store, const QList<DEVICE_INFO> &seen)
    {
        QByteArray ids = "has ids:";
        // Ids -1 to 12 cover a negative id, zero, every id the inputs use and id 11, which run
        // moves a device to.
        for (int id = -1; id <= 12; ++id)
            ids += store.HasDeviceNode(id) ? " 1" : " 0";
        note(ids);
        QList<DEVICE_INFO> probes = seen;
        // An extra probe whose address and name appear in no input gives the answers for a device
        // that is absent.
        probes.append(makeDevice("10.9.9.9", 1, 0, 0, "nobody"));
        for (const DEVICE_INFO &d : probes)
            note("lookup " + text(d.Adress) + " " + QByteArray::number(d.Port) + ": address "
                 + QByteArray::number(store.HasDeviceNodeByAddress(d.Adress)) + " name "
                 + QByteArray::number(store.DeviceNameExists(d.DevName)) + " port "
                 + QByteArray::number(store.AddressPortExists(d.Adress, d.Port)) + " other port "
                 + QByteArray::number(store.AddressPortExists(d.Adress, d.Port + 1)) + " p2p "
                 + QByteArray::number(store.P2PIdExists(d.MAC)));
        // The four HasOrgNode answers run together with no separator, in the order ids 0, 3, 4,
        // 99; "hall" is group 3 in every input that has groups.
        note("orgs 0/3/4/99 " + QByteArray::number(store.HasOrgNode(0)) + QByteArray::number(store.HasOrgNode(3))
             + QByteArray::number(store.HasOrgNode(4)) + QByteArray::number(store.HasOrgNode(99)) + " by name "
             + QByteArray::number(store.FindOrgIdByName("hall")) + " video "
             + QByteArray::number(store.VideoChannelExists(1, 3, 0)));
    }
    void save(XMLDeviceInfo &store, const char *what)
    {
        note("save " + QByteArray::number(store.Save()));
        noteFile(what);
    }
    // Name and password carry a quote, an apostrophe, an ampersand and angle brackets, and the p2p
    // text passed in by run looks like a character reference, so the saved file shows how each is
    // escaped.
    static DEVICE_INFO oddDevice(const char *name, const char *address, const char *p2p, int group)
    {
        DEVICE_INFO d = makeDevice(address, 8000, group, 1, p2p);
        CopyBounded(d.DevName, sizeof(d.DevName), name);
        CopyBounded(d.PassWord, sizeof(d.PassWord), "p\"w'<&>");
        return d;
    }

    // The stages run in a fixed order: read what was opened, add, modify, then delete. Each stage
    // ends with the file logged, so a difference points to the stage that caused it.
    void run(const QByteArray &input)
    {
        writeFile(path(), input);
        XMLDeviceInfo store;
        note("open " + QByteArray::number(store.Open(path().toUtf8().constData())));
        QList<DEVICE_INFO> seen;
        walkDevices(store, "at start", &seen);
        int id = 0;
        // The global id is read after the first walk, and read again at the end to show how adds
        // and DrawId moved it.
        const int globalRead = store.ReadGlobalId(&id);
        note("global id " + QByteArray::number(globalRead) + " " + QByteArray::number(id));
        walkOrgsAndVideos(store);
        lookups(store, seen);
        save(store, "open");

        // The add's result and the id it leaves in added are both logged, so it shows whether the
        // store assigns the id.
        DEVICE_INFO added = oddDevice("n\"e'w&<>", "10.1.1.1", "&#x41;", 3);
        const int addedResult = store.AddDeviceNode(&added);
        note("add " + QByteArray::number(addedResult) + " id " + QByteArray::number(added.ID));
        DEVICE_INFO twice = makeDevice("10.1.1.2", 80);
        // Reuses the id just given out, to record what AddDeviceNode answers for an id that is
        // already present.
        twice.ID = added.ID;
        note("add same id " + QByteArray::number(store.AddDeviceNode(&twice)));
        DEVICE_INFO plain = makeDevice("10.1.1.3", 81, 4);
        const int plainResult = store.AddDeviceNode(&plain);
        note("add plain " + QByteArray::number(plainResult) + " id " + QByteArray::number(plain.ID));
        save(store, "adds");

        // Only the first seen device is modified, because of the break. Its new name mixes a UTF-8
        // letter, literal "&amp;" text and a tab. The port moves by 1000, so the later lookups at
        // the old port change.
        for (const DEVICE_INFO &d : seen) {
            DEVICE_INFO changed = d;
            CopyBounded(changed.DevName, sizeof(changed.DevName), "changed \xc3\xa9 &amp; \t");
            changed.Port = d.Port + 1000;
            note("modify " + QByteArray::number(d.ID) + " "
                 + QByteArray::number(store.ModifyDeviceNode(d.ID, &changed)));
            break;
        }
        if (seen.size() > 1) {
            DEVICE_INFO moved = seen.at(1);
            // Moving the second device to id 11 puts it inside lookups' range of -1 to 12, so the
            // move shows in the "has ids" line.
            moved.ID = 11;
            // A value that would not read back from its printed form.
            CopyBounded(moved.DevName, sizeof(moved.DevName), "cut \xe6");
            note("modify to id 11 " + QByteArray::number(store.ModifyDeviceNode(seen.at(1).ID, &moved)));
        }
        DEVICE_INFO nobody = makeDevice("1.2.3.4", 5);
        // Id 77 appears in no input, so this records the answer for modifying an absent device.
        note("modify missing " + QByteArray::number(store.ModifyDeviceNode(77, &nobody)));
        // Logs the file without saving first, so it shows whether modifications reach the file
        // before Save.
        noteFile("modify");
        walkDevices(store, "after modify");
        lookups(store, seen);

        // A deletion under a walk's cursor: the walk goes on with the next device.
        DEVICE_INFO d;
        d.Clear();
        // The walk's cursor sits on the first device while the third seen device is deleted, then
        // the walk resumes with GetNextDevice.
        int r = store.GetFirstDevice(&d);
        note("walk first " + QByteArray::number(r) + " " + QByteArray::number(d.ID));
        if (seen.size() > 2)
            note("delete " + QByteArray::number(seen.at(2).ID) + " "
                 + QByteArray::number(store.DeleteDeviceNode(seen.at(2).ID)));
        note("delete missing " + QByteArray::number(store.DeleteDeviceNode(88)));
        for (r = store.GetNextDevice(&d); r != XMLDeviceInfo::NOT_FOUND; r = store.GetNextDevice(&d))
            note("walk on " + QByteArray::number(r) + " " + QByteArray::number(d.ID));
        // Its result is not logged; its effect shows only in the later save and walks.
        store.DeleteGroupDeviceNodes(5);
        note("delete org 4 " + QByteArray::number(store.DeleteOrgNode(4, true)));
        // The predicate accepts multiples of 3, and the drawn id is logged beside NextFreeId so
        // both counters can be compared.
        const int drawn = store.DrawId([](int id) { return id % 3 == 0; });
        note("draw " + QByteArray::number(drawn) + " next " + QByteArray::number(store.NextFreeId()));
        save(store, "deletions");
        walkDevices(store, "at end");
        lookups(store, seen);
        const int globalReadAgain = store.ReadGlobalId(&id);
        note("global id again " + QByteArray::number(globalReadAgain) + " " + QByteArray::number(id));
        store.Stop();
    }

private slots:
    void sameAnswersAndFiles_data()
    {
        QTest::addColumn<QByteArray>("input");
        // GlobalID is 6. Root group 0 holds "hall" (3) and "yard" (4), and "gate" (5) is nested in
        // yard, so groups 3, 4 and 5 all exist.
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalID ID=\"6\" />\n<OrgInfo>\n"
                                "<Org ID=\"0\" OrgName=\"root\" OrgID=\"0\" OrgType=\"0\">\n"
                                "<Org ID=\"3\" OrgName=\"hall\" OrgID=\"0\" OrgType=\"0\" />\n"
                                "<Org ID=\"4\" OrgName=\"yard\" OrgID=\"0\" OrgType=\"1\">"
                                "<Org ID=\"5\" OrgName=\"gate\" OrgID=\"4\" /></Org>\n</Org>\n</OrgInfo>\n";
        // rest supplies the text attributes; the channel counts, maker, type and group always come
        // after it, with the group defaulting to 3.
        const auto dev = [](int id, const QByteArray &rest, int group = 3) {
            return "<Device ID=\"" + QByteArray::number(id) + "\" bIp=\"0\" " + rest
                + " TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"1\" DevFac=\"5\" DevType=\"2\" OrgID=\""
                + QByteArray::number(group) + "\" />\n";
        };
        // Device n gets p2p text "p2pn", name "camn", address 10.0.0.n and port 8000, so every
        // plain device is distinct.
        const auto plain = [&](int id, int group = 3) {
            return dev(id,
                       "MAC=\"p2p" + QByteArray::number(id) + "\" DevName=\"cam" + QByteArray::number(id)
                           + "\" Adress=\"10.0.0." + QByteArray::number(id)
                           + "\" Port=\"8000\" UserName=\"admin\" "
                             "PassWord=\"pw\"",
                       group);
        };
        const QByteArray videos = "<VideoChannelInfo>\n<Video ID=\"1\" ChannelNo=\"0\" OrgID=\"3\" />\n"
                                  "<Video ID=\"2\" ChannelNo=\"1\" OrgID=\"4\" />\n</VideoChannelInfo>\n";
        const auto file = [&](const QByteArray &devices) {
            return head + "<DeviceInfo>\n" + devices + "</DeviceInfo>\n" + videos;
        };
        // Devices sit in groups 3, 3, 4, 5 and 3, so deleting group 4 and group 5's devices both
        // touch the list.
        QTest::newRow("plain") << file(plain(1) + plain(2) + plain(3, 4) + plain(4, 5) + plain(5));
        // Extra attributes appear before and after the known ones. Device 3 has only a port among
        // its text fields, so the reader must cope with missing attributes.
        QTest::newRow("unknown attributes")
            << file(plain(1)
                    + "<Device Extra=\"x\" ID=\"2\" bIp=\"1\" MAC=\"\" DevName=\"cam2\" Adress=\"h\" Port=\"1\" "
                      "UserName=\"u\" PassWord=\"p\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" "
                      "DevFac=\"0\" DevType=\"0\" OrgID=\"4\" Tail=\"t y\" />\n"
                    + dev(3, "Port=\"9\" Odd=\"1\"") + plain(4, 5));
        // Named and numeric references, a single-quoted value that holds double quotes, raw UTF-8,
        // empty values and inner spaces all go through reading, escaping and saving.
        QTest::newRow("encoded values") << file(
            dev(1, "MAC=\"a&amp;b\" DevName=\"&lt;x&gt; &quot;q&quot;\" Adress=\"it&apos;s\" Port=\"1\"")
            + dev(2, "MAC='say \"hi\"' DevName=\"both &quot;'\" Adress=\"a\" Port=\"2\"")
            + dev(3, "MAC=\"&#x41;B\" DevName=\"&#65;\" Adress=\"&#x9;tab\" Port=\"3\"", 4)
            + dev(4, "MAC=\"line&#xA;feed&#x0D;\" DevName=\"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\" Adress=\"\" Port=\"4\"")
            + dev(5, "MAC=\"&#x1F;\" DevName=\"  two  spaces \" Adress=\"x\" Port=\"5\" UserName=\"\"", 5));
        // Mixes a comment, a declaration-like node, a device with a child, a foreign element, a
        // device with only a group, one with text content, a second device with id 1 and an empty
        // Device element.
        QTest::newRow("child and other nodes")
            << file(plain(1) + "<!-- a note -->\n<!unknown thing>\n"
                    + "<Device ID=\"2\" bIp=\"0\" MAC=\"m\" DevName=\"kid\" Adress=\"k\" Port=\"2\" TotalChannel=\"1\" "
                      "DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"3\"><Sub A=\"1\" />"
                      "</Device>\n"
                    + "<Other ID=\"9\" />\n" + plain(3, 4) + "<Device ID=\"4\" bIp=\"0\" OrgID=\"5\" />\n"
                    + "<Device ID=\"5\" bIp=\"0\" Port=\"1\" TotalChannel=\"1\" DigitChannel=\"0\" "
                      "AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"3\">text</Device>\n"
                    + plain(1, 5) + "<Device />\n");
        // Byte values that do not form valid UTF-8 sequences, placed inside attribute values.
        QTest::newRow("odd bytes") << file(dev(1, "MAC=\"x\xff\" DevName=\"\x80y\" Adress=\"\x7f\" Port=\"1\"")
                                           + dev(2,
                                                 "MAC=\"\xe6\x97\xa5\xe6zz\" DevName=\"\xc3\xa9\xc3"
                                                 "b\" Adress=\"b\" Port=\"2\"")
                                           + plain(3));
        // A lead byte before the closing quote: the reader takes the quote into the character.
        QTest::newRow("cut sequence") << file(
            plain(1) + dev(2, "MAC=\"\xe6\x97\" DevName=\"a\xc3\" Adress=\"b\" Port=\"2\"") + plain(3));
        // A second DeviceInfo after the videos tests which container the store reads and writes.
        QTest::newRow("two containers") << file(plain(1) + plain(2)) + "<DeviceInfo>\n" + plain(3) + "</DeviceInfo>\n";
        QTest::newRow("no device container") << head + videos;
        QTest::newRow("empty file") << QByteArray();
    }

    void sameAnswersAndFiles()
    {
        QFETCH(QByteArray, input);
        m_log.clear();
        run(input);
        // The golden name is the row tag with spaces as underscores, so "empty file" reads
        // empty_file.txt.
        const QString golden = QStringLiteral(KORVEL_SOURCE_DIR "/tests/model/golden/device_store/%1.txt")
                                   .arg(QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_'));
        // When recording, the golden is written from this run's log and then compared all the
        // same, so the row passes.
        if (qEnvironmentVariableIsSet("KORVEL_RECORD_GOLDEN")) {
            QDir().mkpath(QFileInfo(golden).path());
            writeFile(golden, m_log);
        }
        QFile f(golden);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(golden));
        const QList<QByteArray> want = f.readAll().split('\n'), got = m_log.split('\n');
        // Lines are compared up to the shorter length so that the first differing line is reported
        // with its text. The size check afterwards catches a log that is only longer or shorter.
        for (int i = 0; i < std::min(want.size(), got.size()); ++i)
            QVERIFY2(want.at(i) == got.at(i), qPrintable(QString("line %1: %2").arg(i + 1).arg(QString(got.at(i)))));
        QCOMPARE(got.size(), want.size());
    }
};

QTEST_GUILESS_MAIN(TestDeviceStoreGolden)
#include "TestDeviceStoreGolden.moc"
