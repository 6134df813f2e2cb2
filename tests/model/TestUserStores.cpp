/*
 * Exercises the XML user and role stores on files in a temporary data folder set up by
 * UserDataDir. It covers creating files, giving out ids, lookups, updates, password changes,
 * keeping damaged files aside, renumbering unusable ids, and carrying role changes into the users
 * of a role. Each slot writes the exact file text it needs, calls the static store functions, and
 * checks both the STORE_* result and the bytes left on disk. Constructing an XMLUserInfo or
 * XMLRoleInfo reports the load status and where a damaged file was kept. StoreDamageReport is
 * shared across slots, so the slots that expect entries clear it before and after.
 */
#include <QtTest>

#include "FileSizeLimit.h"
#include "UserStoreFixture.h"
#include "app/StoreDamageReport.h"
#include "model/StoreResult.h"
#include "model/UserRights.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLUserInfo.h"

namespace {
// These are the exact bytes of a freshly created user file. They are compared byte for byte, so
// the declaration, the indentation and the trailing newline all count.
const QByteArray kEmptyUsers = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                               "<UserInfo>\n"
                               "    <MaxID value=\"0\" />\n"
                               "    <Users />\n"
                               "</UserInfo>\n";

// The password is enciphered and the menu mask stored under the user's own name, so maskOf and the
// store can decipher them with that name. The lookups check the description "<name> desc".
UserInfoRecord user(const QString &name, int roleId, int mask = 0xE1FB)
{
    UserInfoRecord r;
    r.name = name;
    r.pwd = UserRights::Encipher(QStringLiteral("secret12"), name);
    r.roleID = roleId;
    r.right = UserRights::StoredMenuMask(mask, name);
    r.desc = name + QStringLiteral(" desc");
    return r;
}

// Works like user(), with the mask stored under the role name and the description "<name> role".
RoleInfoRecord role(const QString &name, int mask)
{
    RoleInfoRecord r;
    r.name = name;
    r.right = UserRights::StoredMenuMask(mask, name);
    r.desc = name + QStringLiteral(" role");
    return r;
}

// Deciphers a user's stored right with the same name. A right that does not decipher counts as 0,
// which several slots expect.
int maskOf(const QString &name)
{
    return UserRights::MenuMaskFromStored(XMLUserInfo::GetUserRight(name), name);
}
} // namespace

class TestUserStores : public QObject
{
    Q_OBJECT
private slots:
    void newUserFileAndIds()
    {
        UserDataDir data;
        XMLUserInfo store; // the data center's member makes sure the file exists
        QCOMPARE(store.Status(), int(STORE_OK));
        QCOMPARE(data.read("userinfo.xml"), kEmptyUsers);

        QCOMPARE(XMLUserInfo::AddUser(user("ann", 2)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("bob", 2)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("cid", 3)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::DeleteUser("cid"), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("dan", 2)), int(STORE_OK));
        // Ids 1, 2 and 3 went to ann, bob and cid. Deleting cid does not lower MaxID, so dan gets
        // 4 rather than reusing 3.
        QCOMPARE(XMLUserInfo::GetUserId("dan"), QString("4"));
        QVERIFY(data.read("userinfo.xml").contains("<MaxID value=\"4\" />"));
        QVERIFY(!XMLUserInfo::UserExists("cid"));
        QCOMPARE(XMLUserInfo::DeleteUser("cid"), int(STORE_NOT_FOUND));

        QMap<QString, QString> ofRole;
        QVERIFY(XMLUserInfo::GetUsersOfRole(ofRole, "2"));
        // The map is keyed by id, with the name as the value; cid held role 3 and has been deleted
        // anyway.
        QCOMPARE(ofRole, (QMap<QString, QString>{{"1", "ann"}, {"2", "bob"}, {"4", "dan"}}));
        QCOMPARE(XMLUserInfo::GetUserDesc("bob"), QString("bob desc"));
        QCOMPARE(XMLUserInfo::GetUserRoleId("bob"), QString("2"));
    }

    void finderEdgeCases()
    {
        UserDataDir data;
        // No MaxID: every new user gets id 0 and no MaxID appears.
        QVERIFY(data.write("userinfo.xml", "<UserInfo><Users/></UserInfo>"));
        QCOMPARE(XMLUserInfo::AddUser(user("ann", 1)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::GetUserId("ann"), QString("0"));
        QVERIFY(!data.read("userinfo.xml").contains("MaxID"));

        // No Users: nothing is added, the file is written back unchanged.
        QVERIFY(data.write("userinfo.xml", "<UserInfo><MaxID value=\"3\"/></UserInfo>"));
        QCOMPARE(XMLUserInfo::AddUser(user("ann", 1)), int(STORE_OK));
        QVERIFY(!XMLUserInfo::UserExists("ann"));

        // Same name twice: lookups act on the first. Empty name: the first user at all.
        // Id 7 above MaxID 5: found by name, missed by the scans of a role.
        QVERIFY(data.write("userinfo.xml",
                           "<UserInfo><MaxID value=\"5\"/><Users>"
                           "<User id=\"1\" name=\"twin\" roleID=\"2\" desc=\"first\"/>"
                           "<User id=\"2\" name=\"twin\" roleID=\"2\" desc=\"second\"/>"
                           "<User id=\"7\" name=\"high\" roleID=\"2\" desc=\"x\"/>"
                           "</Users></UserInfo>"));
        QCOMPARE(XMLUserInfo::GetUserDesc("twin"), QString("first"));
        QCOMPARE(XMLUserInfo::GetUserDesc(""), QString("first"));
        QCOMPARE(XMLUserInfo::GetUserId("high"), QString("7"));
        QMap<QString, QString> ofRole;
        QVERIFY(XMLUserInfo::GetUsersOfRole(ofRole, "2"));
        QCOMPARE(ofRole.keys(), QStringList({"1", "2"}));
        // The role delete uses the same scan, so it removes both twins and leaves "high", even
        // though name lookups only ever see the first twin.
        QCOMPARE(XMLUserInfo::DeleteUsersOfRole("2"), int(STORE_OK));
        QVERIFY(XMLUserInfo::UserExists("high"));
        QVERIFY(!XMLUserInfo::UserExists("twin"));
    }

    void updateKeepsOnlyExistingAttributesAndReplacesChildren()
    {
        UserDataDir data;
        QVERIFY(data.write("userinfo.xml",
                           "<UserInfo><MaxID value=\"1\"/><Users>"
                           "<User id=\"1\" name=\"ann\" pwd=\"P\" roleID=\"2\" right=\"R\">"
                           "<chnl id=\"3:0\" right=\"1\"/><note/></User>"
                           "</Users></UserInfo>"));
        // The arguments are the id, the new name, the role id, the description, the stored right
        // and the channel map. The user is found by id, so the rename to "anna" takes effect.
        QCOMPARE(XMLUserInfo::UpdateUser("1", "anna", 5, "new desc", "R2", {{"4:1", "3"}, {"4:0", "2"}}),
                 int(STORE_OK));
        const QByteArray file = data.read("userinfo.xml");
        // Only attributes the record already had are rewritten: pwd stays as it was, while name,
        // roleID and right change.
        QVERIFY2(file.contains("<User id=\"1\" name=\"anna\" pwd=\"P\" roleID=\"5\" right=\"R2\">"), file.constData());
        // The record had no desc attribute, so the new description is dropped instead of added.
        QVERIFY(!file.contains("desc"));
        QVERIFY(!file.contains("note"));
        // Every child is replaced by the channel entries, written in QMap key order, so "4:0"
        // comes before "4:1" whatever order the initializer used.
        QVERIFY(file.indexOf("4:0") < file.indexOf("4:1"));

        QMap<QString, QString> rights{{"9:9", "1"}, {"4:0", "7"}};
        XMLUserInfo::GetUserChannelRights(rights, "anna");
        // The stored entries overwrite matching keys and are added where missing, while other keys
        // stay: "9:9" is kept, "4:0" goes from "7" to "2", and "4:1" is added.
        QCOMPARE(rights, (QMap<QString, QString>{{"9:9", "1"}, {"4:0", "2"}, {"4:1", "3"}}));

        QCOMPARE(XMLUserInfo::UpdateUserWithPassword("1", "anna", 5, "P2", "d", "R3", {}), int(STORE_OK));
        QCOMPARE(XMLUserInfo::GetUserPassword("anna"), QString("P2"));
        // An empty channel map removes every chnl child.
        QVERIFY(!data.read("userinfo.xml").contains("chnl"));
    }

    void setPasswordReportsInsteadOfShowing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("result");
        QTest::newRow("stored") << QByteArray(
            "<UserInfo><MaxID value=\"1\"/><Users><User id=\"1\" name=\"admin\" pwd=\"A\"/></Users></UserInfo>")
                                << int(STORE_OK);
        // A user without a pwd attribute is not given one; the call reports NOT_FOUND instead.
        QTest::newRow("no pwd attribute")
            << QByteArray("<UserInfo><MaxID value=\"1\"/><Users><User id=\"1\" name=\"admin\"/></Users></UserInfo>")
            << int(STORE_NOT_FOUND);
        QTest::newRow("no such user") << QByteArray("<UserInfo><MaxID value=\"1\"/><Users/></UserInfo>")
                                      << int(STORE_NOT_FOUND);
        // A row with empty content writes no file at all, so the store has nothing to load.
        QTest::newRow("no file") << QByteArray() << int(STORE_NOT_LOADED);
        // The unclosed elements make this unreadable as XML, which the store reports apart from a
        // missing file.
        QTest::newRow("damaged") << QByteArray("<UserInfo><Users>") << int(STORE_DAMAGED);
    }
    void setPasswordReportsInsteadOfShowing()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, result);
        UserDataDir data;
        if (!file.isEmpty())
            QVERIFY(data.write("userinfo.xml", file));
        // The store reports; a box shown from here would block a headless run.
        QCOMPARE(XMLUserInfo::SetUserPassword("admin", "NEW"), result);
        // On every failure, the file must stay byte for byte as the row wrote it.
        if (result == STORE_OK)
            QCOMPARE(XMLUserInfo::GetUserPassword("admin"), QString("NEW"));
        else
            QCOMPARE(data.read("userinfo.xml"), file);
    }

    // A file that does not load must never be replaced by an empty one: every account would be gone.
    void damagedFileIsKeptAsideAndNeverOverwritten_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("users") << "userinfo.xml";
        QTest::newRow("roles") << "roleinfo.xml";
    }
    void damagedFileIsKeptAsideAndNeverOverwritten()
    {
        QFETCH(QString, file);
        UserDataDir data;
        // The text stops inside an attribute value. The same bytes serve for the role file,
        // because they fail to parse whatever root element was expected.
        const QByteArray damaged = "<UserInfo><MaxID value=\"1\"/><Users><User id=\"1\" name=\"admin\" pwd=\"AB";
        QVERIFY(data.write(file, damaged));
        const bool users = file == "userinfo.xml";

        int status = 0;
        QString keptAs;
        if (users) {
            XMLUserInfo store;
            status = store.Status();
            keptAs = store.KeptAs();
        } else {
            XMLRoleInfo store;
            status = store.Status();
            keptAs = store.KeptAs();
        }
        QCOMPARE(status, int(STORE_DAMAGED));
        // The copy sits beside the file with the ".damaged" suffix and holds the same bytes.
        QCOMPARE(keptAs, data.path(file + ".damaged"));
        QCOMPARE(data.read(file + ".damaged"), damaged);

        const int added = users ? XMLUserInfo::AddUser(user("eve", 1)) : XMLRoleInfo::AddRole(role("eve", 1));
        QCOMPARE(added, int(STORE_DAMAGED));
        // Additions are refused, and the damaged file itself stays as it was.
        QCOMPARE(data.read(file), damaged);

        // Checking again reuses the copy; a copy of other content is not overwritten.
        QCOMPARE(users ? XMLUserInfo::Check(&keptAs) : XMLRoleInfo::Check(&keptAs), int(STORE_DAMAGED));
        QCOMPARE(keptAs, data.path(file + ".damaged"));
        QVERIFY(data.write(file, damaged + "other"));
        QCOMPARE(users ? XMLUserInfo::Check(&keptAs) : XMLRoleInfo::Check(&keptAs), int(STORE_DAMAGED));
        // The suffix counts on from the copies already present: "-2" here and "-3" after the next
        // change.
        QCOMPARE(keptAs, data.path(file + ".damaged-2"));
        QCOMPARE(data.read(file + ".damaged"), damaged);

        // A deliberate new file (first-run set-up) keeps the damaged one aside before replacing it.
        QVERIFY(data.write(file, damaged + "third"));
        QCOMPARE(users ? XMLUserInfo::CreateDefaultFile() : XMLRoleInfo::CreateDefaultFile(), int(STORE_OK));
        QCOMPARE(data.read(file + ".damaged-3"), damaged + "third");
    }

    void noDataFolderWritesNothing()
    {
        // Changes the shared CAppContext singleton directly; every other slot builds a UserDataDir
        // before touching the stores.
        CAppContext *context = CAppContext::GetInstance();
        context->m_strDataDir.clear();
        context->m_strUserInfoPath = QStringLiteral("/userinfo.xml");
        XMLUserInfo store;
        QCOMPARE(store.Status(), int(STORE_NOT_LOADED));
        QCOMPARE(XMLUserInfo::AddUser(user("ann", 1)), int(STORE_NOT_LOADED));
        QCOMPARE(XMLRoleInfo::AddRole(role("r", 1)), int(STORE_NOT_LOADED));
        // FilePath stays empty even though m_strUserInfoPath was set.
        QVERIFY(XMLUserInfo::FilePath().isEmpty());
    }

    void intersectWithUndecipherableRight()
    {
        UserDataDir data;
        QVERIFY(data.write("userinfo.xml",
                           "<UserInfo><MaxID value=\"2\"/><Users>"
                           "<User id=\"1\" name=\"ann\" roleID=\"4\" right=\"NOTHEX\"/>"
                           "</Users></UserInfo>"));
        QCOMPARE(XMLUserInfo::AddUser(user("bob", 4, 0xE1FF)), int(STORE_OK));
        // ann's "NOTHEX" right does not decipher and counts as 0, so 0 & 0x8001 leaves 0, which is
        // stored anew under her name. bob's 0xE1FF & 0x8001 gives 0x8001.
        QCOMPARE(XMLUserInfo::IntersectRoleUsersRights("4", 0x8001), int(STORE_OK));
        QCOMPARE(XMLUserInfo::GetUserRight("ann"), UserRights::StoredMenuMask(0, "ann"));
        QCOMPARE(maskOf("bob"), 0x8001);
    }

    void newRoleFileAndIds()
    {
        UserDataDir data;
        // No role file exists yet, so CreateDefaultFile writes this layout with MaxID 0 and no
        // roles.
        QCOMPARE(XMLRoleInfo::CreateDefaultFile(), int(STORE_OK));
        QCOMPARE(data.read("roleinfo.xml"),
                 QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                            "<RoleInfo>\n"
                            "    <MaxID value=\"0\" />\n"
                            "    <Roles />\n"
                            "</RoleInfo>\n"));
        QCOMPARE(XMLRoleInfo::AddRole(role("one", 1)), int(STORE_OK));
        QCOMPARE(XMLRoleInfo::AddRole(role("two", 2)), int(STORE_OK));
        QCOMPARE(XMLRoleInfo::DeleteRole("two"), int(STORE_OK));
        QCOMPARE(XMLRoleInfo::AddRole(role("three", 3)), int(STORE_OK));
        // As with users, deleting "two" leaves MaxID at 2, so "three" gets 3.
        QCOMPARE(XMLRoleInfo::GetRoleId("three"), QString("3"));
        QCOMPARE(XMLRoleInfo::GetRoleNameById("1"), QString("one"));
        QCOMPARE(XMLRoleInfo::GetRoleDesc("one"), QString("one role"));
    }

    // The next id is above MaxID and above every id a record holds: an id in use is never given
    // again (a second user of one id would be hidden behind the first), and at the top of the int
    // range none is given out and the file stays as it was.
    void additionsNeverReuseAnId_data()
    {
        QTest::addColumn<QByteArray>("maxId");
        QTest::addColumn<QByteArray>("held"); // the id of the record already in each file
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("id");
        // MaxID one below INT_MAX hands out INT_MAX itself. No id exists past it, so the next two
        // rows report STORE_FULL.
        QTest::newRow("one below the top")
            << QByteArray("2147483646") << QByteArray("1") << int(STORE_OK) << "2147483647";
        QTest::newRow("at the top") << QByteArray("2147483647") << QByteArray("1") << int(STORE_FULL) << QString();
        QTest::newRow("past the top") << QByteArray("99999999999") << QByteArray("1") << int(STORE_FULL) << QString();
        // The held id 5 is above MaxID 1, so the next id is 6, not 2.
        QTest::newRow("behind an id in use") << QByteArray("1") << QByteArray("5") << int(STORE_OK) << "6";
        QTest::newRow("an id in use at the top")
            << QByteArray("1") << QByteArray("2147483647") << int(STORE_FULL) << QString();
        // The held id cannot be stood for, so on load it is renumbered to 2 (MaxID 1 plus one),
        // and ann then gets 3.
        QTest::newRow("an id beyond 32 bits is renumbered first")
            << QByteArray("1") << QByteArray("99999999999") << int(STORE_OK) << "3";
    }
    void additionsNeverReuseAnId()
    {
        QFETCH(QByteArray, maxId);
        QFETCH(QByteArray, held);
        QFETCH(int, result);
        QFETCH(QString, id);
        UserDataDir data;
        // Both stores get the same MaxID and held id, so one expectation covers users and roles.
        const QByteArray users = "<UserInfo><MaxID value=\"" + maxId + "\" /><Users><User id=\"" + held
            + "\" name=\"old\" /></Users></UserInfo>";
        const QByteArray roles = "<RoleInfo><MaxID value=\"" + maxId + "\" /><Roles><Role id=\"" + held
            + "\" name=\"old\" /></Roles></RoleInfo>";
        QVERIFY(data.write("userinfo.xml", users));
        QVERIFY(data.write("roleinfo.xml", roles));
        QCOMPARE(XMLUserInfo::AddUser(user("ann", 1)), result);
        QCOMPARE(XMLRoleInfo::AddRole(role("one", 1)), result);
        if (result == STORE_OK) {
            QCOMPARE(XMLUserInfo::GetUserId("ann"), id);
            QCOMPARE(XMLRoleInfo::GetRoleId("one"), id);
        } else {
            // A full counter must leave each file byte for byte as written.
            QCOMPARE(data.read("userinfo.xml"), users);
            QCOMPARE(data.read("roleinfo.xml"), roles);
        }
    }

    // Users whose id the counter cannot stand for (held by an earlier user, not plain decimal from
    // 1 to INT_MAX) get the next ids on load, once the file is kept aside and noted for the
    // operator: each user is then found by its own id, listed with its role, and no id is given
    // twice. The ids are those of users "a", "b" and "c" under MaxID 3; "-" is no id at all.
    void idsTheCounterCannotStandForAreRenumbered_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("sound ids") << QStringList{"1", "2", "3"} << QStringList{"1", "2", "3"};
        // The second "1" is the later holder, so it takes the next id: MaxID 3 plus one gives 4.
        QTest::newRow("an id held twice") << QStringList{"1", "1", "2"} << QStringList{"1", "4", "2"};
        QTest::newRow("beyond 32 bits") << QStringList{"1", "99999999999", "2"} << QStringList{"1", "4", "2"};
        // "07" is not plain decimal because of its leading zero, so it and "x" take 4 and 5 in
        // file order.
        QTest::newRow("not plain decimal") << QStringList{"07", "x", "2"} << QStringList{"4", "5", "2"};
        QTest::newRow("zero, negative, none") << QStringList{"0", "-2", "-"} << QStringList{"4", "5", "6"};
        // Held ids raise the counter too: 9 is above MaxID 3, so the second 9 gets 10.
        QTest::newRow("above MaxID, held twice") << QStringList{"9", "9", "1"} << QStringList{"9", "10", "1"};
    }
    void idsTheCounterCannotStandForAreRenumbered()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, after);
        UserDataDir data;
        StoreDamageReport::Clear();
        QByteArray text = "<UserInfo><MaxID value=\"3\"/><Users>";
        const QStringList names{"a", "b", "c"};
        for (int i = 0; i < names.size(); ++i)
            text += "<User " + (ids[i] == "-" ? QByteArray() : "id=\"" + ids[i].toUtf8() + "\" ") + "name=\""
                + names[i].toUtf8() + "\" roleID=\"1\" desc=\"\"/>";
        text += "</Users></UserInfo>";
        QVERIFY(data.write("userinfo.xml", text));

        XMLUserInfo store; // as the data center makes it at start
        QCOMPARE(store.Status(), int(STORE_OK));
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(XMLUserInfo::GetUserId(names[i]), after[i]);
        // Renumbering happened exactly when some id differs from the one written.
        const bool renumbered = ids != after;
        QCOMPARE(data.read("userinfo.xml.damaged"), renumbered ? text : QByteArray());
        // There is one report entry for the renumbered file, naming the file and its copy.
        QCOMPARE(StoreDamageReport::Entries().size(), renumbered ? 1 : 0);
        if (renumbered) {
            QCOMPARE(StoreDamageReport::Entries()[0].file, data.path("userinfo.xml"));
            QCOMPARE(StoreDamageReport::Entries()[0].copy, data.path("userinfo.xml.damaged"));
        } else {
            QCOMPARE(data.read("userinfo.xml"), text); // nothing written
        }
        // An edit by id reaches that user alone; the role lists each user under its own id.
        QCOMPARE(XMLUserInfo::UpdateUser(after[1], "b", 1, "edited", "", {}), int(STORE_OK));
        QCOMPARE(XMLUserInfo::GetUserDesc("a"), QString());
        QCOMPARE(XMLUserInfo::GetUserDesc("b"), QString("edited"));
        QMap<QString, QString> ofRole;
        QVERIFY(XMLUserInfo::GetUsersOfRole(ofRole, "1"));
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(ofRole.value(after[i]), names[i]);
        QCOMPARE(XMLUserInfo::AddUser(user("d", 1)), int(STORE_OK));
        // The next id is one above the highest of the final ids and MaxID 3. For "zero, negative,
        // none" that highest value is 6, so "d" gets 7.
        const int highest = std::max({after[0].toInt(), after[1].toInt(), after[2].toInt(), 3});
        QCOMPARE(XMLUserInfo::GetUserId("d"), QString::number(highest + 1));
        // The report is cleared again so that no entry carries into later slots.
        StoreDamageReport::Clear();
    }

    // Roles are renumbered as users are. The users of a role whose own id was renumbered take the
    // new one (written before the roles); those of an id held twice stay with the first role.
    void renumberedRolesKeepTheirUsers()
    {
        UserDataDir data;
        StoreDamageReport::Clear();
        const QByteArray roles = "<RoleInfo><MaxID value=\"2\"/><Roles><Role id=\"1\" name=\"admin\"/>"
                                 "<Role id=\"99999999999\" name=\"ops\"/><Role id=\"1\" name=\"guests\"/>"
                                 "<Role id=\"2\" name=\"night\"/></Roles></RoleInfo>";
        QVERIFY(data.write("roleinfo.xml", roles));
        QVERIFY(data.write("userinfo.xml",
                           "<UserInfo><MaxID value=\"3\"/><Users>"
                           "<User id=\"1\" name=\"ann\" roleID=\"99999999999\"/>"
                           "<User id=\"2\" name=\"bob\" roleID=\"1\"/>"
                           "<User id=\"3\" name=\"cid\" roleID=\"2\"/></Users></UserInfo>"));
        QMap<QString, QString> list;
        QVERIFY(XMLRoleInfo::GetRoleList(list));
        // In file order, "ops" (an id past 32 bits) takes 3 and "guests", the second role with id
        // 1, takes 4; "admin" and "night" keep their ids. GetRoleList already sees this without
        // any store having been constructed.
        QCOMPARE(list, (QMap<QString, QString>{{"1", "admin"}, {"2", "night"}, {"3", "ops"}, {"4", "guests"}}));
        // ann's roleID followed "ops" to 3, while bob's "1" stays with "admin", the first role
        // that held that id.
        QCOMPARE(XMLUserInfo::GetUserRoleId("ann"), QString("3"));
        QCOMPARE(XMLUserInfo::GetUserRoleId("bob"), QString("1"));
        QCOMPARE(XMLUserInfo::GetUserRoleId("cid"), QString("2"));
        QCOMPARE(data.read("roleinfo.xml.damaged"), roles);
        QVERIFY(data.read("roleinfo.xml").contains("<MaxID value=\"4\" />"));
        // The user file's own ids were sound, so it gets no damaged copy even though roleIDs in it
        // were rewritten.
        QVERIFY(!data.exists("userinfo.xml.damaged"));
        // Deleting the renumbered role takes its own users only.
        QCOMPARE(XMLRoleInfo::DeleteRole("ops"), int(STORE_OK));
        // Deleting "ops" takes ann, whose role is now 3, and leaves bob with role 1.
        QVERIFY(!XMLUserInfo::UserExists("ann"));
        QVERIFY(XMLUserInfo::UserExists("bob"));
        QCOMPARE(XMLRoleInfo::GetRoleNameById("4"), QString("guests"));
        StoreDamageReport::Clear();
    }

    void roleListOrdersKeysAsText()
    {
        UserDataDir data;
        QVERIFY(data.write("roleinfo.xml",
                           "<RoleInfo><MaxID value=\"10\"/><Roles>"
                           "<Role id=\"1\" name=\"a\"/><Role id=\"2\" name=\"b\"/><Role id=\"10\" name=\"c\"/>"
                           "<Role id=\"11\" name=\"d\"/></Roles></RoleInfo>"));
        QMap<QString, QString> roles;
        QVERIFY(XMLRoleInfo::GetRoleList(roles));
        // QMap orders keys as text, so "10" sorts before "2". Role 11 is above MaxID 10 and is
        // left out of the list.
        QCOMPARE(roles.keys(), QStringList({"1", "10", "2"}));
    }

    void deletingRoleRemovesItsUsersFirst()
    {
        UserDataDir data;
        QCOMPARE(XMLRoleInfo::CreateDefaultFile(), int(STORE_OK));
        QCOMPARE(XMLRoleInfo::AddRole(role("ops", 0xE1FB)), int(STORE_OK));
        QCOMPARE(XMLRoleInfo::AddRole(role("guests", 0x8000)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::CreateDefaultFile(), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("ann", 1)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("bob", 2)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("cid", 1)), int(STORE_OK));

        const QByteArray usersBefore = data.read("userinfo.xml");
        const QByteArray rolesBefore = data.read("roleinfo.xml");
        // An unknown role changes neither file.
        QCOMPARE(XMLRoleInfo::DeleteRole("nobody"), int(STORE_NOT_FOUND));
        QCOMPARE(data.read("userinfo.xml"), usersBefore);
        QCOMPARE(data.read("roleinfo.xml"), rolesBefore);

        QCOMPARE(XMLRoleInfo::DeleteRole("ops"), int(STORE_OK));
        QVERIFY(!XMLUserInfo::UserExists("ann"));
        QVERIFY(!XMLUserInfo::UserExists("cid"));
        QVERIFY(XMLUserInfo::UserExists("bob"));
        QVERIFY(XMLRoleInfo::GetRoleId("ops").isEmpty());
        // Deleting never lowers a counter: the users stay at MaxID 3 and the roles at 2.
        QVERIFY(data.read("userinfo.xml").contains("<MaxID value=\"3\" />"));
        QVERIFY(data.read("roleinfo.xml").contains("<MaxID value=\"2\" />"));
    }

    // Saving a role narrows the menu rights of every user of the role, and only those.
    void roleChangeNarrowsItsUsersMenuRights()
    {
        UserDataDir data;
        QCOMPARE(XMLRoleInfo::AddRole(role("ops", 0xE1FF)), int(STORE_OK));
        QCOMPARE(XMLRoleInfo::AddRole(role("other", 0xE1FF)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("ann", 1, 0xE1FF)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("bob", 1, 0x4001)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("out", 2, 0xE1FF)), int(STORE_OK));
        UserInfoRecord broken = user("bad", 1);
        broken.right = QStringLiteral("ZZ");
        QCOMPARE(XMLUserInfo::AddUser(broken), int(STORE_OK));
        // Gives ann a channel entry while keeping her stored right, so the test can check that the
        // role save leaves channels alone.
        XMLUserInfo::UpdateUser(XMLUserInfo::GetUserId("ann"), "ann", 1, "d", XMLUserInfo::GetUserRight("ann"),
                                {{"1:0", "3"}});

        // The right is stored under the role's new name, because UpdateRole renames role 1 to
        // "operators".
        const QString newRight = UserRights::StoredMenuMask(0x8001, "operators");
        QCOMPARE(XMLRoleInfo::UpdateRole("1", "operators", "renamed", newRight, {{"1:0", "1"}}), int(STORE_OK));
        // Each user's mask is ANDed with the role's. ann's 0xE1FF & 0x8001 gives 0x8001 and bob's
        // 0x4001 & 0x8001 gives 0x0001. bad's "ZZ" does not decipher and becomes 0, and out
        // belongs to role 2 and keeps 0xE1FF.
        QCOMPARE(maskOf("ann"), 0x8001);
        QCOMPARE(maskOf("bob"), 0x0001);
        QCOMPARE(maskOf("bad"), 0);
        QCOMPARE(maskOf("out"), 0xE1FF);
        QCOMPARE(XMLUserInfo::GetUserRoleId("ann"), QString("1"));
        QMap<QString, QString> annChannels;
        XMLUserInfo::GetUserChannelRights(annChannels, "ann");
        QCOMPARE(annChannels.value("1:0"), QString("3")); // channel rights stay as they are
        // The role is renamed in place and keeps id 1.
        QCOMPARE(XMLRoleInfo::GetRoleId("operators"), QString("1"));
        QCOMPARE(XMLRoleInfo::GetRoleRight("operators"), newRight);

        // A right that does not decipher with the new name leaves the users nothing.
        QCOMPARE(XMLRoleInfo::UpdateRole("1", "operators", "x", "NOT HEX", {}), int(STORE_OK));
        QCOMPARE(maskOf("ann"), 0);
    }

    // Asked to, a role's save narrows its users' channels too; the administrator role narrows none.
    void roleChangeCanNarrowItsUsersChannels()
    {
        UserDataDir data;
        QCOMPARE(XMLRoleInfo::AddRole(role("qirnu", 0xFFFF)), int(STORE_OK));
        QCOMPARE(XMLRoleInfo::AddRole(role("ops", 0xE1FF)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("boss", 1, 0xFFFF)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("ann", 2, 0xE1FF)), int(STORE_OK));
        XMLUserInfo::UpdateUser(XMLUserInfo::GetUserId("boss"), "boss", 1, "", XMLUserInfo::GetUserRight("boss"),
                                {{"1:0", "3"}});
        XMLUserInfo::UpdateUser(XMLUserInfo::GetUserId("ann"), "ann", 2, "", XMLUserInfo::GetUserRight("ann"),
                                {{"1:0", "3"}, {"1:1", "1"}});
        // The final true asks for channel narrowing too. ann's {"1:0":"3","1:1":"1"} against
        // {"1:0":"1"} becomes {"1:0":"1","1:1":"0"}, as IntersectChannelRights does.
        QCOMPARE(
            XMLRoleInfo::UpdateRole("2", "ops", "", UserRights::StoredMenuMask(0x8000, "ops"), {{"1:0", "1"}}, true),
            int(STORE_OK));
        // The role named "qirnu" is exempt, so its empty channel map leaves boss's "1:0" at "3".
        QCOMPARE(XMLRoleInfo::UpdateRole("1", "qirnu", "", UserRights::StoredMenuMask(0xFFFF, "qirnu"), {}, true),
                 int(STORE_OK));
        QMap<QString, QString> ann, boss;
        XMLUserInfo::GetUserChannelRights(ann, "ann");
        XMLUserInfo::GetUserChannelRights(boss, "boss");
        QCOMPARE(ann, (QMap<QString, QString>{{"1:0", "1"}, {"1:1", "0"}}));
        QCOMPARE(boss, (QMap<QString, QString>{{"1:0", "3"}}));
        // The menu mask narrows as usual: 0xE1FF & 0x8000 gives 0x8000.
        QCOMPARE(maskOf("ann"), 0x8000);
    }

    // When the role file cannot be written, the users that the change reached first are put back.
    void roleChangeWhoseWriteFailsKeepsItsUsers()
    {
        UserDataDir data;
        RoleInfoRecord big = role("keep", 0xE1FF);
        // A 6000-character description pushes the role file past the 4096 bytes allowed in the
        // block below.
        big.desc = QString(6000, QLatin1Char('d')); // the role file outgrows the limit below
        QCOMPARE(XMLRoleInfo::AddRole(big), int(STORE_OK));
        QCOMPARE(XMLRoleInfo::AddRole(role("ops", 0xE1FF)), int(STORE_OK));
        QCOMPARE(XMLUserInfo::AddUser(user("ann", 2, 0xE1FF)), int(STORE_OK));
        const QByteArray users = data.read("userinfo.xml");
        const QByteArray roles = data.read("roleinfo.xml");
        {
            // Within this block the role file cannot be written, so both the update and the delete
            // report STORE_WRITE_FAILED.
            FileSizeLimit limit(4096);
            QCOMPARE(XMLRoleInfo::UpdateRole("2", "ops", "", UserRights::StoredMenuMask(0x8000, "ops"), {}),
                     int(STORE_WRITE_FAILED));
            QCOMPARE(XMLRoleInfo::DeleteRole("ops"), int(STORE_WRITE_FAILED));
        }
        // Both files match their earlier bytes, and ann still exists, even though the update would
        // have narrowed her mask and the delete would have removed her.
        QCOMPARE(data.read("userinfo.xml"), users);
        QCOMPARE(data.read("roleinfo.xml"), roles);
        QVERIFY(XMLUserInfo::UserExists("ann"));
    }

    void roleChangeStopsWhenUsersCannotFollow()
    {
        UserDataDir data;
        QCOMPARE(XMLRoleInfo::AddRole(role("ops", 0xE1FF)), int(STORE_OK));
        // The user file is left unclosed, so it cannot be loaded.
        QVERIFY(data.write("userinfo.xml", "<UserInfo><Users>"));
        const QByteArray roles = data.read("roleinfo.xml");
        QCOMPARE(XMLRoleInfo::UpdateRole("1", "ops", "d", UserRights::StoredMenuMask(1, "ops"), {}),
                 int(STORE_DAMAGED));
        QCOMPARE(XMLRoleInfo::DeleteRole("ops"), int(STORE_DAMAGED));
        // Users are handled before the role file is written, so a damaged user file stops both the
        // update and the delete and leaves the role file untouched.
        QCOMPARE(data.read("roleinfo.xml"), roles);
    }
};

QTEST_MAIN(TestUserStores)
#include "TestUserStores.moc"
