// The login module's cloud-account flows with the cloud plug-in, against a running simulator.
#include <QtTest>

#include <algorithm>

#include "CloudTestSink.h"
#include "LoginTestFixture.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "model/CDeviceListRoom.h"
#include "model/LoweredSizeBound.h"
#include "model/StoredGroups.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LoginMsgFields.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"

namespace {

// Builds count device elements VB0 to VB(count-1), each named "Big n" with a type from i % 3 + 1,
// so the types cycle 1, 2, 3. For example, i = 4 gives type 2. vennLoginImportsEveryPage checks
// DevType against the same formula.
QByteArray VennEntries(int count)
{
    QByteArray xml;
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("    <device id=\"VB%1\" name=\"Big %1\" type=\"%2\"/>\n").arg(i).arg(i % 3 + 1).toUtf8();
    return xml;
}

// Builds the simulator's account catalogue as cloud elements grouped by service. Some accounts
// hold no devices (bob, olive). Erin and fay share VN0022, which lets a sign-in with the other
// account keep one device and drop one. The zq account nests devices in folders. The literal ends
// with big@venn's element still open, so the lines after it can append its devices and close it.
QByteArray Catalogue()
{
    QByteArray xml = "  <cloud service=\"venn\" user=\"alice@venn\" password=\"alice-pw\">\n"
                     "    <device id=\"VN0001\" name=\"Front door\" type=\"2\"/>\n"
                     "    <device id=\"VN0002\" name=\"Yard\" type=\"1\"/>\n"
                     "  </cloud>\n"
                     "  <cloud service=\"venn\" user=\"bob@venn\" password=\"bob-pw\"/>\n"
                     "  <cloud service=\"venn\" user=\"erin@venn\" password=\"erin-pw\">\n"
                     "    <device id=\"VN0021\" name=\"Porch\" type=\"2\"/>\n"
                     "    <device id=\"VN0022\" name=\"Shed\" type=\"2\"/>\n"
                     "  </cloud>\n"
                     "  <cloud service=\"venn\" user=\"fay@venn\" password=\"fay-pw\">\n"
                     "    <device id=\"VN0022\" name=\"Shed\" type=\"2\"/>\n"
                     "    <device id=\"VN0023\" name=\"Attic\" type=\"2\"/>\n"
                     "  </cloud>\n"
                     "  <cloud service=\"venn\" user=\"big@venn\" password=\"big-pw\">\n";
    // Gives big@venn 41 devices, one more than a page of 40, so its import has to fetch a second
    // page.
    xml += VennEntries(41);
    // No camera, nine, and the same nine with one more.
    for (const int cameras : {0, 9, 10}) {
        // Each pass first closes the element left open, which is big's on the first pass and the
        // previous fit account's after that. It then opens fit<n>@venn. The closing tag at the
        // start of the next literal closes fit10's element.
        xml += QStringLiteral("  </cloud>\n  <cloud service=\"venn\" user=\"fit%1@venn\" password=\"fit-pw\">\n")
                   .arg(cameras)
                   .toUtf8();
        // Devices are numbered VF0 upward, so fit10 holds fit9's VF0 to VF8 plus VF9, and each
        // account's cameras are the same as the other's apart from that one.
        for (int i = 0; i < cameras; ++i)
            xml += QStringLiteral("    <device id=\"VF%1\" name=\"Fit %1\" type=\"2\"/>\n").arg(i).toUtf8();
    }
    xml += "  </cloud>\n"
           "  <cloud service=\"olvar\" user=\"olga\" password=\"olga-pw\">\n"
           "    <device id=\"OL0001\" name=\"Gate\" type=\"2\"/>\n"
           "  </cloud>\n"
           "  <cloud service=\"olvar\" user=\"oscar\" password=\"oscar-pw\">\n"
           "    <device id=\"OL0002\" name=\"Dock\" type=\"2\"/>\n"
           "  </cloud>\n"
           "  <cloud service=\"olvar\" user=\"olive\" password=\"olive-pw\"/>\n"
           "  <cloud service=\"olvar\" user=\"olbig\" password=\"olbig-pw\">\n"
           "    <device id=\"OL0011\" name=\"Quay\" type=\"2\"/>\n"
           "    <device id=\"OL0012\" name=\"Crane\" type=\"2\"/>\n"
           "    <device id=\"OL0013\" name=\"Berth\" type=\"2\"/>\n"
           "  </cloud>\n"
           "  <cloud service=\"zq\" user=\"zed\" password=\"zed-pw\">\n"
           "    <device id=\"ZQ0001\" name=\"Till\" user=\"admin\" password=\"secret\"/>\n"
           "    <folder name=\"Shop\">\n"
           "      <device id=\"ZQ0002\" name=\"Aisle\"/>\n"
           "      <folder name=\"Back\">\n"
           "        <device id=\"127.0.0.1:PORT0\" name=\"Store room\" user=\"admin\" password=\"secret\"/>\n"
           "      </folder>\n"
           "    </folder>\n"
           "  </cloud>\n"
           "  <cloud service=\"zq\" user=\"zbig\" password=\"zbig-pw\">\n";
    // 101 root devices are one more than a full root page of 100, so the ZQ import must ask for a
    // second page to store ZB100.
    for (int i = 0; i < 101; ++i)
        xml += QStringLiteral("    <device id=\"ZB%1\" name=\"Shelf %1\"/>\n").arg(i).toUtf8();
    // Closes zbig's element, the last one opened.
    xml += "  </cloud>\n";
    return xml;
}

} // namespace

// Every slot runs against the one simulator process that initTestCase starts. init builds a new
// LoginFixture and CloudTestSink for each test and cleanup destroys them, so counters such as
// m_sink->added and the fixture's inbox start over in each test.
class TestCloudDevsim : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    // The program directory holds the SDK/Cloud link the plug-in is loaded from. It lives for the
    // whole test case, because the adapter is loaded once.
    QTemporaryDir m_programDir;
    // Recreated in init and reset in cleanup. Its router and inbox carry every request and
    // notification of one test.
    std::unique_ptr<LoginFixture> m_fx;
    // Records what the module adds, deletes, removes and tells the operator during one test. Tests
    // read its counters and lists after the flow they drive.
    std::unique_ptr<CloudTestSink> m_sink;

    // Sends one request the way the GUI would. The message is marked as a notify, p6 goes into the
    // device parameter, and up to three texts are copied. qstrncpy copies at most the field size
    // minus one and terminates the string, so longer texts arrive cut rather than overflowing.
    void Post(int msgId, const QByteArray &t0 = {}, const QByteArray &t1 = {}, const QByteArray &t2 = {}, int p6 = 0)
    {
        Inner_Msg_t msg;
        msg.msgId = msgId;
        msg.kind = MSG_KIND_NOTIFY;
        msg.param[MSG_PARAM_DEVICE] = p6;
        qstrncpy(msg.text[0], t0.constData(), sizeof msg.text[0]);
        qstrncpy(msg.text[1], t1.constData(), sizeof msg.text[1]);
        qstrncpy(msg.text[2], t2.constData(), sizeof msg.text[2]);
        // Posting through the fixture's router means the login module handles the request on its
        // own thread. Callers have to wait for the reply with Result.
        m_fx->Router()->PostGuiMessage(&msg);
    }

    // The result and the Olvar login's result (0 in the others) of the n-th notification of that id, waited for.
    QPair<int, int> Result(int msgId, int n = 1)
    {
        QList<Inner_Msg_t> got;
        // The QTRY macro returns from the function it sits in when it times out. Wrapping it in a
        // lambda means a timeout ends only the lambda, so Result can still return. It polls Notes
        // for up to 60000 ms until the n-th reply has arrived.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((got = Notes(msgId)).size() >= n, 60000); }();
        // The failure has already been recorded by the macro. The -999 pair makes any comparison
        // the caller makes on the result fail as well.
        if (got.size() < n)
            return {-999, -999};
        // n counts from 1, so n = 2 reads got.at(1), the second reply of that id.
        return {int(CloudResultNotify::result(got.at(n - 1))), int(OlvarLoginNotify::loginResult(got.at(n - 1)))};
    }

    // Scans everything the inbox has received so far and keeps only notify-kind messages of that
    // id, in arrival order. Nothing is consumed, so later calls still see earlier replies, which
    // is why callers ask for the n-th one.
    QList<Inner_Msg_t> Notes(int msgId)
    {
        QList<Inner_Msg_t> out;
        for (const Inner_Msg_Envelope_t &e : m_fx->inbox.Messages())
            if (e.msg.msgId == msgId && e.msg.kind == MSG_KIND_NOTIFY)
                out << e.msg;
        return out;
    }

    // A sign-in of that message (Vennel or Olvar) with the account (name, password), waited for
    // until its n-th answer.
    void SignIn(int msgId, const QByteArrayList &account, int n)
    {
        // value() yields an empty array for a missing entry, so a shorter account list posts empty
        // texts instead of failing.
        Post(msgId, account.value(0), account.value(1));
        // Any request other than MSG_VENN_LOGIN is taken as an Olvar sign-in. The result is
        // dropped: the call only waits, and callers inspect the store afterwards.
        Result(msgId == MSG_VENN_LOGIN ? MSG_NTF_VENN_LOGIN : MSG_NTF_OLVAR_LOGIN, n);
    }

    static CCloudAccountChanges::Cloud CloudOf(int msgId)
    {
        // Uses the same rule as SignIn: only MSG_VENN_LOGIN maps to VENN, and any other id maps to
        // OLVAR.
        return msgId == MSG_VENN_LOGIN ? CCloudAccountChanges::VENN : CCloudAccountChanges::OLVAR;
    }

    static DEVICE_INFO ByAddress(const char *address)
    {
        // Cloud ids are stored as the device's address, so lookups go through the address. The
        // tests treat an ID of 0 in the returned record as no such device.
        return LoginFixture::Device(CDataCenter::GetInstance()->GetDeviceIdByAddress(address));
    }

    static QString Control(const QString &command)
    {
        // Sends one command to the simulator's control channel and returns its reply text. Setting
        // commands answer "ok", and cloudcode and cloudreport answer with data.
        std::string text;
        devsim::DevsimClient::controlOnce(command.toStdString(), &text);
        return QString::fromStdString(text);
    }

    // The program's end and next start: the store saved as the close saves it, then read again;
    // `unmarked` takes the cloud marks out of the file, as a store written before them.
    void Restart(bool unmarked = false)
    {
        // The router is stopped first so that no worker touches the store while it is saved,
        // released and read again. StartRouter at the end resumes message handling on the new
        // instance.
        m_fx->StopRouter();
        CDataCenter *dc = CDataCenter::GetInstance();
        const QString dir = dc->GetOrgDir();
        // A failed comparison returns only from Restart. Callers therefore check
        // QTest::currentTestFailed right after calling it.
        QCOMPARE(dc->SaveDeviceXml(), 0);
        if (unmarked) {
            QFile file(dc->DataFilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray xml = file.readAll();
            file.close();
            // Confirms the marks were written before stripping them, so that the check after the
            // removal proves something was actually taken out.
            QVERIFY(xml.contains(" Cloud=\""));
            // Removes every attribute of the form Cloud="digits" throughout the file, which leaves
            // the groups identifiable only by name or by their devices.
            xml = QString::fromUtf8(xml).remove(QRegularExpression(QStringLiteral(" Cloud=\"\\d+\""))).toUtf8();
            QVERIFY(!xml.contains(" Cloud=\""));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(xml), xml.size());
        }
        // Releasing the singleton and getting a new one means nothing held in memory survives, and
        // the store is rebuilt only from the file. Earlier CDataCenter pointers are stale after
        // this, which is why callers fetch the instance again.
        CDataCenter::ReleaseInstance();
        dc = CDataCenter::GetInstance();
        // The new instance is pointed at the same directory before LoadAll, so it reads the file
        // that was just saved.
        dc->SetOrgDir(dir);
        dc->LoadAll();
        m_fx->StartRouter();
    }

    // Another language, whose names of the accounts' groups differ from the keys.
    static bool SwitchLanguage(const QString &base)
    {
        // Writes under base a language table in which the two group keys translate to other names,
        // plus a Config.ini that selects that language. It returns false if any directory or file
        // cannot be made or written in full.
        QDir dir(base);
        if (!dir.mkpath(QStringLiteral("bin")) || !dir.mkpath(QStringLiteral("Language")))
            return false;
        QFile table(base + QStringLiteral("/Language/Other.ini"));
        QFile config(base + QStringLiteral("/Config.ini"));
        const QByteArray strings = "[Info]\nLanguage=Other\n[String]\nvennel=Vennel-Konto\nOlvarCloud=Olvar-Konto\n";
        const QByteArray chosen = "[System]\nLanguage=Other\n";
        if (!table.open(QIODevice::WriteOnly) || table.write(strings) != strings.size()
            || !config.open(QIODevice::WriteOnly) || config.write(chosen) != chosen.size())
            return false;
        table.close();
        config.close();
        // The old instance is released first, so the new one reads only the files just written.
        // cleanup releases it again, so later tests return to the default names.
        CInitLanguage::release();
        CInitLanguage *language = CInitLanguage::GetInstance();
        language->refreshLists(base + QStringLiteral("/bin"));
        // Succeeds only if the language loads and the Venn group's name now reads the translation.
        // That proves the switch took effect before the test relies on it.
        return language->init(base + QStringLiteral("/Config.ini"))
            && CCloudAccountChanges::GroupName(CCloudAccountChanges::VENN) == "Vennel-Konto";
    }

    // Cloud id -> device id of the devices of a group.
    static QMap<QString, int> GroupDevices(int groupId)
    {
        // Keys are the cloud ids taken from each device's Adress field. QMap keeps the keys
        // sorted, which the tests rely on when they compare keys() with sorted lists. If two
        // devices in a group share an address, insert keeps the later one.
        QMap<QString, int> out;
        CDataCenter *dc = CDataCenter::GetInstance();
        for (int id : dc->DeviceIds()) {
            const DEVICE_INFO d = LoginFixture::Device(id);
            if (d.OrgID == groupId)
                out.insert(QString::fromUtf8(d.Adress), id);
        }
        return out;
    }

    // The operation-log texts handed to the GUI since the last call.
    static QStringList LogTexts()
    {
        // Pops the GUI queue until it is empty. It keeps the texts of log records of type 10 and
        // discards every other message. Callers also use it only to clear the queue before the
        // step they want to observe.
        QStringList texts;
        Inner_Msg_t log;
        while (CAppContext::GetInstance()->PopGuiMessage(&log) == 0)
            if (log.msgId == MSG_NTF_LOG_RECORD && LogRecordNotify::logType(log) == 10)
                texts << QString::fromUtf8(log.text[0]);
        return texts;
    }

private slots:
    void initTestCase()
    {
        // Starts the simulator with two Pelmark cameras, one bound to cloud id ZQ0001 and one to
        // VN0009, which cloudDevicesAreAddedRenamedSharedAndDeleted adds. PORT0 in the catalogue
        // becomes 0.
        QVERIFY(m_sim.start({"name=\"cam\" family=\"Pelmark\" user=\"admin\" password=\"secret\" cloudId=\"ZQ0001\"",
                             "name=\"cam2\" family=\"Pelmark\" user=\"admin\" password=\"admin\" cloudId=\"VN0009\""},
                            Catalogue().replace("PORT0", "0")));
        // The plug-in reads the simulator's service port from this environment variable.
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(QDir(m_programDir.path()).mkpath("SDK"));
        // The link makes the built plug-in appear under the temporary program directory, where
        // LoadAdapterOnce is pointed.
        QVERIFY(QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/Cloud"), m_programDir.path() + "/SDK/Cloud"));
        QVERIFY(LoadAdapterOnce(m_programDir.path(), SdkInfoXml(0, "Cloud/Cloud.dll", "Cloud"), QString(),
                                "Cloud/Cloud.dll"));
    }

    void cleanupTestCase() { m_sim.stop(); }

    // Also undoes the list settings that aListNotGivenWholeRemovesNothing sends: max=0 and
    // failafter=-1 restore full lists, so no row's service state carries into the next test.
    void init()
    {
        // The services give whole lists again, in pages as long as asked.
        for (const char *service : {"venn", "olvar"})
            QCOMPARE(Control(QStringLiteral("cloudlist service=%1 max=0 failafter=-1").arg(QLatin1String(service))),
                     QStringLiteral("ok"));
        CLoginDeviceMdl::SetWorkerIntervals(5, 1000);
        m_fx = std::make_unique<LoginFixture>();
        m_sink = std::make_unique<CloudTestSink>();
        // The router is started only after the fixture and sink exist, so the first posted request
        // finds both.
        m_fx->StartRouter();
    }

    // Releases the language and stops the router before the sink and fixture are destroyed, so
    // that no message is handled against objects already freed.
    void cleanup()
    {
        CInitLanguage::release();
        m_fx->StopRouter();
        m_sink.reset();
        m_fx.reset();
    }

    // Pages of 40 until one comes back short: 41 devices take two pages, all stored in "vennel".
    void vennLoginImportsEveryPage()
    {
        Post(MSG_VENN_LOGIN, "big@venn", "big-pw");
        // A Venn success is 0 in the result. The second field, read from the Olvar login's result,
        // is 0 for Venn replies.
        QCOMPARE(Result(MSG_NTF_VENN_LOGIN), qMakePair(0, 0));
        CDataCenter *dc = CDataCenter::GetInstance();
        const int group = dc->FindGroupOrgIdByName("vennel");
        QVERIFY(group > 0);
        // The group the import made must also be the one the data centre records as the Venn
        // group.
        QCOMPARE(dc->VennGroupId, group);
        QCOMPARE(m_sink->added.load(), 41);
        // Devices 0 and 39 are the two ends of the first page of 40. Device 40 exists only on the
        // second page.
        for (int i : {0, 39, 40}) {
            const DEVICE_INFO d = ByAddress(QStringLiteral("VB%1").arg(i).toLatin1().constData());
            QVERIFY2(d.ID > 0, qPrintable(QString::number(i)));
            QCOMPARE(QByteArray(d.DevName), QStringLiteral("Big %1").arg(i).toUtf8());
            // These are the fixed values the test expects the import to give every Venn device,
            // whatever the catalogue says.
            QCOMPARE(d.bIp, 9);
            QCOMPARE(d.Port, 34567);
            QCOMPARE(d.DevFac, 0);
            QCOMPARE(d.DevType, i % 3 + 1);
            QCOMPARE(d.OrgID, group);
            QCOMPARE(QByteArray(d.PassWord), QByteArray("qirnu"));
        }
        // Each added device leaves an operation-log record for the GUI.
        Inner_Msg_t log;
        bool found = false;
        // Keeps popping after a match, so the whole queue is drained. The short-circuit keeps
        // found true once it is set. VB40 is the last device imported, so its record proves that
        // the second page was logged too.
        while (CAppContext::GetInstance()->PopGuiMessage(&log) == 0)
            found = found
                || (log.msgId == MSG_NTF_LOG_RECORD && LogRecordNotify::logType(log) == 10
                    && QByteArray(log.text[0]).endsWith("VB40"));
        QVERIFY(found);
    }

    // A sign-in after a restart finds the account's devices in the store it read: each keeps its
    // id, in the one group of the account's kind. What the account does not hold after a sign-in
    // that succeeded is removed, logged and told; a failed sign-in, and a list that is empty,
    // remove nothing. A device the operator deleted comes back under a new id, and no id is reused.
    void signInAfterARestartKeepsIdsAndRemovesWhatTheAccountDoesNotHold_data()
    {
        // Each row signs in once, restarts the program, then signs in again. The columns give the
        // expected sets of cloud ids after the second sign-in.
        QTest::addColumn<int>("msgId");
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QByteArrayList>("first");  // account, password
        QTest::addColumn<QByteArrayList>("second"); // account, password
        QTest::addColumn<QString>("deleted");       // by the operator before the restart
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("added");
        const QByteArrayList erin{"erin@venn", "erin-pw"};
        // The same account again holds the same devices, so nothing is added or removed.
        QTest::newRow("same account") << int(MSG_VENN_LOGIN) << QByteArray("vennel") << erin << erin << QString()
                                      << QStringList{"VN0021", "VN0022"} << QStringList() << QStringList();
        // Fay shares VN0022 with erin: VN0022 is kept under its old id, VN0021 is removed, and
        // VN0023 is added under a new id.
        QTest::newRow("another account") << int(MSG_VENN_LOGIN) << QByteArray("vennel") << erin
                                         << QByteArrayList{"fay@venn", "fay-pw"} << QString() << QStringList{"VN0022"}
                                         << QStringList{"VN0021"} << QStringList{"VN0023"};
        // An empty list cannot be told from one the service failed to give.
        QTest::newRow("an account of no devices")
            << int(MSG_VENN_LOGIN) << QByteArray("vennel") << erin << QByteArrayList{"bob@venn", "bob-pw"} << QString()
            << QStringList{"VN0021", "VN0022"} << QStringList() << QStringList();
        // The second sign-in fails, so the account's list is never read and everything stored
        // stays.
        QTest::newRow("a failed sign-in")
            << int(MSG_VENN_LOGIN) << QByteArray("vennel") << erin << QByteArrayList{"erin@venn", "wrong"} << QString()
            << QStringList{"VN0021", "VN0022"} << QStringList() << QStringList();
        // The operator deletes VN0021 before the restart. The same account then brings it back as
        // an added device with a new id.
        QTest::newRow("deleted by the operator")
            << int(MSG_VENN_LOGIN) << QByteArray("vennel") << erin << erin << QStringLiteral("VN0021")
            << QStringList{"VN0022"} << QStringList() << QStringList{"VN0021"};
        const QByteArrayList olga{"olga", "olga-pw"};
        QTest::newRow("olvar, same account") << int(MSG_OLVAR_LOGIN) << QByteArray("OlvarCloud") << olga << olga
                                             << QString() << QStringList{"OL0001"} << QStringList() << QStringList();
        // Oscar holds none of olga's devices, so OL0001 goes and OL0002 arrives, and no device is
        // kept.
        QTest::newRow("olvar, another account")
            << int(MSG_OLVAR_LOGIN) << QByteArray("OlvarCloud") << olga << QByteArrayList{"oscar", "oscar-pw"}
            << QString() << QStringList() << QStringList{"OL0001"} << QStringList{"OL0002"};
        QTest::newRow("olvar, an empty list")
            << int(MSG_OLVAR_LOGIN) << QByteArray("OlvarCloud") << olga << QByteArrayList{"olive", "olive-pw"}
            << QString() << QStringList{"OL0001"} << QStringList() << QStringList();
    }

    void signInAfterARestartKeepsIdsAndRemovesWhatTheAccountDoesNotHold()
    {
        QFETCH(int, msgId);
        QFETCH(QByteArray, group);
        QFETCH(QByteArrayList, first);
        QFETCH(QByteArrayList, second);
        QFETCH(QString, deleted);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, added);
        // Reply ids are paired with requests the same way SignIn pairs them.
        const int replyId = msgId == MSG_VENN_LOGIN ? MSG_NTF_VENN_LOGIN : MSG_NTF_OLVAR_LOGIN;
        CDataCenter *dc = CDataCenter::GetInstance();
        Post(msgId, first[0], first[1]);
        // The first sign-in fills the group. Its reply is the first of replyId in the inbox, and
        // Result's default n of 1 waits for it.
        Result(replyId);
        const int groupId = dc->FindGroupOrgIdByName(group.constData());
        QVERIFY(groupId > 0);
        QMap<QString, int> before = GroupDevices(groupId);
        QVERIFY(!before.isEmpty());
        if (!deleted.isEmpty())
            dc->DeleteDevice(before.take(deleted));
        const QList<int> ids = before.values();
        // before is not empty here (checked above), so max_element has an element to return. Added
        // devices must get ids above this one.
        const int highest = *std::max_element(ids.begin(), ids.end());

        Restart();
        // Restart's checks return only from Restart, so a failure there has to be caught here.
        if (QTest::currentTestFailed())
            return;
        dc = CDataCenter::GetInstance();
        // The store read back from the file holds the same cloud ids under the same device ids.
        QCOMPARE(GroupDevices(groupId), before);
        // Empties the GUI queue before the second sign-in.
        LogTexts();
        Post(msgId, second[0], second[1]);
        // n = 2, because the first reply of this id is still in the inbox.
        Result(replyId, 2);

        QCOMPARE(GroupsNamed(group), 1);
        // The second sign-in uses the existing group rather than making a new one with the same
        // name.
        QCOMPARE(dc->FindGroupOrgIdByName(group.constData()), groupId);
        const QMap<QString, int> after = GroupDevices(groupId);
        QStringList now = kept + added;
        now.sort();
        // Both sides are sorted and joined: QMap keys come out in order, and now is sorted just
        // above.
        QCOMPARE(after.keys().join(QLatin1Char(' ')), now.join(QLatin1Char(' ')));
        for (const QString &id : kept)
            QCOMPARE(after.value(id), before.value(id));
        for (const QString &id : added)
            QVERIFY2(after.value(id) > highest, qPrintable(id));
        for (const QString &id : removed)
            QVERIFY2(!dc->DeviceIds().contains(before.value(id)), qPrintable(id));
        // Each goes to the one removal as no longer held, and that removal is ended once (the
        // removal writes the rows and tells the operator).
        QCOMPARE(m_sink->deleted.load(), removed.size());
        const QStringList passed = m_sink->Removed();
        for (const QString &id : removed)
            QVERIFY2(passed.contains(QStringLiteral("unheld %1").arg(before.value(id))), qPrintable(passed.join('|')));
        // The removal is ended exactly once when anything went, and never when nothing did.
        QCOMPARE(m_sink->ended.load(), removed.isEmpty() ? 0 : 1);
    }

    // A list the service did not give whole removes nothing of what the group holds, for either
    // account: an empty list, a list that failed, one whose later page failed, pages shorter than
    // asked (read on to their end), and an Olvar list shorter than the account's count.
    void aListNotGivenWholeRemovesNothing_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<QByteArrayList>("first");  // account, password
        QTest::addColumn<QByteArrayList>("second"); // account, password
        QTest::addColumn<QStringList>("service");   // the simulator's cloud commands before the second
        QTest::addColumn<QStringList>("held");      // what the group holds after the second
        // Each row signs in with first, sets the simulator's cloud commands, signs in with second,
        // and then checks that the group still holds exactly held, under unchanged ids.
        const QByteArrayList erin{"erin@venn", "erin-pw"}, big{"big@venn", "big-pw"};
        QStringList bigIds;
        for (int i = 0; i < 41; ++i)
            bigIds << QStringLiteral("VB%1").arg(i);
        // Bob's empty list cannot be told apart from a failed one, so erin's devices stay.
        QTest::newRow("vennel, an empty list") << int(MSG_VENN_LOGIN) << erin << QByteArrayList{"bob@venn", "bob-pw"}
                                               << QStringList() << QStringList{"VN0021", "VN0022"};
        // failafter=0 makes the list fail from its first page onward.
        QTest::newRow("vennel, the list fails")
            << int(MSG_VENN_LOGIN) << erin << QByteArrayList{"fay@venn", "fay-pw"}
            << QStringList{"cloudlist service=venn failafter=0"} << QStringList{"VN0021", "VN0022"};
        // Erin's two cameras fill a short first page; the page after it fails.
        QTest::newRow("vennel, the page after fails")
            << int(MSG_VENN_LOGIN) << big << erin << QStringList{"cloudlist service=venn failafter=1"}
            << bigIds + QStringList{"VN0021", "VN0022"};
        // max=20 makes the service return pages of 20 while 40 are asked for. The import must keep
        // reading past the short page, and all 41 stay.
        QTest::newRow("vennel, pages shorter than asked")
            << int(MSG_VENN_LOGIN) << big << big << QStringList{"cloudlist service=venn max=20"} << bigIds;
        const QByteArrayList olga{"olga", "olga-pw"}, olbig{"olbig", "olbig-pw"};
        QTest::newRow("olvar, an empty list") << int(MSG_OLVAR_LOGIN) << olga << QByteArrayList{"olive", "olive-pw"}
                                              << QStringList() << QStringList{"OL0001"};
        QTest::newRow("olvar, the list fails")
            << int(MSG_OLVAR_LOGIN) << olga << QByteArrayList{"oscar", "oscar-pw"}
            << QStringList{"cloudlist service=olvar failafter=0"} << QStringList{"OL0001"};
        // max=2 lets Olvar give two of olbig's three devices, a list shorter than the account, so
        // none of the three is removed.
        QTest::newRow("olvar, a list shorter than the account")
            << int(MSG_OLVAR_LOGIN) << olbig << olbig << QStringList{"cloudlist service=olvar max=2"}
            << QStringList{"OL0011", "OL0012", "OL0013"};
    }

    void aListNotGivenWholeRemovesNothing()
    {
        QFETCH(int, msgId);
        QFETCH(QByteArrayList, first);
        QFETCH(QByteArrayList, second);
        QFETCH(QStringList, service);
        QFETCH(QStringList, held);
        SignIn(msgId, first, 1);
        // Looks the group up by the account kind's mark rather than by name.
        const int groupId = CDataCenter::GetInstance()->FindCloudGroup(CloudOf(msgId));
        QVERIFY(groupId > 0);
        const QMap<QString, int> before = GroupDevices(groupId);
        // The commands are applied only after the first sign-in, so only the second one meets
        // them. init undoes them for the next test.
        for (const QString &command : service)
            QCOMPARE(Control(command), QStringLiteral("ok"));
        LogTexts();
        SignIn(msgId, second, 2);
        const QMap<QString, int> after = GroupDevices(groupId);
        held.sort();
        // held is sorted to match the sorted keys of the QMap.
        QCOMPARE(after.keys(), held);
        // Every device that was there before keeps its device id.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        // No removal was started or ended.
        QCOMPARE(m_sink->deleted.load(), 0);
        QCOMPARE(m_sink->ended.load(), 0);
    }

    // The account's group is found by its mark, whatever its name has become: renamed by the
    // operator, or named anew by another language; a store written before groups were marked
    // gives its group by name, or by the account's devices in it after a change of language. No
    // second group is made, and the sign-in removes from that group what the account dropped.
    void theAccountsGroupIsFoundWhateverItsName_data()
    {
        // Each row signs in with first, optionally renames the group, switches language or strips
        // the marks, restarts, and signs in with second. The account's original group must still
        // be the one used.
        QTest::addColumn<int>("msgId");
        QTest::addColumn<QByteArrayList>("first");
        QTest::addColumn<QByteArrayList>("second");
        QTest::addColumn<bool>("unmarked");     // the store written before the mark
        QTest::addColumn<QByteArray>("rename"); // by the operator, empty for none
        QTest::addColumn<bool>("language");     // another language names the group at the second
        QTest::addColumn<QStringList>("removed");
        const QByteArrayList erin{"erin@venn", "erin-pw"}, fay{"fay@venn", "fay-pw"};
        const QByteArrayList olga{"olga", "olga-pw"}, oscar{"oscar", "oscar-pw"};
        // The operator's rename must survive. Fay's sign-in still removes erin's VN0021 from the
        // renamed group.
        QTest::newRow("vennel, renamed") << int(MSG_VENN_LOGIN) << erin << fay << false << QByteArray("Home cams")
                                         << false << QStringList{"VN0021"};
        QTest::newRow("vennel, another language")
            << int(MSG_VENN_LOGIN) << erin << fay << false << QByteArray() << true << QStringList{"VN0021"};
        // Without marks, the group can only be found by its default name.
        QTest::newRow("vennel, unmarked")
            << int(MSG_VENN_LOGIN) << erin << fay << true << QByteArray() << false << QStringList{"VN0021"};
        // Without marks and under another language's name, only erin's devices in the group can
        // identify it.
        QTest::newRow("vennel, unmarked, another language")
            << int(MSG_VENN_LOGIN) << erin << fay << true << QByteArray() << true << QStringList{"VN0021"};
        QTest::newRow("olvar, renamed") << int(MSG_OLVAR_LOGIN) << olga << oscar << false << QByteArray("Port cams")
                                        << false << QStringList{"OL0001"};
        QTest::newRow("olvar, unmarked, another language")
            << int(MSG_OLVAR_LOGIN) << olga << oscar << true << QByteArray() << true << QStringList{"OL0001"};
    }

    void theAccountsGroupIsFoundWhateverItsName()
    {
        QFETCH(int, msgId);
        QFETCH(QByteArrayList, first);
        QFETCH(QByteArrayList, second);
        QFETCH(bool, unmarked);
        QFETCH(QByteArray, rename);
        QFETCH(bool, language);
        QFETCH(QStringList, removed);
        const CCloudAccountChanges::Cloud cloud = CloudOf(msgId);
        CDataCenter *dc = CDataCenter::GetInstance();
        SignIn(msgId, first, 1);
        const int groupId = dc->FindCloudGroup(cloud);
        QVERIFY(groupId > 0);
        const QMap<QString, int> before = GroupDevices(groupId);
        QVERIFY(!before.isEmpty());
        if (!rename.isEmpty()) {
            // Reads the record, changes only its name and writes it back. qstrncpy cuts a name
            // longer than szName.
            GroupOrgRecord group;
            QCOMPARE(dc->GetGroupOrg(groupId, &group), 0);
            qstrncpy(group.szName, rename.constData(), sizeof group.szName);
            QCOMPARE(dc->ModifyGroupOrg(group), 0);
        }
        // Taken before any language switch, so it is the default-language name. The group is
        // expected to keep it when the operator has not renamed it.
        const QByteArray oldName = CCloudAccountChanges::GroupName(cloud);
        // The directory must outlive the second sign-in, because the language read from it stays
        // active until the release after that sign-in.
        QTemporaryDir languages;
        if (language)
            QVERIFY(SwitchLanguage(languages.path()));
        // unmarked strips the Cloud marks from the saved file before it is read again.
        Restart(unmarked);
        if (QTest::currentTestFailed())
            return;
        dc = CDataCenter::GetInstance();
        // Counts the groups after the restart but before the second sign-in. The count afterwards
        // must be the same, so the sign-in made no second group.
        int groups = 0;
        GroupOrgRecord g;
        for (int r = dc->GetFirstGroupOrg(&g); r == 0; r = dc->GetNextGroupOrg(&g))
            ++groups;
        SignIn(msgId, second, 2);
        // Released before the checks. cleanup releases it again.
        CInitLanguage::release();

        int groupsAfter = 0;
        for (int r = dc->GetFirstGroupOrg(&g); r == 0; r = dc->GetNextGroupOrg(&g))
            ++groupsAfter;
        QCOMPARE(groupsAfter, groups);
        // The same group is still found by its mark.
        QCOMPARE(dc->FindCloudGroup(cloud), groupId);
        QVERIFY(dc->GetGroupOrg(groupId, &g) == 0);
        // Neither the new language nor the sign-in renames the group. It keeps the operator's name
        // or the name it had at the first sign-in.
        QCOMPARE(QByteArray(g.szName), rename.isEmpty() ? oldName : rename);
        const QMap<QString, int> after = GroupDevices(groupId);
        for (const QString &id : removed)
            QVERIFY2(!after.contains(id) && !dc->DeviceIds().contains(before.value(id)), qPrintable(id));
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!removed.contains(it.key()))
                QCOMPARE(after.value(it.key()), it.value());
        // The mark is in the store, and stays there across a start.
        Restart(false);
        QCOMPARE(CDataCenter::GetInstance()->FindCloudGroup(cloud), groupId);
    }

    void loginFailuresAreReported_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("replyId");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("value");
        // Each row gives the reply id and the expected pair. Olvar puts its failure in the second
        // field, leaving 0 in the first. The codes are the values these replies are expected to
        // carry.
        QTest::newRow("venn wrong password") << int(MSG_VENN_LOGIN) << QByteArray("alice@venn") << QByteArray("nope")
                                             << int(MSG_NTF_VENN_LOGIN) << 1004 << 0;
        QTest::newRow("venn no such user") << int(MSG_VENN_LOGIN) << QByteArray("carol@venn") << QByteArray("x")
                                           << int(MSG_NTF_VENN_LOGIN) << 1002 << 0;
        QTest::newRow("olvar wrong password") << int(MSG_OLVAR_LOGIN) << QByteArray("olga") << QByteArray("nope")
                                              << int(MSG_NTF_OLVAR_LOGIN) << 0 << 1004;
        QTest::newRow("zq wrong password")
            << int(MSG_QV_IMPORT) << QByteArray("zed") << QByteArray("nope") << int(MSG_NTF_QV_IMPORT) << -1 << 0;
    }

    void loginFailuresAreReported()
    {
        QFETCH(int, msgId);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        QFETCH(int, replyId);
        QFETCH(int, result);
        QFETCH(int, value);
        Post(msgId, user, password);
        QCOMPARE(Result(replyId), qMakePair(result, value));
        // A failed sign-in stores no device.
        QCOMPARE(m_sink->added.load(), 0);
    }

    void olvarLoginImportsItsDevices()
    {
        Post(MSG_OLVAR_LOGIN, "olga", "olga-pw");
        // An Olvar success is expected as 1 in the first field and 0 in the login result, unlike
        // Venn's 0.
        QCOMPARE(Result(MSG_NTF_OLVAR_LOGIN), qMakePair(1, 0));
        const DEVICE_INFO d = ByAddress("OL0001");
        QCOMPARE(QByteArray(d.DevName), QByteArray("Gate"));
        QCOMPARE(d.bIp, 16);
        // The device lands in the group named OlvarCloud, which is also the group the data centre
        // records for Olvar.
        QCOMPARE(d.OrgID, CDataCenter::GetInstance()->FindGroupOrgIdByName("OlvarCloud"));
        QCOMPARE(CDataCenter::GetInstance()->OlvarGroupId, d.OrgID);
    }

    void zqImportBuildsTheFolderTree()
    {
        Post(MSG_QV_IMPORT, "zed", "zed-pw");
        QCOMPARE(Result(MSG_NTF_QV_IMPORT).first, 0);
        CDataCenter *dc = CDataCenter::GetInstance();
        // The import makes a group named after the account and one for each folder.
        const int account = dc->FindGroupOrgIdByName("zed");
        const int shop = dc->FindGroupOrgIdByName("Shop");
        const int back = dc->FindGroupOrgIdByName("Back");
        QVERIFY(account > 0 && shop > 0 && back > 0);
        GroupOrgRecord g;
        QVERIFY(dc->GetGroupOrg(shop, &g) >= 0);
        // Folders nest as the catalogue does: Shop under the account, and Back under Shop.
        QCOMPARE(g.nParentId, account);
        QVERIFY(dc->GetGroupOrg(back, &g) >= 0);
        QCOMPARE(g.nParentId, shop);
        const DEVICE_INFO till = ByAddress("ZQ0001");
        QCOMPARE(till.OrgID, account);
        // The device's own user and password from the catalogue are stored with it.
        QCOMPARE(till.bIp, 5);
        QCOMPARE(QByteArray(till.UserName), QByteArray("admin"));
        QCOMPARE(QByteArray(till.PassWord), QByteArray("secret"));
        QCOMPARE(ByAddress("ZQ0002").OrgID, shop);
        // The Store room's address is the catalogue's PORT0 id after initTestCase replaced the
        // token with 0. Its bIp is expected to be 0, unlike the Till's 5.
        const DEVICE_INFO room = ByAddress("127.0.0.1:0");
        QCOMPARE(room.OrgID, back);
        QCOMPARE(room.bIp, 0);
    }

    // A full root page of 100 asks for the next page.
    void zqImportPagesTheRootList()
    {
        Post(MSG_QV_IMPORT, "zbig", "zbig-pw");
        QCOMPARE(Result(MSG_NTF_QV_IMPORT).first, 0);
        // Every one of the 101 root devices is added, so the second page was read.
        QCOMPARE(m_sink->added.load(), 101);
        QVERIFY(ByAddress("ZB100").ID > 0);
    }

    // A ZQ import whose account group finds no room in the device list's file stores its devices
    // nowhere else: nothing changes, and it says so with what is left.
    void zqImportWithoutRoomForItsGroupChangesNothing()
    {
        CDataCenter *dc = CDataCenter::GetInstance();
        // The device and group counts are taken before the import, so the checks after it can
        // prove nothing changed.
        const int devices = dc->DeviceIds().size();
        GroupOrgRecord g;
        int groups = 0;
        for (int r = dc->GetFirstGroupOrg(&g); r == 0; r = dc->GetNextGroupOrg(&g))
            ++groups;
        // Leaves only 16 bytes above what the store takes now, too few for the account's group.
        // The refusal message quotes these 16 bytes.
        LoweredSizeBound bound(dc->GetDeviceStore()->StoredSize() + 16);
        Post(MSG_QV_IMPORT, "zed", "zed-pw");
        QCOMPARE(Result(MSG_NTF_QV_IMPORT).first, -1);
        // The refused import leaves no group named after the account.
        QCOMPARE(GroupsNamed("zed"), 0);
        int after = 0;
        for (int r = dc->GetFirstGroupOrg(&g); r == 0; r = dc->GetNextGroupOrg(&g))
            ++after;
        QCOMPARE(after, groups);
        QCOMPARE(dc->DeviceIds().size(), devices);
        // Exactly one message is told, the account-group refusal.
        QCOMPARE(m_sink->Told(), QStringList(CDeviceListRoom::NoRoomForAccountGroup()));
        QVERIFY(m_sink->Told().value(0).contains(QLatin1String("(16 bytes are left)")));
    }

    void signUpAndPasswordRetrievalTakeTheSentCode()
    {
        Post(MSG_CLOUD_REGISTER_CODE, "dave@venn");
        QCOMPARE(Result(MSG_NTF_REGISTER_CODE).first, 0);
        // The simulator hands out the code it sent for the account. The test expects 6 characters.
        const QByteArray code = Control("cloudcode account=dave@venn").toUtf8();
        QCOMPARE(code.size(), 6);
        // A wrong code is refused with 2150, and the account stays unregistered until the right
        // code is sent.
        Post(MSG_CLOUD_REGISTER, "dave@venn", "dave-pw1", "000000");
        QCOMPARE(Result(MSG_NTF_REGISTER).first, 2150);
        Post(MSG_CLOUD_REGISTER, "dave@venn", "dave-pw1", code);
        QCOMPARE(Result(MSG_NTF_REGISTER, 2).first, 0);
        // Asking again for an account now registered gives 2152.
        Post(MSG_CLOUD_REGISTER_CODE, "dave@venn");
        QCOMPARE(Result(MSG_NTF_REGISTER_CODE, 2).first, 2152);

        // A reset code for an unknown account gives 1002.
        Post(MSG_CLOUD_FORGET_CODE, "nobody@venn");
        QCOMPARE(Result(MSG_NTF_FORGET_CODE).first, 1002);
        Post(MSG_CLOUD_FORGET_CODE, "dave@venn");
        QCOMPARE(Result(MSG_NTF_FORGET_CODE, 2).first, 0);
        const QByteArray reset = Control("cloudcode account=dave@venn").toUtf8();
        Post(MSG_CLOUD_FORGET, "dave@venn", "dave-pw2", reset);
        QCOMPARE(Result(MSG_NTF_FORGET).first, 0);
        // Signing in with the new password proves the reset took effect.
        Post(MSG_VENN_LOGIN, "dave@venn", "dave-pw2");
        QCOMPARE(Result(MSG_NTF_VENN_LOGIN).first, 0);
    }

    void cloudDevicesAreAddedRenamedSharedAndDeleted()
    {
        Post(MSG_VENN_LOGIN, "alice@venn", "alice-pw");
        QCOMPARE(Result(MSG_NTF_VENN_LOGIN).first, 0);
        const int group = CDataCenter::GetInstance()->FindGroupOrgIdByName("vennel");
        // An id the service does not know is refused with 5001, and nothing is stored locally.
        Post(MSG_CLOUD_ADD_DEVICE, "VN0404", "Ghost");
        QCOMPARE(Result(MSG_NTF_CLOUD_ADD).first, 5001);
        QCOMPARE(ByAddress("VN0404").ID, 0);
        // VN0009 is the simulator's second camera, which no account lists. Adding it places it in
        // the Venn group with type 1.
        Post(MSG_CLOUD_ADD_DEVICE, "VN0009", "Porch");
        QCOMPARE(Result(MSG_NTF_CLOUD_ADD, 2).first, 0);
        const DEVICE_INFO added = ByAddress("VN0009");
        QCOMPARE(QByteArray(added.DevName), QByteArray("Porch"));
        QCOMPARE(added.OrgID, group);
        QCOMPARE(added.DevType, 1);

        Post(MSG_CLOUD_EDIT_DEVICE, "VN0009", "Back porch");
        QCOMPARE(Result(MSG_NTF_CLOUD_EDIT).first, 0);
        const DEVICE_INFO renamed = ByAddress("VN0009");
        // A rename changes the name only, and the device keeps its id.
        QCOMPARE(renamed.ID, added.ID);
        QCOMPARE(QByteArray(renamed.DevName), QByteArray("Back porch"));

        Post(MSG_CLOUD_SHARE_DEVICE, "VN0009", "bob@venn", "for bob");
        QCOMPARE(Result(MSG_NTF_CLOUD_SHARE).first, 0);
        // Sharing the same device with the same account again is refused with 5010.
        Post(MSG_CLOUD_SHARE_DEVICE, "VN0009", "bob@venn", "again");
        QCOMPARE(Result(MSG_NTF_CLOUD_SHARE, 2).first, 5010);

        Post(MSG_CLOUD_DEL_DEVICE, "VN0009");
        QCOMPARE(Result(MSG_NTF_CLOUD_DEL).first, 0);
        // A delete that succeeds removes the local device as well.
        QCOMPARE(ByAddress("VN0009").ID, 0);
        Post(MSG_CLOUD_DEL_DEVICE, "VN0009");
        // A second delete finds nothing and gives 5001. The sink counts only the delete that
        // succeeded.
        QCOMPARE(Result(MSG_NTF_CLOUD_DEL, 2).first, 5001);
        QCOMPARE(m_sink->deleted.load(), 1);
    }

    // A sign-in judges what its cameras add to the device list's file as the store then charges
    // them (the ids they get, the list's tags with its first device, the counter's digits), and the
    // account's group it makes first. Nine cameras, whose ids pass from one digit to two, are
    // measured in the file and taken back; with room for exactly them, they are stored whole; the
    // same nine with one more are refused, and the operator reads what is left and what the cameras
    // need, which is what they take once there is room for them.
    void aSignInIsJudgedByWhatItsCamerasTake_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<bool>("groupThere");
        QTest::newRow("fits exactly") << 9 << true;
        QTest::newRow("one more") << 10 << true;
        QTest::newRow("fits exactly with its group made") << 9 << false;
        QTest::newRow("one more with its group made") << 10 << false;
    }
    void aSignInIsJudgedByWhatItsCamerasTake()
    {
        QFETCH(int, cameras);
        QFETCH(bool, groupThere);
        CDataCenter *dc = CDataCenter::GetInstance();
        XMLDeviceInfo *store = dc->GetDeviceStore();
        // Saves the store first, so the file reflects memory, and returns its bytes. If the save
        // or the read fails it returns an empty array, which makes every comparison on it fail.
        const auto file = [dc] {
            QFile data(dc->DataFilePath());
            return dc->SaveDeviceXml() == 0 && data.open(QIODevice::ReadOnly) ? data.readAll() : QByteArray();
        };
        // An account of no cameras made the account's group, and takes the last row's away.
        SignIn(MSG_VENN_LOGIN, {"fit0@venn", "fit-pw"}, 1);
        QVERIFY(dc->FindCloudGroup(CCloudAccountChanges::VENN) > 0);
        // Deletes the account's group, clears the recorded Venn id, and reports whether no marked
        // group is found any longer.
        const auto dropGroup = [dc] {
            dc->DeleteGroupOrg(dc->FindCloudGroup(CCloudAccountChanges::VENN), true);
            dc->VennGroupId = 0;
            return dc->FindCloudGroup(CCloudAccountChanges::VENN) == 0;
        };
        // In these rows the sign-in under test must make the group itself, so its size is part of
        // what the cameras are measured to take.
        if (!groupThere)
            QVERIFY(dropGroup());
        // The id counter is saved, so takeBack can restore it and the counter's digits weigh the
        // same on each try.
        int counter = 0;
        store->ReadGlobalId(&counter);
        const QByteArray before = file();
        // Deletes every device, drops the group again when the row measures without it, and
        // restores the counter. It is true only if the file is then byte for byte what it was
        // before, so the measurement left nothing behind.
        const auto takeBack = [&] {
            for (int id : dc->DeviceIds())
                dc->DeleteDevice(id);
            if (!groupThere && !dropGroup())
                return false;
            store->SetGlobalId(counter);
            store->ReadGlobalId(nullptr);
            return file() == before;
        };
        SignIn(MSG_VENN_LOGIN, {"fit9@venn", "fit-pw"}, 2);
        QCOMPARE(dc->DeviceIds().size(), 9);
        // The bytes the nine cameras add to the file, including the group when the sign-in made
        // it.
        const qint64 nine = file().size() - before.size();
        QVERIFY(takeBack());

        const QByteArray account = "fit" + QByteArray::number(cameras) + "@venn";
        {
            // Leaves room for exactly the nine cameras. The bound ends with the block, so the
            // later sign-in runs without it.
            const LoweredSizeBound bound(before.size() + nine);
            SignIn(MSG_VENN_LOGIN, {account, "fit-pw"}, 3);
        }
        if (cameras == 9) {
            // Nine cameras fit exactly, so nothing is told and all nine are stored.
            QCOMPARE(m_sink->Told(), QStringList());
            QCOMPARE(dc->DeviceIds().size(), 9);
            QCOMPARE(file().size(), before.size() + nine);
            return;
        }
        QCOMPARE(m_sink->Told().size(), 1);
        const QRegularExpressionMatch told =
            QRegularExpression(
                QStringLiteral("The cloud account's 10 cameras do not fit in the device list: .* \\((\\d+) "
                               "bytes are left, the cameras need (\\d+)\\)\\. Nothing was changed\\.$"))
                .match(m_sink->Told().first());
        QVERIFY2(told.hasMatch(), qPrintable(m_sink->Told().first()));
        // The store stood at before when the bound was set, so what is left equals nine.
        QCOMPARE(told.captured(1).toLongLong(), nine);
        QCOMPARE(dc->DeviceIds().size(), 0);
        // The refusal leaves the file exactly as it was.
        QCOMPARE(file(), before);
        SignIn(MSG_VENN_LOGIN, {account, "fit-pw"}, 4);
        QCOMPARE(dc->DeviceIds().size(), 10);
        // The size the message claimed the cameras need is what they actually add once there is
        // room.
        QCOMPARE(file().size() - before.size(), told.captured(2).toLongLong());
    }

    // Names and ids longer than the record's fields are cut, never written past them.
    void longNamesAreCutToTheRecord()
    {
        Post(MSG_VENN_LOGIN, "alice@venn", "alice-pw");
        QCOMPARE(Result(MSG_NTF_VENN_LOGIN).first, 0);
        // 200 bytes go through Post, where qstrncpy already shortens them to the message field.
        // The stored name is then expected to be 63 bytes.
        const QByteArray longName(200, 'n');
        Post(MSG_CLOUD_EDIT_DEVICE, "VN0001", longName);
        QCOMPARE(Result(MSG_NTF_CLOUD_EDIT).first, 0);
        const DEVICE_INFO d = ByAddress("VN0001");
        QCOMPARE(QByteArray(d.DevName), QByteArray(63, 'n'));
    }

    // 216 reports every cloud device's state in batches of at most 1000; with the flag it also
    // starts the periodic query, which the module stops when it ends.
    void statesAreReportedInBatchesAndThePeriodicQueryStops()
    {
        CDataCenter *dc = CDataCenter::GetInstance();
        // 1001 devices are one more than a batch of 1000, so the state report must go out in two
        // queries.
        for (int i = 0; i < 1001; ++i)
            m_fx->AddDevice(0, QStringLiteral("ST%1").arg(i).toLatin1().constData(), 34567, "admin", "x", 5);
        const QString before = Control("cloudreport");
        // Reads N from the report's first field, "queries=N", so only the queries made in this
        // test are counted.
        const int queries = before.section(' ', 0, 0).section('=', 1).toInt();
        Post(MSG_CLOUD_DEVICE_STATE);
        QCOMPARE(Result(MSG_NTF_DEVICE_STATUS).first, 1);
        // Waits for two more queries than before: the batch of 1000 and the batch holding the last
        // device.
        QTRY_VERIFY_WITH_TIMEOUT(Control("cloudreport").startsWith(QStringLiteral("queries=%1 ").arg(queries + 2)),
                                 30000);
        QCOMPARE(dc->DeviceIds().size(), 1001);
        // The second batch holds what the first 1000 left: the last device.
        QCOMPARE(Control("cloudreport"), QStringLiteral("queries=%1 last=ST1000:0").arg(queries + 2));

        // A short pause makes the periodic pass run quickly enough to be seen within the timeout.
        CLoginDeviceMdl::SetCloudStatePauseMs(20);
        // Device parameter 1 is the flag that also starts the periodic query.
        Post(MSG_CLOUD_DEVICE_STATE, {}, {}, {}, 1);
        // The periodic pass: 28 with 0 for each cloud device, then 28 with 1.
        QTRY_VERIFY_WITH_TIMEOUT(Notes(MSG_NTF_DEVICE_STATUS).size() > 1001 + 2, 60000);
        m_fx->StopRouter(); // returns only once the state thread has ended
        // Restores a long pause, so the periodic query runs slowly again after this test.
        CLoginDeviceMdl::SetCloudStatePauseMs(300000);
    }
};

// Runs the slots with a QCoreApplication and no GUI. The .moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCloudDevsim)
#include "TestCloudDevsim.moc"
