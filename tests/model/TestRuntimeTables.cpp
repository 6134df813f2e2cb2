/*
 * Unit tests for the runtime tables kept by CDataCenter: login states, per-channel stream, replay
 * and recording states, talk audio formats, channel names, search results, SDK infos and decode
 * screen divisions. Each slot builds a fresh CDataCenter, fills a table through its setters and
 * checks what the getters and first/next walks return, including misses, which give -1 or a zero
 * default. The two helpers build a search result and count one adapter's results by walking
 * GetFirstSearchResult and GetNextSearchResult until a non-zero return.
 */
#include "model/CDataCenter.h"

#include <QtTest>
#include <cstring>

class TestRuntimeTables : public QObject
{
    Q_OBJECT

private:
    // Builds a search result with the given address, name and adapter number (stored in devcFac)
    // on port 8000; strcpy needs address and name to fit szDevIP and szDevName.
    static VG_SEARCH_DEVICE_INFO found(const char *address, int adapter, const char *name = "n")
    {
        VG_SEARCH_DEVICE_INFO r;
        // Zeroing first leaves every field the test does not set, netCommon included, at zero, so
        // results differ only where a slot makes them differ.
        std::memset(&r, 0, sizeof(r));
        std::strcpy(r.szDevIP, address);
        std::strcpy(r.szDevName, name);
        r.devcFac = static_cast<uint32_t>(adapter);
        r.dwPort = 8000;
        return r;
    }

    // Counts one adapter's results by walking them; the walk stops at the first non-zero return,
    // so an adapter with no results counts 0.
    static int count(CDataCenter &dc, int adapter)
    {
        VG_SEARCH_DEVICE_INFO r;
        int n = 0;
        for (int res = dc.GetFirstSearchResult(&r, adapter); res == 0; res = dc.GetNextSearchResult(&r, adapter))
            ++n;
        return n;
    }

private slots:
    // An unknown device reads login state 0, and erasing returns it to 0 rather than keeping the
    // last value.
    void loginState()
    {
        CDataCenter dc;
        QCOMPARE(dc.GetDeviceLoginState(7), 0);
        dc.SetDeviceLoginState(7, 2);
        QCOMPARE(dc.GetDeviceLoginState(7), 2);
        dc.EraseDeviceLoginState(7);
        QCOMPARE(dc.GetDeviceLoginState(7), 0);
    }

    // Keys are "device:channel"; closing device 1's streams must touch only keys whose device part
    // is exactly 1, so "12:0", whose key also starts with "1", stays open with stream type 2.
    void deviceStreamStatesTouchOnlyThatDevice()
    {
        CDataCenter dc;
        ChannelStreamState open{1, 2, 1, 1, 1, 1};
        for (const char *key : {"1:0", "1:7", "12:0", "10:3"})
            dc.SetChannelStreamState(key, open);
        dc.SetDeviceStreamStates(1, 0, 0, 0, 1, 0, 1);
        ChannelStreamState s;
        QVERIFY(dc.GetChannelStreamState("1:0", &s));
        QCOMPARE(s.isOpen, 0);
        QVERIFY(dc.GetChannelStreamState("1:7", &s));
        QCOMPARE(s.isOpen, 0);
        QVERIFY(dc.GetChannelStreamState("12:0", &s));
        QCOMPARE(s.isOpen, 1);
        QCOMPARE(s.streamType, 2);
        // Setting device states adds no rows: "1:3" was never stored and is still not found.
        QVERIFY(!dc.GetChannelStreamState("1:3", &s));
    }

    // Each row gives the table's nCount, the audio type asked for, the expected return and the
    // nAudioType written out, which stays -1 when the call leaves out untouched.
    void talkFormat_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("foundType");
        QTest::newRow("match") << 3 << 2 << 0 << 2;
        // A type that is not in the table falls back to entry 0 and still returns 0.
        QTest::newRow("no match gives entry 0") << 3 << 4 << 0 << 0;
        QTest::newRow("empty table") << 0 << 0 << -1 << -1;
        QTest::newRow("negative count") << -5 << 0 << -1 << -1;
        // A count above the table's size is limited to it, so the lookup stays inside the table;
        // type 99 is not found and entry 0 is returned.
        QTest::newRow("count beyond the table is clamped") << 100000 << 99 << 0 << 0;
        QTest::newRow("last entry of a full table") << 1000 << 67 << 0 << 67;
    }

    void talkFormat()
    {
        QFETCH(int, count);
        QFETCH(int, wanted);
        QFETCH(int, result);
        QFETCH(int, foundType);
        CDataCenter dc;
        TalkAudioTable table;
        std::memset(&table, 0, sizeof(table));
        table.nCount = count;
        for (int i = 0; i < TALK_PARAM_TABLE_SIZE; ++i)
            table.entries[i].nAudioType = i == 0 ? 0 : i;
        dc.SetTalkAudioTable(3, &table);
        // Starting at -1 shows whether the call wrote out at all: on the rows expecting -1 it must
        // stay untouched.
        VG_TALK_PARAM out{-1, -1, -1, -1};
        QCOMPARE(dc.FindTalkAudioFormat(3, wanted, &out), result);
        QCOMPARE(out.nAudioType, foundType);
        // Device 4 has no table, so the lookup fails whatever type is wanted.
        QCOMPARE(dc.FindTalkAudioFormat(4, wanted, &out), -1);
    }

    void channelNames()
    {
        CDataCenter dc;
        // With no stored name the default is "Channel" plus the 1-based number: index 4 gives
        // Channel5.
        QCOMPARE(dc.GetChannelName(1, 4), QString("Channel5"));
        VG_CHANNELNAME_CFG names;
        std::memset(&names, 0, sizeof(names));
        std::strcpy(names.entries[0].szName, "Gate");
        std::memset(names.entries[1].szName, 'x', sizeof(names.entries[1].szName)); // no terminating zero
        dc.SetChannelNames(1, &names);
        QCOMPARE(dc.GetChannelName(1, 0), QString("Gate"));
        // An unterminated name is cut to CHANNEL_NAME_LEN - 1 characters instead of being read
        // past its buffer.
        QCOMPARE(dc.GetChannelName(1, 1).size(), CHANNEL_NAME_LEN - 1);
        // An empty stored entry falls back to the default name.
        QCOMPARE(dc.GetChannelName(1, 2), QString("Channel3"));
        // Indexes outside the table still get a default name: 64 gives Channel65 and, below, -1
        // gives Channel0.
        QCOMPARE(dc.GetChannelName(1, 64), QString("Channel65"));
        QCOMPARE(dc.GetChannelName(1, -1), QString("Channel0"));
        QCOMPARE(dc.GetChannelDisplayName(1, 0), QString()); // unknown device
    }

    // Switching replay off keeps the last window value 2005; a key never set reads 0.
    void instantReplayKeepsWindowOnZero()
    {
        CDataCenter dc;
        dc.SetInstantReplayState("2:1", 1, 2005);
        dc.SetInstantReplayState("2:1", 0, 0);
        QCOMPARE(dc.IsInstantReplayOn("2:1"), uint8_t(0));
        QCOMPARE(dc.GetInstantReplayValue("2:1"), 2005);
        QCOMPARE(dc.GetInstantReplayValue("9:9"), 0);
    }

    // Walks the stored recording flags: an empty table gives -1, rows with flag 0 are still
    // listed, here in the order 1:0 then 1:1, and the walk ends with -1 after the last key.
    void recordingWalk()
    {
        CDataCenter dc;
        // Flag starts at 9 so the later check shows the walk wrote 0 for "1:1".
        uint8_t flag = 9;
        std::string key;
        QCOMPARE(dc.GetFirstRecordingChannel(&flag, &key), -1);
        dc.SetChannelRecording("1:0", 1);
        dc.SetChannelRecording("1:1", 0);
        QCOMPARE(dc.GetFirstRecordingChannel(&flag, &key), 0);
        QCOMPARE(key, std::string("1:0"));
        QCOMPARE(dc.GetNextRecordingChannel(&flag, &key), 0);
        QCOMPARE(key, std::string("1:1"));
        QCOMPARE(flag, uint8_t(0));
        QCOMPARE(dc.GetNextRecordingChannel(&flag, &key), -1);
    }

    // Each row reports one address from the listed adapters in turn; the expected counts show
    // under which adapters the address ends up.
    void searchResultDeduplication_data()
    {
        QTest::addColumn<QList<int>>("reports"); // adapters reporting one address, in order
        QTest::addColumn<QList<int>>("counts");  // resulting list sizes of adapters 0, 1, 2, 3, 5, 11
        // A repeat from the same adapter replaces its entry, leaving one.
        QTest::newRow("adapter 5 twice") << QList<int>{5, 5} << QList<int>{0, 0, 0, 0, 1, 0};
        // A later report from adapter 1 neither moves nor copies an address adapter 2 already
        // holds.
        QTest::newRow("adapter 2 then 1") << QList<int>{2, 1} << QList<int>{0, 0, 1, 0, 0, 0};
        // Adapter 11 then 3 leaves one entry under 11, but 3 then 11 lists the address under both,
        // so the order of reports decides.
        QTest::newRow("adapter 11 then 3") << QList<int>{11, 3} << QList<int>{0, 0, 0, 0, 0, 1};
        QTest::newRow("adapter 3 then 11") << QList<int>{3, 11} << QList<int>{0, 0, 0, 1, 0, 1};
        // Adapter 0 also keeps one entry, but, as the checks below show, the first report rather
        // than the latest.
        QTest::newRow("adapter 0 twice") << QList<int>{0, 0} << QList<int>{1, 0, 0, 0, 0, 0};
    }

    void searchResultDeduplication()
    {
        QFETCH(QList<int>, reports);
        QFETCH(QList<int>, counts);
        CDataCenter dc;
        int n = 0;
        for (int adapter : reports)
            dc.AddSearchResult(found("192.168.1.5", adapter, qPrintable(QString("r%1").arg(n++))));
        const QList<int> adapters{0, 1, 2, 3, 5, 11};
        for (int i = 0; i < adapters.size(); ++i)
            QCOMPARE(count(dc, adapters.at(i)), counts.at(i));
        VG_SEARCH_DEVICE_INFO r;
        if (reports == QList<int>{5, 5}) {
            QCOMPARE(dc.GetFirstSearchResult(&r, 5), 0);
            QCOMPARE(QByteArray(r.szDevName), QByteArray("r1")); // the latest report wins
        }
        if (reports == QList<int>{0, 0}) {
            QCOMPARE(dc.GetFirstSearchResult(&r, 0), 0);
            QCOMPARE(QByteArray(r.szDevName), QByteArray("r0")); // adapter 0 keeps the first
        }
    }

    // Devices behind one address are told apart by their ports.
    void searchResultsOfOneAddressKeptByPort()
    {
        CDataCenter dc;
        VG_SEARCH_DEVICE_INFO a = found("127.0.0.1", 4, "a"), b = found("127.0.0.1", 4, "b");
        a.dwPort = 37810;
        b.dwPort = 37811;
        dc.AddSearchResult(a);
        dc.AddSearchResult(b);
        // Adding b again replaces it, so the count stays 2.
        dc.AddSearchResult(b);
        QCOMPARE(count(dc, 4), 2);
        DEVICE_INFO d;
        d.Clear();
        std::strcpy(d.Adress, "127.0.0.1");
        d.Port = 37811;
        // Filling a device matches address and port together, so port 37811 picks b's name.
        QCOMPARE(dc.FillDeviceFromSearchResult(&d), 0);
        QCOMPARE(QByteArray(d.DevName), QByteArray("b"));
    }

    // Applying a net config rewrites the result found by its old address: -1 for an unknown
    // address, 0 when applied.
    void netConfigIsAppliedToSearchResult()
    {
        CDataCenter dc;
        dc.AddSearchResult(found("192.168.1.5", 2));
        VG_NET_CONFIGURE cfg;
        std::memset(&cfg, 0, sizeof(cfg));
        std::strcpy(cfg.szIp, "192.168.1.20");
        cfg.dwPort = 9000;
        QCOMPARE(dc.ApplyNetConfigToSearchResult("10.0.0.1", cfg), -1);
        QCOMPARE(dc.ApplyNetConfigToSearchResult("192.168.1.5", cfg), 0);
        VG_SEARCH_DEVICE_INFO r;
        std::memset(&r, 0, sizeof(r));
        std::strcpy(r.szDevIP, "192.168.1.20");
        QCOMPARE(dc.FindSearchResultByAddress(&r), 0);
        // dwIp holds the address bytes in memory order, 192, 168, 1, 20, as the byte view checks.
        const uint8_t *ip = reinterpret_cast<const uint8_t *>(&r.netCommon.dwIp);
        QCOMPARE((QList<int>{ip[0], ip[1], ip[2], ip[3]}), (QList<int>{192, 168, 1, 20}));
        QCOMPARE(r.dwPort, 9000u);
        QCOMPARE(r.netCommon.dwPort, 9000u);

        // A net-common block rewrites the address from dwIp's bytes in the same order: 10, 1, 2, 3
        // gives 10.1.2.3.
        VG_CONFIG_NET_COMMON block;
        std::memset(&block, 0, sizeof(block));
        const uint8_t next[4] = {10, 1, 2, 3};
        std::memcpy(&block.dwIp, next, 4);
        QCOMPARE(dc.ApplyNetCommonToSearchResult("192.168.1.20", &block), 0);
        std::strcpy(r.szDevIP, "10.1.2.3");
        QCOMPARE(dc.FindSearchResultByAddress(&r), 0);

        // After both rewrites the result still carries adapter 2 and name "n" from the first
        // report.
        DEVICE_INFO d;
        d.Clear();
        std::strcpy(d.Adress, "10.1.2.3");
        QCOMPARE(dc.FillDeviceFromSearchResult(&d), 0);
        QCOMPARE(d.DevFac, 2);
        QCOMPARE(QByteArray(d.DevName), QByteArray("n"));
    }

    // SDK infos come back in ascending id order, 2 before 7, though 7 was stored first; an empty
    // table gives -1.
    void sdkWalkInIdOrder()
    {
        CDataCenter dc;
        SdkInfo info;
        QCOMPARE(dc.GetFirstSdkInfo(&info), -1);
        info.fac = 7;
        dc.SetSdkInfo(7, info);
        info.fac = 2;
        dc.SetSdkInfo(2, info);
        QCOMPARE(dc.GetFirstSdkInfo(&info), 0);
        QCOMPARE(info.fac, 2);
        QCOMPARE(dc.GetNextSdkInfo(&info), 0);
        QCOMPARE(info.fac, 7);
        QCOMPARE(dc.GetNextSdkInfo(&info), -1);
    }

    void loginModes_data()
    {
        QTest::addColumn<int>("connectType");
        QTest::addColumn<int>("mode");
        // Pairs of connect type and expected login mode; 42, a type not otherwise listed, maps to
        // 0.
        const int table[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2},  {5, 3},
                                {6, 0}, {7, 5}, {8, 6}, {9, 7}, {16, 8}, {42, 0}};
        for (const auto &row : table)
            QTest::newRow(qPrintable(QString::number(row[0]))) << row[0] << row[1];
    }

    void loginModes()
    {
        QFETCH(int, connectType);
        QFETCH(int, mode);
        QCOMPARE(CDataCenter::ConnectTypeToLoginMode(connectType), mode);
    }

    // A screen division set before login reads 0; it shows once the device's login state is 2.
    void decodeScreenDivisionNeedsLogin()
    {
        CDataCenter dc;
        dc.SetDecodeScreenDiv(3, 4);
        QCOMPARE(dc.GetDecodeScreenDiv(3), 0);
        dc.SetDeviceLoginState(3, 2);
        QCOMPARE(dc.GetDecodeScreenDiv(3), 4);
    }
};

QTEST_GUILESS_MAIN(TestRuntimeTables)
#include "TestRuntimeTables.moc"
