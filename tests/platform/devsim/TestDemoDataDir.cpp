// The demo's data folder: a fresh tree gets the set-up done, every alarm accepted, the cloud tab
// shown, the last pages restored and the catalogue's unlocked devices listed with their adapter; a
// second run adds nothing and keeps the administrator and the operator's choices.
#include <QtTest>

#include <QProcess>
#include <QSettings>
#include <tinyxml.h>

namespace {
const QString kTree = QStringLiteral(KORVEL_TREE);

QStringList DeviceNames(const QString &dataXml)
{
    TiXmlDocument doc;
    QStringList names;
    if (!doc.LoadFile(dataXml.toUtf8().constData()))
        return names;
    const TiXmlElement *devices = doc.FirstChildElement("DeviceInfo");
    for (const TiXmlElement *e = devices ? devices->FirstChildElement("Device") : nullptr; e;
         e = e->NextSiblingElement("Device"))
        names << QStringLiteral("%1:%2:%3").arg(e->Attribute("DevName"), e->Attribute("Port"), e->Attribute("DevFac"));
    return names;
}
} // namespace

class TestDemoDataDir : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tree;

    int Run(const QString &password = QStringLiteral("Demo#2026"), QString *said = nullptr)
    {
        QProcess process;
        process.setProgram(m_tree.filePath("bin/demo_datadir"));
        process.setArguments({m_tree.filePath("catalogue.xml"), password});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        process.setProcessEnvironment(env);
        process.start();
        if (!process.waitForFinished(60000))
            return -1;
        if (said)
            *said = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitCode();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tree.isValid());
        QDir root(m_tree.path());
        QVERIFY(root.mkpath("bin/SDK") && root.mkpath("Organization") && root.mkpath("Language"));
        QVERIFY(QFile::copy(kTree + "/bin/demo_datadir", m_tree.filePath("bin/demo_datadir")));
        QVERIFY(QFile::copy(kTree + "/bin/SDK/SDKInfo.xml", m_tree.filePath("bin/SDK/SDKInfo.xml")));
        QVERIFY(QFile::copy(kTree + "/Language/English.ini", m_tree.filePath("Language/English.ini")));
        QVERIFY(QFile::copy(QStringLiteral(KORVEL_SOURCE_DIR "/resources/Organization/Config.ini"),
                            m_tree.filePath("Organization/Config.ini")));
        QFile::setPermissions(m_tree.filePath("Organization/Config.ini"), QFile::ReadOwner | QFile::WriteOwner);
        // Its own catalogue, so the demo's may grow: two families, one locked device, one family
        // without an adapter.
        QFile catalogue(m_tree.filePath("catalogue.xml"));
        QVERIFY(catalogue.open(QIODevice::WriteOnly));
        catalogue.write(R"(<devsim service="37800">
  <device name="pm-1" family="Pelmark" address="127.0.0.1" port="37810" user="admin" password="admin"/>
  <device name="pm-locked" family="Pelmark" address="127.0.0.1" port="37811" user="admin" password="admin" locked="1"/>
  <device name="dv-1" family="Dorvane" address="127.0.0.1" port="37820" user="admin" password="admin"/>
  <device name="nobody-1" family="Unheard" address="127.0.0.1" port="37890" user="admin" password="admin"/>
</devsim>
)");
    }

    // A password the first-run screen would refuse is refused with its reason, and the tree is
    // left as it was: no set-up, no user, no device.
    void aPasswordTheProgramRefusesIsRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << ""
                               << "empty";
        QTest::newRow("shorter than 8") << "Ab#1"
                                        << "8";
        QTest::newRow("one kind of character") << "abcdefghij"
                                               << "two different";
        QTest::newRow("a space") << "Demo 2026#"
                                 << "character";
        QTest::newRow("a letter beyond ASCII") << "Démo#2026"
                                               << "character";
    }
    void aPasswordTheProgramRefusesIsRefused()
    {
        QFETCH(QString, password);
        QFETCH(QString, reason);
        QString said;
        QCOMPARE(Run(password, &said), 1);
        QVERIFY2(said.contains(QStringLiteral("refused")) && said.contains(reason, Qt::CaseInsensitive),
                 qPrintable(said));
        QSettings config(m_tree.filePath("Organization/Config.ini"), QSettings::IniFormat);
        QVERIFY(config.value("Login/First").toString() != QLatin1String("false"));
        QVERIFY(!QFile::exists(m_tree.filePath("Organization/userinfo.xml")));
        QVERIFY(!QFile::exists(m_tree.filePath("Organization/data.xml")));
    }

    void freshTreeIsSetUpWithTheDemoDevices()
    {
        QCOMPARE(Run(), 0);
        QSettings config(m_tree.filePath("Organization/Config.ini"), QSettings::IniFormat);
        QCOMPARE(config.value("Login/First").toString(), QString("false"));
        // A fresh installation has no alarm linkage: the demo lists alarms without one.
        QCOMPARE(config.value("Alarm/AcceptAll").toString(), QString("true"));
        QCOMPARE(config.value("Alarm/EventDialog").toString(), QString("true"));
        // The device list's Vennel tab, where the catalogue's cloud account is reached, and the
        // pages of the last run restored ("Resume last page").
        QCOMPARE(config.value("P2P/p2p").toInt(), 0x10);
        QCOMPARE(config.value("Basic/Init").toInt(), 2);
        QFile users(m_tree.filePath("Organization/userinfo.xml"));
        QVERIFY(users.open(QIODevice::ReadOnly));
        QVERIFY(users.readAll().contains("name=\"qirnu\""));
        // The locked device and the family without an adapter are left out; Pelmark is adapter 9,
        // Dorvane 4.
        QCOMPARE(DeviceNames(m_tree.filePath("Organization/data.xml")), (QStringList{"pm-1:37810:9", "dv-1:37820:4"}));
    }

    void secondRunAddsNothing()
    {
        const QByteArray users = [&] {
            QFile f(m_tree.filePath("Organization/userinfo.xml"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        {
            QSettings config(m_tree.filePath("Organization/Config.ini"), QSettings::IniFormat);
            config.setValue("Alarm/AcceptAll", "false");
            config.setValue("Basic/Init", 0);
            config.setValue("P2P/p2p", 0x22);
        }
        QCOMPARE(Run(), 0);
        QSettings config(m_tree.filePath("Organization/Config.ini"), QSettings::IniFormat);
        // The operator's choices are kept; the Vennel tab's bit is added to the other bits.
        QCOMPARE(config.value("Alarm/AcceptAll").toString(), QString("false"));
        QCOMPARE(config.value("Basic/Init").toInt(), 0);
        QCOMPARE(config.value("P2P/p2p").toInt(), 0x32);
        QCOMPARE(DeviceNames(m_tree.filePath("Organization/data.xml")).size(), 2);
        QFile f(m_tree.filePath("Organization/userinfo.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), users);
    }
};

QTEST_MAIN(TestDemoDataDir)
#include "TestDemoDataDir.moc"
