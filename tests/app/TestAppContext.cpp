/*
 * Builds a CAppContext over a fresh AppTree in each test. The tests check what its constructor
 * reads from Organization/Config.ini and from the skin's QPainterColor.ini, how device rights are
 * folded from channel rights, how a free live page is picked, how the logic router is made and
 * freed, and how cloud error codes become texts. The router factory and CInitLanguage are shared
 * across contexts, so the tests that set them reset them before ending, and later tests start with
 * no factory and no language.
 */
#include <QSettings>
#include <QtTest>

#include "AppTree.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "app/CloudErrorTexts.h"

namespace {
// A router that counts how many exist.
class CountedRouter : public ILogicRouter
{
public:
    // Counts live instances, so the test can see when the context deletes the router it got from
    // the factory.
    static int alive;
    CountedRouter() { ++alive; }
    ~CountedRouter() override { --alive; }
    void SetGuiCallback(GuiMsgCallback, void *) override {}
    void PostGuiMessage(const Inner_Msg_t *) override {}
    static ILogicRouter *Create() { return new CountedRouter; }
};
int CountedRouter::alive = 0;
}

class TestAppContext : public QObject
{
    Q_OBJECT
private slots:
    // With no Config.ini, every field keeps its default. Most are zero or empty, but PTZ speed
    // slot 3 starts at 8, the tour plan at -1 and the alarm sound on.
    void missingConfigLeavesDefaults()
    {
        AppTree tree;
        CAppContext ctx(tree.bin());
        QCOMPARE(ctx.m_strDataDir, QString());
        QCOMPARE(ctx.m_nStyle, 0);
        QVERIFY(!ctx.m_bAutoLogin);
        QVERIFY(!ctx.m_bStartRecordPlan);
        QCOMPARE(ctx.m_nScale, 0);
        QCOMPARE(ctx.m_nTimeSyncDay, 0);
        QCOMPARE(ctx.m_strLanguage, QString());
        QCOMPARE(ctx.m_strAlarmSound[0], QString());
        QCOMPARE(ctx.m_nTabHeight, 0);
        QCOMPARE(ctx.m_nPtzSpeed[3], 8);
        QCOMPARE(ctx.m_nTourPlanId, -1);
        QVERIFY(ctx.m_bAlarmSound);
    }

    // AutoLogin is true only for lowercase "true"; "True" and "1" read as false. CheckDate=3x
    // gives 3, but Scale=3x gives 0, so one field takes a leading number while the other rejects
    // the whole text. MiniLimitSpace=1024MB likewise yields 1024. Sound12 comes from [Alarm] under
    // Alarm_VideoHuman, which is code 12's sound key.
    void readsValuesByTheirRules_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("true") << QByteArray("[Login]\nAutoLogin=true\n") << "AutoLogin" << QVariant(true);
        QTest::newRow("capital True") << QByteArray("[Login]\nAutoLogin=True\n") << "AutoLogin" << QVariant(false);
        QTest::newRow("1 is not true") << QByteArray("[Login]\nAutoLogin=1\n") << "AutoLogin" << QVariant(false);
        QTest::newRow("CheckDate 3x") << QByteArray("[System]\nCheckDate=3x\n") << "CheckDate" << QVariant(3);
        QTest::newRow("Scale 3x") << QByteArray("[Basic]\nScale=3x\n") << "Scale" << QVariant(0);
        QTest::newRow("Scale 2") << QByteArray("[Basic]\nScale=2\n") << "Scale" << QVariant(2);
        QTest::newRow("MiniLimitSpace") << QByteArray("[Storage]\nMiniLimitSpace=1024MB\n") << "MiniLimitSpace"
                                        << QVariant(1024);
        QTest::newRow("Language") << QByteArray("[System]\nLanguage=English\n") << "Language" << QVariant("English");
        QTest::newRow("UTF-8 text") << QByteArray("[Storage]\nPicturePath=/d/\xE5\x9B\xBE\n") << "PicturePath"
                                    << QVariant(QString::fromUtf8("/d/\xE5\x9B\xBE"));
        QTest::newRow("sound 12") << QByteArray("[Alarm]\nAlarm_VideoHuman=/s/human.wav\n") << "Sound12"
                                  << QVariant("/s/human.wav");
        QTest::newRow("p2p") << QByteArray("[P2P]\np2p=1\n") << "p2p" << QVariant(1);
        QTest::newRow("about") << QByteArray("[About]\nRealseData=2024\n") << "RealseData" << QVariant("2024");
    }
    // Fields are gathered into a map by name, so one body serves rows for different fields. A name
    // missing from the map gives an invalid QVariant and fails the compare.
    void readsValuesByTheirRules()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        AppTree tree;
        QVERIFY(tree.write("Organization/Config.ini", ini));
        CAppContext ctx(tree.bin());
        const QMap<QString, QVariant> seen = {
            {"AutoLogin", ctx.m_bAutoLogin},
            {"CheckDate", ctx.m_nTimeSyncDay},
            {"Scale", ctx.m_nScale},
            {"MiniLimitSpace", ctx.m_nMinFreeSpace},
            {"Language", ctx.m_strLanguage},
            {"PicturePath", ctx.m_strPicturePath},
            {"Sound12", ctx.m_strAlarmSound[12]},
            {"p2p", ctx.m_nP2p},
            {"RealseData", ctx.m_strAboutReleaseDate},
        };
        QCOMPARE(seen.value(field), expected);
    }

    // ReadConfig can run again on a live context, and it replaces fields with what the file now
    // holds. The inner scope ends the QSettings object first, so its write reaches the file before
    // it is read.
    void readConfigAgainOverwritesFields()
    {
        AppTree tree;
        QVERIFY(tree.write("Organization/Config.ini", "[Basic]\nStartRecordPlan=true\n"));
        CAppContext ctx(tree.bin());
        QVERIFY(ctx.m_bStartRecordPlan);
        {
            QSettings s(tree.path("Organization/Config.ini"), QSettings::IniFormat);
            s.setValue("Basic/StartRecordPlan", false);
        }
        ctx.ReadConfig();
        QVERIFY(!ctx.m_bStartRecordPlan);
    }

    // Style 1 picks ResourcesBlank and style 2 picks ResourcesWhite. Style 3 reads back as 0, and
    // the tree root itself serves as the resource folder.
    void skinChoosesFolders_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("folder");
        QTest::newRow("1") << 1 << "ResourcesBlank";
        QTest::newRow("2") << 2 << "ResourcesWhite";
        QTest::newRow("other") << 3 << "";
    }
    void skinChoosesFolders()
    {
        QFETCH(int, skin);
        QFETCH(QString, folder);
        AppTree tree;
        tree.mkdir("ResourcesBlank/Qss");
        tree.mkdir("ResourcesWhite/Qss");
        tree.mkdir("Qss");
        QVERIFY(tree.write("Organization/Config.ini", "[style]\nstyle=" + QByteArray::number(skin) + "\n"));
        CAppContext ctx(tree.bin());
        // The context's paths are absolute, and the data folder sits beside bin: root/bin leads to
        // root/Organization.
        const QString root = QDir(tree.dir.path()).absolutePath();
        QCOMPARE(ctx.m_nStyle, skin == 3 ? 0 : skin);
        QCOMPARE(ctx.m_strDataDir, root + "/Organization");
        QCOMPARE(ctx.m_strResourceDir, folder.isEmpty() ? root : root + "/" + folder);
        QCOMPARE(ctx.m_strQssDir, (folder.isEmpty() ? root : root + "/" + folder) + "/Qss");
        QCOMPARE(ctx.m_strUserInfoPath, root + "/Organization/userinfo.xml");
        QCOMPARE(ctx.m_strViewInfoPath, root + "/Organization/viewinfo.xml");
    }

    // PTBQFont1=200 fills all three tab text colours, PTBBG1 and PTBBG2 set the first two
    // backgrounds, and PTBBG3=x reads as 0. The file is taken from the skin folder that style 1
    // picks.
    void painterColors()
    {
        AppTree tree;
        QVERIFY(tree.write("Organization/Config.ini", "[style]\nstyle=1\n"));
        QVERIFY(tree.write("ResourcesBlank/Qss/QPainterColor.ini",
                           "PTBQFont1=200\nPTBBG1=10\nPTBBG2=20\nPTBBG3=x\nTabHight=32\ntop=4\n"));
        CAppContext ctx(tree.bin());
        QCOMPARE(ctx.m_nTabTextColor[0], 200);
        QCOMPARE(ctx.m_nTabTextColor[1], 200);
        QCOMPARE(ctx.m_nTabTextColor[2], 200);
        QCOMPARE(ctx.m_nTabBgColor[0], 10);
        QCOMPARE(ctx.m_nTabBgColor[1], 20);
        QCOMPARE(ctx.m_nTabBgColor[2], 0);
        QCOMPARE(ctx.m_nTabHeight, 32);
        QCOMPARE(ctx.m_nTabTop, 4);
    }

    // The text before the colon names the device, and its channels' rights are ANDed: 3 & 6 = 2
    // for device 7, and device 8 keeps its only value, 5. A key without a colon, such as "odd",
    // lands under the empty device key.
    void deviceRightsAreTheAndOfChannels()
    {
        AppTree tree;
        CAppContext ctx(tree.bin());
        ctx.m_strUserName = "operator";
        ctx.m_mapChannelRights.insert("7:0", "3");
        ctx.m_mapChannelRights.insert("7:1", "6");
        ctx.m_mapChannelRights.insert("8:0", "5");
        ctx.m_mapChannelRights.insert("odd", "9");
        ctx.BuildDeviceRights();
        QCOMPARE(ctx.m_mapDeviceRights.value("7"), QString("2"));
        QCOMPARE(ctx.m_mapDeviceRights.value("8"), QString("5"));
        QCOMPARE(ctx.m_mapDeviceRights.value(""), QString("9"));
        // A second channel for device 8 ANDs with the 5 already stored: 5 & 4 = 4.
        ctx.m_mapChannelRights.insert("8:1", "4");
        ctx.BuildDeviceRights(); // not cleared: ANDs into the existing entries
        QCOMPARE(ctx.m_mapDeviceRights.value("8"), QString("4"));
    }

    // For the user name qirnu, the map becomes one entry that maps the name to itself, whatever
    // the channel rights hold.
    void administratorGetsTheSingleEntry()
    {
        AppTree tree;
        CAppContext ctx(tree.bin());
        ctx.m_strUserName = QStringLiteral("qirnu");
        ctx.m_mapChannelRights.insert("7:0", "3");
        ctx.BuildDeviceRights();
        QCOMPARE(ctx.m_mapDeviceRights.size(), 1);
        QCOMPARE(ctx.m_mapDeviceRights.value("qirnu"), QStringLiteral("qirnu"));
    }

    // The first page whose used flag is false is returned: 0 when none is taken, 2 after pages 0
    // and 1, and -1 once pages 0 to 3 are all taken.
    void freePreviewPage()
    {
        AppTree tree;
        CAppContext ctx(tree.bin());
        QCOMPARE(ctx.GetFreePreviewPage(), 0);
        ctx.m_bLivePageUsed[0] = ctx.m_bLivePageUsed[1] = true;
        QCOMPARE(ctx.GetFreePreviewPage(), 2);
        ctx.m_bLivePageUsed[2] = ctx.m_bLivePageUsed[3] = true;
        QCOMPARE(ctx.GetFreePreviewPage(), -1);
    }

    // The factory is static and shared by every context. GetLogicMdl makes the router on first use
    // and hands back the same pointer after that. Both ReleaseLogicMdl and the context's
    // destruction delete it.
    void routerComesFromTheFactoryOnceAndGoesWithTheContext()
    {
        AppTree tree;
        {
            CAppContext ctx(tree.bin());
            QCOMPARE(ctx.GetLogicMdl(), static_cast<ILogicRouter *>(nullptr)); // no factory yet
            CAppContext::SetLogicRouterFactory(&CountedRouter::Create);
            ILogicRouter *router = ctx.GetLogicMdl();
            QVERIFY(router);
            QCOMPARE(ctx.GetLogicMdl(), router);
            QCOMPARE(CountedRouter::alive, 1);
            ctx.ReleaseLogicMdl();
            QCOMPARE(CountedRouter::alive, 0);
            QVERIFY(ctx.GetLogicMdl() != nullptr); // made again on the next use
        }
        QCOMPARE(CountedRouter::alive, 0); // the context's end releases it
        CAppContext::SetLogicRouterFactory(nullptr);
    }

    // Every code from -10 to 100040 is tried, and those with an English text are counted. An entry
    // whose code could not be found by the lookup would leave the count below 128.
    void cloudTextTableIsSortedAndWhole()
    {
        QCOMPARE(CloudErrorTextCount(), 128);
        int found = 0;
        for (int code = -10; code <= 100040; ++code)
            found += CloudErrorEnglishText(code) != nullptr;
        QCOMPARE(found, 128);
    }

    // A code without an entry gives "Unknow error" followed by the code in brackets, for example
    // 4242 gives "Unknow error(4242)". Code 8003 has an entry of its own spelled "Unknown error",
    // and codes 1002 and 2200 share one text.
    void cloudTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Success";
        QTest::newRow("8003 with n") << 8003 << "Unknown error";
        QTest::newRow("unknown") << 4242 << "Unknow error(4242)";
        QTest::newRow("negative") << -5 << "Unknow error(-5)";
        QTest::newRow("2099") << 2099 << "Unknow error(2099)";
        QTest::newRow("7000") << 7000 << "Unknow error(7000)";
        QTest::newRow("1002") << 1002 << "User not exist";
        QTest::newRow("2200") << 2200 << "User not exist";
        QTest::newRow("100032") << 100032 << "Safe guard plan not exist";
    }
    void cloudTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        AppTree tree;
        CAppContext ctx(tree.bin());
        QCOMPARE(ctx.GetCloudErrorText(code), text);
    }

    // The English texts are the keys into the language file's [String] section. The fallback
    // translates its base text before appending the code, so 77 gives "T2(77)".
    void cloudTextsAreTranslated()
    {
        AppTree tree;
        QVERIFY(
            tree.write("Language/Test.ini", "[Info]\nLanguage=Test\n[String]\nUser not exist=T1\nUnknow error=T2\n"));
        QVERIFY(tree.write("Organization/Config.ini", "[System]\nLanguage=Test\n"));
        CInitLanguage *lang = CInitLanguage::GetInstance();
        lang->refreshLists(tree.bin());
        QVERIFY(lang->init(tree.bin() + "/../Organization/Config.ini"));
        CAppContext ctx(tree.bin());
        QCOMPARE(ctx.GetCloudErrorText(1002), QString("T1"));
        QCOMPARE(ctx.GetCloudErrorText(2200), QString("T1"));
        QCOMPARE(ctx.GetCloudErrorText(77), QString("T2(77)"));
        // The language singleton is dropped so that later tests start with no language loaded.
        CInitLanguage::release();
    }
};

QTEST_GUILESS_MAIN(TestAppContext)
#include "TestAppContext.moc"
