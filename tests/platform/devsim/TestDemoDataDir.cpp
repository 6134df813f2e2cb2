// The demo's data folder: a fresh tree gets the set-up done and the catalogue's unlocked devices
// listed with their adapter; a second run adds nothing and keeps the administrator.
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

    static QStringList DemoDevices()
    {
        return {"pelmark-ipc-1:37810:9", "pelmark-ipc-2:37811:9", "pelmark-ipc-3:37812:9",
                "dorvane-ipc-1:37820:4", "ferrund-nvr-1:37830:5", "tamsel-ipc-1:37860:6"};
    }

    int Run()
    {
        QProcess process;
        process.setProgram(m_tree.filePath("bin/demo_datadir"));
        process.setArguments({kTree + "/demo/catalogue.xml", "Demo#2026"});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        process.setProcessEnvironment(env);
        process.start();
        if (!process.waitForFinished(60000))
            return -1;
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
    }

    void freshTreeIsSetUpWithTheDemoDevices()
    {
        QCOMPARE(Run(), 0);
        QSettings config(m_tree.filePath("Organization/Config.ini"), QSettings::IniFormat);
        QCOMPARE(config.value("Login/First").toString(), QString("false"));
        QVERIFY(QFile::exists(m_tree.filePath("Organization/userinfo.xml")));
        // The locked device is left out; each family gets its adapter id from the tree's list.
        QCOMPARE(DeviceNames(m_tree.filePath("Organization/data.xml")), DemoDevices());
    }

    void secondRunAddsNothing()
    {
        const QByteArray users = [&] {
            QFile f(m_tree.filePath("Organization/userinfo.xml"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QCOMPARE(Run(), 0);
        QCOMPARE(DeviceNames(m_tree.filePath("Organization/data.xml")).size(), DemoDevices().size());
        QFile f(m_tree.filePath("Organization/userinfo.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), users);
    }
};

QTEST_MAIN(TestDemoDataDir)
#include "TestDemoDataDir.moc"
