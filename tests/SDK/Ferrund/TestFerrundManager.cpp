// The Ferrund adapter against a netsdk that answers as the test says: what it makes of the
// vendor's failures and of answers larger than the caller's table.
#include "FakeNetSdk.h"
#include "SDK/AdapterTestKit.h"
#include "SDK/Ferrund/CFerrundManager.h"
#include "SDK/Ferrund/FerrundParserLibrary.h"
#include "platform/vendor/netsdk/NsStreamPacket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using fake::State;

class TestFerrundManager : public QObject
{
    Q_OBJECT
    static bool Called(const std::string &call)
    {
        return std::find(State().calls.begin(), State().calls.end(), call) != State().calls.end();
    }

    static std::string KeyFrame(int length)
    {
        NsPacketInfo info;
        info.width = 704;
        info.height = 576;
        const std::string frame(size_t(length), 'k');
        return NsPacket(info, reinterpret_cast<const uint8_t *>(frame.data()), uint32_t(length));
    }

private slots:
    void initTestCase() { FerrundParserLibrary::SetFolder(KORVEL_TREE "/bin/SDK/Ferrund"); }
    void init() { State() = fake::NetSdkState(); }

    // The program reads the names of the whole device (channel -1); the vendor answers that
    // channel with its login configuration, which holds no titles and must not pass for names.
    void channelNamesAreTitlesOnly_data()
    {
        QTest::addColumn<int>("returned");
        QTest::addColumn<bool>("read");
        QTest::newRow("titles") << int(NS_TITLE_COUNT * NS_TITLE_ENTRY) << true;
        QTest::newRow("login configuration") << int(NS_LOGIN_CFG_SIZE) << false;
        QTest::newRow("refused") << 0 << false;
    }
    void channelNamesAreTitlesOnly()
    {
        QFETCH(int, returned);
        QFETCH(bool, read);
        CFerrundManager manager;
        State().configReturned = returned;
        VG_CHANNELNAME_CFG names = {};
        QCOMPARE(manager.GetDevConfig(3, CFG_CHANNEL_NAME, -1, &names), read);
        QVERIFY(Called("getconfig 1 0"));
        QVERIFY(!Called("getconfig 1 -1"));
    }

    // A logout while a download runs ends it: the vendor's play stops, the file is closed whole
    // and nothing of the download reaches the caller any more.
    void logoutEndsItsDownloads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.h264");
        CFerrundManager manager;
        State().playResult = 9;
        VG_Record_File_Info file = {};
        strcpy(file.szFileName, "rec");
        file.dwFileSize = 100;
        kit::Sink sink;
        QCOMPARE(manager.DownLoadByRecordFile(3, &file, path.toUtf8().constData(), &kit::Sink::OnPos, &sink), 9);
        const std::string key = KeyFrame(100);
        State().playData(9, 0, reinterpret_cast<const uint8_t *>(key.data()), int(key.size()), State().playUser);
        QTRY_VERIFY_WITH_TIMEOUT(!sink.allPositions().empty(), 30000);
        manager.Logout(3);
        QVERIFY(Called("stopplay 9"));
        sink.stopped = true;
        QCOMPARE(QFile(path).size(), qint64(16 + 100));
        State().playData(9, 0, reinterpret_cast<const uint8_t *>(key.data()), int(key.size()), State().playUser);
        State().playPos(9, 0, -1, State().playUser);
        QCOMPARE(QFile(path).size(), qint64(16 + 100));
        QCOMPARE(sink.afterStop.load(), 0);
    }

    void refusedDataEntryStopsTheStream()
    {
        CFerrundManager manager;
        State().setDataResult = 0;
        kit::Sink sink;
        int error = -1;
        QCOMPARE(manager.StartRealPlay(3, 0, 1, 0, &kit::Sink::OnData, &sink, &error), 0);
        QCOMPARE(error, -10009);
        QVERIFY(State().calls.end() != std::find(State().calls.begin(), State().calls.end(), "stop 7"));
        // Nothing of the stream is kept: its data goes nowhere.
        const uint8_t bytes[40] = {};
        State().data(7, NS_DATA_STREAM, bytes, sizeof bytes, State().dataUser);
        QCOMPARE(sink.blockCount.load(), 0);
    }

    void noHandleFromTheVendorIsNoStream_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
    }
    void noHandleFromTheVendorIsNoStream()
    {
        QFETCH(int, vendor);
        CFerrundManager manager;
        State().realPlayResult = vendor;
        int error = -1;
        QCOMPARE(manager.StartRealPlay(3, 0, 1, 0, nullptr, nullptr, &error), 0);
        QCOMPARE(error, -11202);
    }

    void recordQueryNeverAnswersMoreThanItsPage_data()
    {
        QTest::addColumn<int>("claims");
        QTest::addColumn<int>("answered");
        QTest::newRow("within") << 7 << 7;
        QTest::newRow("beyond the page") << 500 << 50;
        QTest::newRow("negative") << -4 << 0;
    }
    void recordQueryNeverAnswersMoreThanItsPage()
    {
        QFETCH(int, claims);
        QFETCH(int, answered);
        CFerrundManager manager;
        State().findClaims = claims;
        RecordQueryInfo query = {};
        query.nPageSize = 50;
        kit::SearchAnswer answer;
        QCOMPARE(manager.QueryRecordFile(&query, &kit::SearchAnswer::OnAnswer, &answer), 0);
        QTRY_COMPARE_WITH_TIMEOUT(answer.calls.load(), 1, 60000);
        QCOMPARE(answer.lastCount.load(), answered);
    }

    void lanSearchKeepsToTheCallersTable()
    {
        CFerrundManager manager;
        manager.InitSDK(5);
        State().searchAnswers = 150;
        // The caller's table and, behind it, memory that must stay untouched.
        std::vector<VG_SEARCH_DEVICE_INFO> out(SEARCH_DEVICE_MAX + 1);
        memset(out.data(), 0, out.size() * sizeof(VG_SEARCH_DEVICE_INFO));
        int count = 0;
        QVERIFY(manager.SearchDevice(out.data(), &count, 0));
        QCOMPARE(count, int(SEARCH_DEVICE_MAX));
        QCOMPARE(out[SEARCH_DEVICE_MAX].dwPort, 0u);
        QCOMPARE(out[99].devcFac, 5u);
        QCOMPARE(out[99].devcType, 2u);
    }
};

QTEST_GUILESS_MAIN(TestFerrundManager)
#include "TestFerrundManager.moc"
