/*
 * Runs the built program as a separate process on an installation written by hand, then inspects
 * what the run left behind. HandTree holds a temporary tree with a bin folder. The test copies the
 * program into it and writes Config.ini with automatic login, plus the role, user and device
 * stores. It then starts the program offscreen and waits for it to exit. Afterwards it reads the
 * operation log from the SQLite file and compares the Org and Device IDs in data.xml with those
 * taken before the run.
 */
#include <QtTest>

#include "model/UserRights.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <tinyxml.h>

namespace {
// The built program; it is copied into the hand tree's bin folder and run from there.
const QString kProgram = QStringLiteral(KORVEL_TREE "/bin/Korvel VMS");
// The main window closed by its close button ends the run with 773; a status keeps 8 bits.
const int kUserExit = 773 & 0xff;
// Enciphered with the administrator name, both as the remembered PW in Config.ini and as the user
// record's pwd.
const QString kPassword = QStringLiteral("Hand#Made1");

// A tree written by hand from the file formats alone, as an installer or an operator might.
class HandTree
{
public:
    // bin exists from the start; write() creates the other folders as it needs them.
    HandTree() { QDir(dir.path()).mkpath("bin"); }
    QString path(const QString &relative) const { return dir.path() + "/" + relative; }
    bool write(const QString &relative, const QByteArray &bytes) const
    {
        // Parent folders are created first, so a path such as Organization/Config.ini needs no
        // separate mkpath.
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        // True only when the file opens and every byte is written.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    QTemporaryDir dir;
};

// The enciphered text as bytes, ready to paste into the hand-written files.
QByteArray cipher(const QString &text, const QString &suffix)
{
    return UserRights::Encipher(text, suffix).toLatin1();
}

// "ID" values of an element kind anywhere in a file, in document order.
QStringList idsIn(const QString &path, const char *element)
{
    TiXmlDocument doc;
    QFile f(path);
    // A file that cannot be opened gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    doc.Parse(f.readAll().constData(), nullptr, TIXML_ENCODING_UTF8);
    QStringList ids;
    // The lambda recurses through std::function, so IDs are collected at every depth, parent
    // before children: the data.xml below gives 0, 3, 4, 5.
    std::function<void(const TiXmlNode *)> walk = [&](const TiXmlNode *node) {
        for (const TiXmlElement *e = node->FirstChildElement(); e; e = e->NextSiblingElement()) {
            // Only elements carrying an attribute spelt ID count; the lowercase id of Role and
            // User elements does not match.
            if (e->ValueStr() == element && e->Attribute("ID"))
                ids << QString::fromUtf8(e->Attribute("ID"));
            walk(e);
        }
    };
    walk(&doc);
    return ids;
}
} // namespace

class TestInstalledLogin : public QObject
{
    Q_OBJECT
private slots:
    // Users, roles, automatic login and nested groups written by hand: the program logs in by
    // itself, reaches the main window, logs the login and leaves every device and group as it was.
    void handWrittenInstallationLogsInByItself()
    {
        HandTree tree;
        QVERIFY(QFile::copy(kProgram, tree.path("bin/Korvel VMS")));
        // The copy is given owner read, write and execute permission so that it can be started.
        QVERIFY(
            QFile::setPermissions(tree.path("bin/Korvel VMS"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString admin = QStringLiteral("qirnu");
        const QByteArray a = admin.toLatin1();
        // First=false skips the set-up; AutoLogin with a remembered, correctly enciphered password
        // lets the program log in without a dialog.
        QVERIFY(tree.write("Organization/Config.ini",
                           "[Login]\nFirst=false\nUser=" + a + "\nPW=" + cipher(kPassword, admin)
                               + "\nRemeberPW=true\nAutoLogin=true\n[System]\nLanguage=English\n"));
        // Role 2, named watch, has mask 32768 enciphered with its own name and a right on channel
        // 7:0; user 2 below belongs to it.
        QVERIFY(
            tree.write("Organization/roleinfo.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<RoleInfo>\n  <MaxID value=\"2\" />\n  <Roles>\n"
                       "    <Role id=\"1\" name=\""
                           + a + "\" right=\"" + cipher("65535", admin)
                           + "\" desc=\"admin role\" />\n"
                             "    <Role id=\"2\" name=\"watch\" right=\""
                           + cipher("32768", "watch")
                           + "\" desc=\"\">\n"
                             "      <chnl id=\"7:0\" right=\"1\" />\n    </Role>\n  </Roles>\n</RoleInfo>\n"));
        QVERIFY(tree.write(
            "Organization/userinfo.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<UserInfo>\n  <MaxID value=\"2\" />\n  <Users>\n"
            "    <User id=\"1\" name=\""
                + a + "\" pwd=\"" + cipher(kPassword, admin) + "\" roleID=\"1\" right=\"" + cipher("65535", admin)
                + "\" desc=\"admin user\" />\n"
                  "    <User id=\"2\" name=\"guard\" pwd=\""
                + cipher("Guard#123", "guard") + "\" roleID=\"2\" right=\"" + cipher("32768", "guard")
                + "\" desc=\"\">\n      <chnl id=\"7:0\" right=\"1\" />\n    </User>\n"
                  "  </Users>\n</UserInfo>\n"));
        // %1 becomes the device name and %2 the last part of its address.
        const QByteArray device =
            "DevName=\"%1\" Adress=\"127.0.0.%2\" Port=\"8000\" UserName=\"admin\" PassWord=\"x\" "
            "TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"5\" DevType=\"2\" bIp=\"0\" MAC=\"\"";
        // dev(7, 3), for example, gives device ID 7 in org 3, named 7, at 127.0.0.17.
        auto dev = [&](int id, int org) {
            return "    <Device ID=\"" + QByteArray::number(id) + "\" OrgID=\"" + QByteArray::number(org) + "\" "
                + QString::fromLatin1(device).arg(id).arg(id + 10).toLatin1() + " />\n";
        };
        // The orgs nest Root, Site, Floor and Room. Devices sit at three depths, device 9 in the
        // root, and video channel 7 lies in org 4.
        QVERIFY(tree.write("Organization/data.xml",
                           "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalID ID=\"20\" />\n<OrgInfo>\n"
                           "  <Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\">\n"
                           "    <Org ID=\"3\" OrgName=\"Site\" OrgID=\"0\" OrgType=\"0\">\n"
                           "      <Org ID=\"4\" OrgName=\"Floor\" OrgID=\"3\" OrgType=\"0\">\n"
                           "        <Org ID=\"5\" OrgName=\"Room\" OrgID=\"4\" OrgType=\"0\" />\n"
                           "      </Org>\n    </Org>\n  </Org>\n</OrgInfo>\n<DeviceInfo>\n"
                               + dev(7, 3) + dev(8, 5) + dev(9, 0)
                               + "</DeviceInfo>\n<VideoChannelInfo>\n"
                                 "  <VideoChannel ID=\"7\" ChannelNo=\"0\" OrgID=\"4\" />\n</VideoChannelInfo>\n"));
        const QStringList orgs = idsIn(tree.path("Organization/data.xml"), "Org");
        const QStringList devices = idsIn(tree.path("Organization/data.xml"), "Device");
        // The org order is pinned here; the device IDs are only kept for comparison after the run.
        QCOMPARE(orgs, QStringList({"0", "3", "4", "5"}));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen, so the program runs without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KORVEL_EXIT_AFTER_START", "1"); // a dialog would be closed: none may show
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The working directory is the system temp folder, not the tree, so the run cannot rely on
        // a working directory inside the tree.
        p.setWorkingDirectory(QDir::tempPath());
        p.start(tree.path("bin/Korvel VMS"), QStringList());
        // The program gets up to two minutes to start, log in and exit.
        QVERIFY(p.waitForFinished(120000));
        const QByteArray output = p.readAll();
        // 773 & 0xff is 5, the status the run must end with. A crash or any other code fails the
        // test, with the program's output as the message.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == kUserExit, output.constData());

        {
            // The connection gets its own name and lives only in this block, so removeDatabase
            // afterwards finds no query still using it.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "installed");
            db.setDatabaseName(tree.path("Organization/ProcessInfo.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The log table's name is operater followed by the user name, quoted because it is
            // built from text.
            QVERIFY2(q.exec("SELECT description FROM \"operater" + admin + "\""), qPrintable(q.lastError().text()));
            QStringList entries;
            while (q.next())
                entries << q.value(0).toString();
            QVERIFY2(entries.contains("[" + admin + "]Login System"), qPrintable(entries.join(", ")));
        }
        QSqlDatabase::removeDatabase("installed");

        // Equal ID lists after the run show that no org or device was renumbered, dropped or moved
        // in order.
        QCOMPARE(idsIn(tree.path("Organization/data.xml"), "Org"), orgs);
        QCOMPARE(idsIn(tree.path("Organization/data.xml"), "Device"), devices);
        // No damaged copy was set aside, and the user store was not left empty.
        QVERIFY(!QFile::exists(tree.path("Organization/userinfo.xml.damaged")));
        QCOMPARE(QFileInfo(tree.path("Organization/userinfo.xml")).size() > 0, true);
    }
};

QTEST_MAIN(TestInstalledLogin)
#include "TestInstalledLogin.moc"
