/*
 * Exercises how CSdkManager reads SDK/SDKInfo.xml and loads network and play libraries. Each test
 * uses a temporary program folder holding copies of a probe plug-in. The probe logs the calls made
 * into it, and ProbeLog reads that log back through the still-loaded library, so a test can see
 * what was initialised, logged in or shut down. Reader() shows what the list accepted, while
 * GetNetSdk and FirstNetSdk/NextNetSdk show what was actually loaded; the two differ when a listed
 * library is absent.
 */
#include <QtTest>
#include <cstring>
#include <dlfcn.h>

#include "SDK/common/QuvoSdkMetaTypes.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CPlaySdkWrapper.h"
#include "sdkhost/CSdkManager.h"

namespace {
// A program folder with SDK/SDKInfo.xml and copies of the probe plug-in.
class Fixture
{
public:
    // SDK is created inside a temporary folder that is removed with the fixture, so every test
    // starts from an empty program folder.
    Fixture() { QDir(m_dir.path()).mkpath("SDK"); }
    QString ProgramDir() const { return m_dir.path(); }
    QString Sdk(const QString &rel) const { return m_dir.path() + "/SDK/" + rel; }

    void AddPlugin(const QString &rel)
    {
        QDir().mkpath(QFileInfo(Sdk(rel)).path());
        // Every copy is the same probe binary, so one probe can stand in for several adapters
        // under different names.
        QVERIFY(QFile::copy(QStringLiteral(QUVO_PROBE_PATH), Sdk(rel)));
    }
    // An empty file is enough where only its existence is checked, as for Filepath entries.
    void AddFile(const QString &rel)
    {
        QDir().mkpath(QFileInfo(Sdk(rel)).path());
        QFile f(Sdk(rel));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    void WriteList(const QByteArray &xml)
    {
        QFile f(Sdk("SDKInfo.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }

private:
    QTemporaryDir m_dir;
};

// The probe's call log; the library stays loaded, so it is found again by path.
QByteArray ProbeLog(const QString &file)
{
    // RTLD_NOLOAD returns a handle only if the manager already loaded this file. A library that
    // was never loaded therefore reads as not loaded instead of being loaded here. dlclose drops
    // the reference this call added.
    void *h = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return "<not loaded>";
    auto fn = reinterpret_cast<void (*)(char *, int)>(dlsym(h, "QuvoProbe_Log"));
    char buf[1024] = {};
    fn(buf, sizeof buf);
    dlclose(h);
    return buf;
}

// Collects the diagnostic lines (Qt's messages, which the program hands to its log) while it lives.
class DiagnosticCapture
{
public:
    DiagnosticCapture()
    {
        s_lines.clear();
        // The handler must be a plain function pointer, so the lambda captures nothing and writes
        // into the static list. Because s_lines is cleared here, only one capture can be live at a
        // time.
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; });
    }
    ~DiagnosticCapture() { qInstallMessageHandler(m_previous); }
    QStringList Take() const { return s_lines; }

private:
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList DiagnosticCapture::s_lines;

// Builds one NetSDKName entry. By default, extra supplies decode and Info; tests leave either out
// to see the entry refused.
QByteArray Net(int fac, const QByteArray &path, const QByteArray &extra = "decode=\"1\" Info=\"Probe\"",
               const QByteArray &children = "")
{
    return "<NetSDKName path=\"" + path + "\" fac=\"" + QByteArray::number(fac) + "\" Dirpath=\"Probe\" " + extra + ">"
        + children + "</NetSDKName>";
}

// netNumber sets the NetSDK Total's Number, which need not match the entries given. The PlaySDK
// section is always present, with Number 4.
QByteArray List(const QByteArray &netEntries, int netNumber, const QByteArray &playEntries = "")
{
    return "<?xml version=\"1.0\"?>\n<NetSDK><Total Number=\"" + QByteArray::number(netNumber) + "\">" + netEntries
        + "</Total></NetSDK>\n<PlaySDK><Total Number=\"4\">" + playEntries + "</Total></PlaySDK>\n";
}

// std::map keeps its keys ascending, so the string lists the facs in fac order.
QString Keys(const std::map<int, NetSdkInfo> &map)
{
    QStringList keys;
    for (const auto &item : map)
        keys << QString::number(item.first);
    return keys.join(',');
}

QString LoadedFacs(CSdkManager &m)
{
    QStringList keys;
    // The First/Next walk yields loaded adapters in ascending fac order, as -2,9,10,250 in
    // facBeyondTheDecodeTableStillLoads shows.
    for (CNetSdkWrapper *w = m.FirstNetSdk(); w; w = m.NextNetSdk())
        keys << QString::number(w->Fac());
    return keys.join(',');
}

std::vector<std::pair<int, QByteArray>> g_reported;
void RecordSdkInfo(int fac, const char *info)
{
    g_reported.emplace_back(fac, info);
}
}

class TestSdkManager : public QObject
{
    Q_OBJECT
private slots:
    void shippedListLoadsTheAdapterAndPlayLibrary()
    {
        // The runnable tree's own list: every adapter, the cloud-account plug-in (fac 0) and the play
        // library of its fac load.
        const QString programDir = QStringLiteral(KORVEL_TREE "/bin");
        // Reads the real tree's list, so this test needs the built adapters under KORVEL_TREE/bin.
        // Each listed fac decodes with play library 0.
        CSdkManager m(programDir);
        m.LoadAll(programDir);
        for (int fac : {9, 4, 5, 6, 7, 8, 0}) {
            QVERIFY(m.GetNetSdk(fac) != nullptr);
            QCOMPARE(m.GetDecodeFac(fac), 0);
        }
        QVERIFY(m.GetPlaySdk(0) != nullptr);
        QCOMPARE(m.NetSdkCount(), 7);
    }

    void initTestCase()
    {
        P2PServerSettings p2p;
        p2p.serverIp = "127.0.0.1";
        p2p.serverPort = 7000;
        p2p.loginName = "user";
        p2p.loginPwd = "pwd";
        p2p.type = 2;
        CNetSdkWrapper::SetP2PServerSettings(p2p);
    }

    void pluginLackingMostExportsBindsAndAnswersZero()
    {
        Fixture fx;
        fx.AddPlugin("Probe/libQuvoProbe.so");
        // The list names QuvoProbe.dll while the folder holds only libQuvoProbe.so, so the manager
        // finds the library under its lib-prefixed .so name.
        fx.WriteList(List(Net(3, "Probe/QuvoProbe.dll"), 1,
                          "<PlaySDKName path=\"Probe/QuvoProbe.dll\" fac=\"1\" Dirpath=\"Probe\"/>"));
        CSdkManager m(fx.ProgramDir());
        m.LoadAll(fx.ProgramDir());
        CNetSdkWrapper *net = m.GetNetSdk(3);
        QVERIFY(net);
        QVERIFY(net->IsInitialised());
        // Loading calls the library's init with its fac, 3, and then hands over the P2P settings,
        // in that order.
        QCOMPARE(ProbeLog(fx.Sdk("Probe/libQuvoProbe.so")), QByteArray("init:3;p2p:127.0.0.1:7000:user:pwd:2;"));
        QCOMPARE(m.GetDecodeFac(3), 1);
        QCOMPARE(m.NetSdkCount(), 1);

        DiagnosticCapture capture;
        int err = -1;
        // The probe lacks this export, so the wrapper answers 0 and leaves the error value as it
        // was.
        QCOMPARE(net->StartRealPlay(1, 0, 1, 0, nullptr, nullptr, &err), 0);
        QCOMPARE(err, -1);
        QCOMPARE(net->StopTalk(1, 0), false);
        char buf[16];
        QCOMPARE(net->GetDevConfig(1, 1, 0, 0, buf, 1000, 0, 0), false);
        QCOMPARE(net->LoginZQUser("a", "b"), false);
        // The three diagnostic lines checked below come from StartRealPlay, QueryRecrodFile and
        // LoginDevice, the calls that return int. The bool and void calls add none.
        QCOMPARE(net->QueryRecrodFile(nullptr, nullptr, nullptr), 0);
        net->SetMessageCallback(0, nullptr, nullptr);
        net->SynDeviceTime(1);
        int loginErr = QUVO_LOGIN_ERROR_PRESET;
        LoginResultBlock info = {};
        // LoginDevice does reach the probe, whose log ends with the login, yet it answers 0 and
        // leaves the preset error untouched.
        QCOMPARE(net->LoginDevice("127.0.0.1", 9000, "u", "p", &info, &loginErr, 0), 0);
        QCOMPARE(loginErr, int(QUVO_LOGIN_ERROR_PRESET));
        // Every int result is a diagnostic line, including the missing function's 0; bool results
        // are not.
        QCOMPARE(capture.Take(), QStringList({"--------0", "--------0", "--------0"}));
        QVERIFY(ProbeLog(fx.Sdk("Probe/libQuvoProbe.so")).endsWith("login:127.0.0.1:9000;"));

        CPlaySdkWrapper *play = m.GetPlaySdk(1);
        QVERIFY(play);
        // 4007 is an answer only the probe gives, so this play call reached the library. The calls
        // after it get the wrapper's defaults.
        QCOMPARE(play->GetVolume(7), 4007);
        QCOMPARE(play->OpenStream(7, nullptr, 0, 1024000), false);
        QCOMPARE(play->GetPlayPos(7), 0.0f);
        QCOMPARE(play->StopSound(), false);
    }

    void networkRecordsTravelInQueuedSignals()
    {
        LOGININFO login = {};
        login.nFac = 4;
        std::strcpy(login.szAddress, "127.0.0.1");
        // The QVariant round trip works only because LOGININFO is a registered metatype, which is
        // also what lets it travel in queued signals.
        const QVariant v = QVariant::fromValue(login);
        QCOMPARE(v.value<LOGININFO>().nFac, 4);
        QCOMPARE(QByteArray(v.value<LOGININFO>().szAddress), QByteArray("127.0.0.1"));
    }

    void wrapperWithoutLibraryCallsNothing()
    {
        // With no library handle, the wrapper still reports itself initialised, and each call
        // returns its default without calling anything.
        CNetSdkWrapper net(4, nullptr);
        CPlaySdkWrapper play(4, nullptr);
        QVERIFY(net.IsInitialised());
        QCOMPARE(net.LoginUser("a", "b", nullptr), false);
        QCOMPARE(play.GetVolume(0), 0);
    }

    void listFileCases_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // listed is what the reader accepted and loaded is what LoadAll opened. Both are
        // comma-joined facs in ascending order.
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("loaded");
        const QByteArray lib = "Probe/QuvoProbe.dll";
        QTest::newRow("complete") << List(Net(3, lib), 1) << "3"
                                  << "3";
        // An entry lacking decode, Info, path or fac is dropped on its own, and the other entries
        // are still read.
        QTest::newRow("no decode") << List(Net(3, lib, "Info=\"Probe\"") + Net(4, lib), 2) << "4"
                                   << "4";
        QTest::newRow("no Info") << List(Net(3, lib, "decode=\"1\"") + Net(4, lib), 2) << "4"
                                 << "4";
        QTest::newRow("no path") << List("<NetSDKName fac=\"3\" Dirpath=\"P\" Info=\"I\" decode=\"1\"/>", 1) << ""
                                 << "";
        QTest::newRow("no fac") << List(
            "<NetSDKName path=\"Probe/QuvoProbe.dll\" Dirpath=\"P\" Info=\"I\" decode=\"1\"/>", 1)
                                << ""
                                << "";
        // Without a Number on Total, or without a PlaySDK section, the whole list is refused.
        QTest::newRow("no Number") << QByteArray("<NetSDK><Total>" + Net(3, lib) + "</Total></NetSDK><PlaySDK/>") << ""
                                   << "";
        QTest::newRow("no PlaySDK") << QByteArray("<NetSDK><Total Number=\"1\">" + Net(3, lib) + "</Total></NetSDK>")
                                    << ""
                                    << "";
        // Number caps how many entries are read, so fac 4 past that count is ignored.
        QTest::newRow("Number limits") << List(Net(3, lib) + Net(4, lib), 1) << "3"
                                       << "3";
        // A missing library leaves its entry listed but not loaded. A missing Filepath file
        // removes the entry from the list altogether.
        QTest::newRow("missing library, its files exist")
            << List(Net(3, "Probe/Absent.dll", "decode=\"1\" Info=\"P\"", "<Filepath path=\"Probe/extra.dat\"/>"), 1)
            << "3"
            << "";
        QTest::newRow("missing extra file")
            << List(Net(3, lib, "decode=\"1\" Info=\"P\"", "<Filepath path=\"Probe/absent.dat\"/>") + Net(4, lib), 2)
            << "4"
            << "4";
        QTest::newRow("extra file present")
            << List(Net(3, lib, "decode=\"1\" Info=\"P\"", "<Filepath path=\"Probe/extra.dat\"/>"), 1) << "3"
            << "3";
        // Other.dll is found as Other.so, with no lib prefix.
        QTest::newRow("X.so stands for X.dll") << List(Net(5, "Probe/Other.dll"), 1) << "5"
                                               << "5";
        // Numbers beyond int would wrap into another adapter (2^32 + 3 into 3) or count: refused.
        const QByteArray beyond = "<NetSDKName path=\"Probe/QuvoProbe.dll\" Dirpath=\"P\" Info=\"I\" ";
        QTest::newRow("fac above int") << List(beyond + "fac=\"4294967299\" decode=\"1\"/>" + Net(4, lib), 2) << "4"
                                       << "4";
        // -4294967293 is -(2^32) + 3, so it would wrap to fac 3 as well.
        QTest::newRow("fac below int") << List(beyond + "fac=\"-4294967293\" decode=\"1\"/>" + Net(4, lib), 2) << "4"
                                       << "4";
        QTest::newRow("fac far beyond long") << List(beyond + "fac=\"99999999999999999999\" decode=\"1\"/>", 1) << ""
                                             << "";
        QTest::newRow("decode above int") << List(beyond + "fac=\"3\" decode=\"4294967297\"/>" + Net(4, lib), 2) << "4"
                                          << "4";
        // An oversize Number refuses the whole list, not just the count.
        QTest::newRow("Number above int") << List(Net(3, lib), 1).replace("Number=\"1\"", "Number=\"4294967297\"") << ""
                                          << "";
        QTest::newRow("largest int fac") << List(beyond + "fac=\"2147483647\" decode=\"-1\"/>", 1) << "2147483647"
                                         << "2147483647";
        QTest::newRow("not xml") << QByteArray("<NetSDK><Total Number=\"1\"") << ""
                                 << "";
        QTest::newRow("empty file") << QByteArray() << ""
                                    << "";
    }

    void listFileCases()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, listed);
        QFETCH(QString, loaded);
        Fixture fx;
        fx.AddPlugin("Probe/libQuvoProbe.so");
        fx.AddPlugin("Probe/Other.so");
        fx.AddFile("Probe/extra.dat");
        fx.WriteList(xml);
        CSdkManager m(fx.ProgramDir());
        // The constructor reads the list, so what was accepted is checked before LoadAll opens
        // anything.
        QCOMPARE(Keys(m.Reader().NetSdks()), listed);
        m.LoadAll(fx.ProgramDir());
        QCOMPARE(LoadedFacs(m), loaded);
    }

    void playLibraryFacBeyondIntIsRefused()
    {
        Fixture fx;
        fx.AddPlugin("Probe/libQuvoProbe.so");
        fx.WriteList(List(Net(3, "Probe/QuvoProbe.dll"), 1,
                          "<PlaySDKName path=\"Probe/QuvoProbe.dll\" fac=\"4294967297\" Dirpath=\"Probe\"/>"));
        CSdkManager m(fx.ProgramDir());
        m.LoadAll(fx.ProgramDir());
        QVERIFY(m.GetNetSdk(3));
        // The network entry loads, while the oversize play entry is dropped from the reader.
        QVERIFY(m.Reader().PlaySdks().empty());
        QVERIFY(!m.GetPlaySdk(1)); // 2^32 + 1 is not play library 1
    }

    void missingListFileLoadsNothing()
    {
        Fixture fx;
        // With no SDKInfo.xml in the folder, nothing is listed or loaded and every lookup returns
        // null.
        CSdkManager m(fx.ProgramDir());
        m.LoadAll(fx.ProgramDir());
        QCOMPARE(m.NetSdkCount(), 0);
        QVERIFY(!m.GetNetSdk(0));
        QVERIFY(!m.GetPlaySdk(0));
        QVERIFY(!m.FirstPlaySdk());
    }

    void unreadableListFileLoadsNothing()
    {
        // A folder in place of the file cannot be read, whatever rights the test runs with.
        Fixture fx;
        fx.AddPlugin("Probe/libQuvoProbe.so");
        QVERIFY(QDir().mkpath(fx.Sdk("SDKInfo.xml")));
        CSdkManager m(fx.ProgramDir());
        m.LoadAll(fx.ProgramDir());
        QCOMPARE(m.NetSdkCount(), 0);
        QVERIFY(!m.FirstNetSdk());
    }

    void duplicateFacLaterEntryWins()
    {
        Fixture fx;
        fx.AddPlugin("Probe/libQuvoProbe.so");
        fx.AddPlugin("Probe/Other.so");
        // Both entries use fac 3. The second replaces the first in the reader's map, so only
        // Other.so is opened and one adapter is counted.
        fx.WriteList(List(Net(3, "Probe/QuvoProbe.dll", "decode=\"1\" Info=\"First\"")
                              + Net(3, "Probe/Other.dll", "decode=\"2\" Info=\"Second\""),
                          2));
        CSdkManager m(fx.ProgramDir());
        m.LoadAll(fx.ProgramDir());
        QCOMPARE(m.NetSdkCount(), 1);
        QCOMPARE(QByteArray(m.Reader().NetSdks().at(3).Info), QByteArray("Second"));
        QCOMPARE(m.GetDecodeFac(3), 2);
        QVERIFY(ProbeLog(fx.Sdk("Probe/Other.so")).startsWith("init:3;"));
        QCOMPARE(ProbeLog(fx.Sdk("Probe/libQuvoProbe.so")), QByteArray("<not loaded>"));
    }

    void facBeyondTheDecodeTableStillLoads()
    {
        Fixture fx;
        fx.AddPlugin("Probe/libQuvoProbe.so");
        fx.WriteList(List(Net(9, "Probe/QuvoProbe.dll", "decode=\"4\" Info=\"P\"")
                              + Net(10, "Probe/QuvoProbe.dll", "decode=\"7\" Info=\"P\"")
                              + Net(250, "Probe/QuvoProbe.dll", "decode=\"7\" Info=\"P\"")
                              + Net(-2, "Probe/QuvoProbe.dll", "decode=\"7\" Info=\"P\""),
                          4));
        // On the heap, so that a write past the table is caught by the address checker.
        auto *m = new CSdkManager(fx.ProgramDir());
        m->LoadAll(fx.ProgramDir());
        // Facs 10, 250 and -2 still load even though the decode table does not cover them.
        // GetDecodeFac answers -1 for them, and for fac 0, which is not listed.
        QCOMPARE(LoadedFacs(*m), QString("-2,9,10,250"));
        QCOMPARE(m->GetDecodeFac(9), 4);
        QCOMPARE(m->GetDecodeFac(10), -1);
        QCOMPARE(m->GetDecodeFac(250), -1);
        QCOMPARE(m->GetDecodeFac(-2), -1);
        QCOMPARE(m->GetDecodeFac(0), -1);
        delete m;
    }

    void listIsReadAgainForAnotherProgramDir()
    {
        Fixture first, second;
        first.AddPlugin("Probe/libQuvoProbe.so");
        second.AddPlugin("Probe/libQuvoProbe.so");
        first.WriteList(List(Net(3, "Probe/QuvoProbe.dll"), 1));
        second.WriteList(List(Net(5, "Probe/QuvoProbe.dll", "decode=\"-1\" Info=\"P\""), 1));
        CSdkManager m(first.ProgramDir());
        QCOMPARE(Keys(m.Reader().NetSdks()), QString("3"));
        // LoadAll with another folder re-reads that folder's list. Fac 3 from the first list is
        // forgotten, and its decode reads -1.
        m.LoadAll(second.ProgramDir());
        QCOMPARE(Keys(m.Reader().NetSdks()), QString("5"));
        QCOMPARE(LoadedFacs(m), QString("5"));
        QCOMPARE(m.GetDecodeFac(5), -1);
        QCOMPARE(m.GetDecodeFac(3), -1);
    }

    void onlyTheCloudAdapterIsShutDown()
    {
        Fixture fx;
        fx.AddPlugin("Cloud/libCloud.so");
        fx.AddPlugin("Probe/libQuvoProbe.so");
        // The probe copied as libCloud.so serves as fac 0 and records the uninit call the manager
        // makes when it is destroyed.
        fx.WriteList(List(Net(0, "Cloud/Cloud.dll") + Net(3, "Probe/QuvoProbe.dll"), 2));
        {
            CSdkManager m(fx.ProgramDir());
            m.LoadAll(fx.ProgramDir());
            QCOMPARE(m.NetSdkCount(), 2);
        }
        // Leaving the block destroyed the manager, and only the fac 0 library was shut down.
        QVERIFY(ProbeLog(fx.Sdk("Cloud/libCloud.so")).endsWith("uninit;"));
        QVERIFY(!ProbeLog(fx.Sdk("Probe/libQuvoProbe.so")).contains("uninit"));
    }

    void keptAdaptersAreReportedToTheAdapterTable()
    {
        Fixture fx;
        // None of these libraries exist, because reporting happens while the list is read, before
        // anything loads.
        fx.WriteList(List(Net(7, "A.dll", "decode=\"1\" Info=\"Seven\"") + Net(2, "B.dll", "decode=\"1\" Info=\"Two\"")
                              + Net(4, "C.dll", "decode=\"1\""),
                          3));
        g_reported.clear();
        // The sink is set before the constructor reads the list and cleared straight after, so no
        // later manager reports into g_reported.
        CSdkInfoReader::SetSdkInfoSink(RecordSdkInfo);
        CSdkManager m(fx.ProgramDir());
        CSdkInfoReader::SetSdkInfoSink(nullptr);
        // Fac 4 lacks Info and is not kept, so two entries are reported, in ascending fac order
        // even though 7 is listed first.
        QCOMPARE(int(g_reported.size()), 2);
        QCOMPARE(g_reported[0].first, 2);
        QCOMPARE(g_reported[0].second, QByteArray("Two"));
        QCOMPARE(g_reported[1].first, 7);
    }
};

QTEST_GUILESS_MAIN(TestSdkManager)
#include "TestSdkManager.moc"
