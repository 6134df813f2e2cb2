/*
 * Tests the user list that loads and saves an XML file of users with a GlobalID counter, and the
 * data center that owns that list. Most tests write a file into a fresh folder from UserDataDir,
 * load it into a CUserList, then check the result code, the users reached by id, their names and
 * NextId. A bad entry gives a negative code while the other users are still read, and a file not
 * read whole is copied aside as userlist.xml.damaged. Later tests add, delete by name, erase while
 * walking, save and clone, and remove an account through CDataCenter.
 */
#include <QtTest>

#include "UserStoreFixture.h"
#include "model/CDataCenter.h"
#include "model/CUserList.h"
#include "model/UserRights.h"

#include <cstring>

namespace {
// strncpy is bounded to one byte less than UserName, so it never writes the field's last byte.
UserListEntry entry(const char *name)
{
    UserListEntry e;
    std::strncpy(e.UserName, name, sizeof e.UserName - 1);
    return e;
}
} // namespace

class TestUserList : public QObject
{
    Q_OBJECT
private slots:
    // Without a GlobalID the counter stays 1; a bad entry leaves the entries around it read.
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("nextId");
        QTest::addColumn<QStringList>("names"); // by ascending id
        QTest::newRow("two users") << QByteArray("<Userinfo><GlobalID ID=\"5\"/><User UserID=\"1\" UserName=\"a\"/>"
                                                 "<User UserID=\"3\" UserName=\"b\"/></Userinfo>")
                                   << 0 << QList<int>{1, 3} << 5 << QStringList{"a", "b"};
        QTest::newRow("second without name, third read")
            << QByteArray("<Userinfo><User UserID=\"1\" UserName=\"a\"/><User UserID=\"2\"/>"
                          "<User UserID=\"3\" UserName=\"c\"/></Userinfo>")
            << -402 << QList<int>{1, 3} << 1 << QStringList{"a", "c"};
        QTest::newRow("first without id, second read")
            << QByteArray("<Userinfo><User UserName=\"a\"/><User UserID=\"2\" UserName=\"b\"/></Userinfo>") << -401
            << QList<int>{2} << 1 << QStringList{"b"};
        // The second user with id 2 takes the GlobalID, 3, and the counter moves to 4.
        QTest::newRow("same id twice: the second renumbered") << QByteArray(
            "<Userinfo><GlobalID ID=\"3\"/><User UserID=\"2\" UserName=\"a\"/><User UserID=\"2\" UserName=\"b\"/>"
            "</Userinfo>") << -403 << QList<int>{2, 3} << 4 << QStringList{"a", "b"};
        // None of these three ids can be taken as an int, so each user takes the GlobalID, 5, and
        // the counter moves to 6.
        QTest::newRow("an id beyond 32 bits renumbered")
            << QByteArray("<Userinfo><GlobalID ID=\"5\"/><User UserID=\"4294967301\" UserName=\"a\"/></Userinfo>")
            << -403 << QList<int>{5} << 6 << QStringList{"a"};
        QTest::newRow("an id above int renumbered")
            << QByteArray("<Userinfo><GlobalID ID=\"5\"/><User UserID=\"3000000000\" UserName=\"a\"/></Userinfo>")
            << -403 << QList<int>{5} << 6 << QStringList{"a"};
        QTest::newRow("an id with trailing text renumbered")
            << QByteArray("<Userinfo><GlobalID ID=\"5\"/><User UserID=\"2abc\" UserName=\"a\"/></Userinfo>") << -403
            << QList<int>{5} << 6 << QStringList{"a"};
        // With the counter at INT_MAX no id is left for the duplicate, so the second user is
        // dropped and the counter stays.
        QTest::newRow("no id left to renumber")
            << QByteArray("<Userinfo><GlobalID ID=\"2147483647\"/><User UserID=\"1\" UserName=\"a\"/>"
                          "<User UserID=\"1\" UserName=\"b\"/></Userinfo>")
            << -403 << QList<int>{1} << 2147483647 << QStringList{"a"};
        QTest::newRow("GlobalID without ID, users read")
            << QByteArray("<Userinfo><GlobalID/><User UserID=\"1\" UserName=\"a\"/></Userinfo>") << -401
            << QList<int>{1} << 1 << QStringList{"a"};
        QTest::newRow("other root") << QByteArray("<UserInfo/>") << -201 << QList<int>{} << 1 << QStringList();
        QTest::newRow("missing") << QByteArray() << -102 << QList<int>{} << 1 << QStringList();
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, result);
        QFETCH(QList<int>, ids);
        QFETCH(int, nextId);
        QFETCH(QStringList, names);
        UserDataDir data;
        // The missing row writes nothing, so Load finds no file.
        if (!file.isEmpty())
            QVERIFY(data.write("userlist.xml", file));
        CUserList list;
        QCOMPARE(list.Load(data.path("userlist.xml")), result);
        QCOMPARE(list.Count(), ids.size());
        UserListEntry e;
        QStringList read;
        for (int id : ids) {
            // GetUser fills e for each expected id in ascending order, so read lines up with
            // names.
            QCOMPARE(list.GetUser(id, &e), 0);
            read << QString::fromUtf8(e.UserName);
        }
        QCOMPARE(read, names);
        QCOMPARE(list.NextId(), nextId);
        // What was not read whole is kept aside before the next save writes the list.
        const bool partial = result != 0 && result != -102;
        QCOMPARE(data.read("userlist.xml.damaged"), partial ? file : QByteArray());
    }

    void addAndDeleteByName()
    {
        UserDataDir data;
        QVERIFY(data.write("userlist.xml",
                           "<Userinfo><GlobalID ID=\"5\"/><User UserID=\"1\" UserName=\"Ann\"/>"
                           "<User UserID=\"3\" UserName=\"b\"/></Userinfo>"));
        CUserList list;
        QCOMPARE(list.Load(data.path("userlist.xml")), 0);
        // AddUser returns the new id: cid takes the loaded counter, 5, and the counter moves to 6.
        QCOMPARE(list.AddUser(entry("cid")), 5);
        QCOMPARE(list.NextId(), 6);
        // ANN is refused beside Ann, so adding compares names without case, yet
        // DeleteUserByName("ANN") returns -1 while "Ann" is deleted, so deleting matches exactly.
        QCOMPARE(list.AddUser(entry("ANN")), -1);
        QCOMPARE(list.DeleteUserByName("ANN"), -1);
        QCOMPARE(list.DeleteUserByName("Ann"), 0);
        QCOMPARE(list.Count(), 2);
    }

    void nextIdTakenIsSkipped()
    {
        UserDataDir data;
        QVERIFY(data.write("userlist.xml",
                           "<Userinfo><GlobalID ID=\"2\"/><User UserID=\"2\" UserName=\"a\"/>"
                           "<User UserID=\"3\" UserName=\"b\"/></Userinfo>"));
        CUserList list;
        QCOMPARE(list.Load(data.path("userlist.xml")), 0);
        // The counter's 2 and the next 3 are both held, so the new user gets 4 and a keeps 2.
        QCOMPARE(list.AddUser(entry("c")), 4);
        UserListEntry e;
        QCOMPARE(list.GetUser(2, &e), 0);
        QCOMPARE(QByteArray(e.UserName), QByteArray("a"));
    }

    // At the top of the id range the addition is refused: the next id would wrap to a negative one.
    void noIdPastTheTop_data()
    {
        QTest::addColumn<QByteArray>("globalId");
        QTest::addColumn<int>("added");
        // 2147483646 can still be given; at 2147483647 or above the addition returns NO_ID_LEFT.
        // With a counter of -5 the new user gets 3, the first id above the held 2.
        QTest::newRow("one below the top") << QByteArray("2147483646") << 2147483646;
        QTest::newRow("at the top") << QByteArray("2147483647") << int(CUserList::NO_ID_LEFT);
        QTest::newRow("past the top") << QByteArray("4294967295") << int(CUserList::NO_ID_LEFT);
        QTest::newRow("negative") << QByteArray("-5") << 3;
    }
    void noIdPastTheTop()
    {
        QFETCH(QByteArray, globalId);
        QFETCH(int, added);
        UserDataDir data;
        QVERIFY(
            data.write("userlist.xml",
                       "<Userinfo><GlobalID ID=\"" + globalId + "\"/><User UserID=\"2\" UserName=\"a\"/></Userinfo>"));
        CUserList list;
        QCOMPARE(list.Load(data.path("userlist.xml")), 0);
        QCOMPARE(list.AddUser(entry("b")), added);
        // Only a positive returned id means the user was added, so only then does the count reach
        // 2.
        QCOMPARE(list.Count(), added > 0 ? 2 : 1);
    }

    void longNameIsCut()
    {
        UserDataDir data;
        const QByteArray name(300, 'n');
        QVERIFY(data.write("userlist.xml", "<Userinfo><User UserID=\"1\" UserName=\"" + name + "\"/></Userinfo>"));
        CUserList list;
        QCOMPARE(list.Load(data.path("userlist.xml")), 0);
        UserListEntry e;
        QCOMPARE(list.GetUser(1, &e), 0);
        // A 300-byte name keeps its first 255 bytes.
        QCOMPARE(QByteArray(e.UserName), name.left(255));
    }

    // Without Load the three users take ids from 1. Each GetNextUser with true erases the entry
    // just returned before moving on: the first call erases a and gives b, the second erases b and
    // gives c, the third erases c and returns -1, leaving none.
    void walkThatErasesEverything()
    {
        CUserList list;
        for (const char *name : {"a", "b", "c"})
            list.AddUser(entry(name));
        UserListEntry e;
        QCOMPARE(list.GetFirstUser(&e), 0);
        QCOMPARE(QByteArray(e.UserName), QByteArray("a"));
        QCOMPARE(list.GetNextUser(&e, true), 0);
        QCOMPARE(QByteArray(e.UserName), QByteArray("b"));
        QCOMPARE(list.GetNextUser(&e, true), 0);
        QCOMPARE(list.GetNextUser(&e, true), -1);
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.GetNextUser(&e, false), -1);
    }

    void saveAndCopy()
    {
        UserDataDir data;
        CUserList list;
        // Saving an empty list writes only the header and GlobalID 1, byte for byte as compared.
        QCOMPARE(list.Save(data.path("userlist.xml")), 0);
        QCOMPARE(data.read("userlist.xml"),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                            "<Userinfo>\n    <GlobalID ID=\"1\" />\n</Userinfo>\n"));
        list.AddUser(entry("a"));
        list.AddUser(entry("b"));
        QScopedPointer<CUserList> copy(list.Clone());
        QCOMPARE(copy->Count(), 2);
        // Two additions move the counter from 1 to 3, and the clone carries the users and the
        // counter.
        QCOMPARE(copy->NextId(), 3);
        QCOMPARE(list.Save(data.path("userlist.xml")), 0);
        CUserList back;
        QCOMPARE(back.Load(data.path("userlist.xml")), 0);
        QCOMPARE(back.Count(), 2);
        // An empty path fails with -101.
        QCOMPARE(list.Save(QString()), -101);
    }

    void dataCenterUsers()
    {
        UserDataDir data;
        QVERIFY(
            data.write("userlist.xml", "<Userinfo><GlobalID ID=\"3\"/><User UserID=\"2\" UserName=\"a\"/></Userinfo>"));
        CDataCenter center;
        center.SetOrgDir(data.dir.path());
        // SetOrgDir must come first so the user store and LoadUserList look in the fixture's
        // folder.
        QCOMPARE(center.GetUserStore().Status(), 0);
        QVERIFY(data.exists("userinfo.xml")); // the user store's member makes sure the file is there
        center.LoadUserList();
        QCOMPARE(center.GetUserList()->Count(), 1);

        // Removing an account drops its log tables.
        CProcessInfoDb *logs = center.GetProcessInfoDb();
        logs->SetDataDir(data.dir.path());
        logs->SetCurrentUser(QStringLiteral("a"));
        // The log database is opened for user a so its tables belong to the account deleted below.
        QVERIFY(logs->Open());
        logs->CreateTables();
        AlarmLogQuery query;
        query.alarmType = 13;
        query.endTime = 1LL << 40;
        AlarmLogRow rows[100];
        // The query returns 0 while a's tables exist.
        QCOMPARE(logs->QueryAlarmLogs(query, rows), 0);
        QCOMPARE(center.DeleteAccountUser(7), -1);
        QCOMPARE(center.DeleteAccountUser(2), 0);
        QCOMPARE(center.GetUserList()->Count(), 0);
        // After DeleteAccountUser(2) the same query returns -1, since a's tables were dropped; id
        // 7, unknown, is refused with -1 and deletes nothing.
        QCOMPARE(logs->QueryAlarmLogs(query, rows), -1);
        // The purge is stopped before Close.
        logs->StopPurge();
        logs->Close();

        center.m_strCurrentUser = QStringLiteral("Qirnu");
        // IsSuperUser accepts the first name only; admin and operator are refused.
        QVERIFY(center.IsSuperUser());
        center.m_strCurrentUser = QStringLiteral("admin");
        QVERIFY(!center.IsSuperUser());
        center.m_strCurrentUser = QStringLiteral("operator");
        QVERIFY(!center.IsSuperUser());
    }
};

QTEST_MAIN(TestUserList)
#include "TestUserList.moc"
