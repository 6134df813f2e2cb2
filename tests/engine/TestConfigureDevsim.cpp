// The configuration module end to end: requests through the router, the Pelmark adapter and its
// vendor stand-in to the device simulator, whose PTZ head, presets, tours and configuration blocks
// the test reads back over the simulator's control port.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "LoginTestFixture.h"
#include "SDK/common/PtzBlocks.h"
#include "engine/CConfigureMdl.h"
#include "msg/ConfigureMsgFields.h"
#include "platform/devsim/DevsimTestProcess.h"
#include "platform/devsim/client/DevsimClient.h"
#include "sdkhost/CNetSdkWrapper.h"

namespace {
// Adapter family number used for the adapter's SDK info, for both devices added and for reading
// back search results.
const int kFac = 9;
}

// The slots share one simulator, one login fixture and the data center, so they run in the order
// declared and lean on earlier state: preset 5 saved in presetsSavedReadBackAndDeleted is reused
// by later tours, and request 274 moves the device's port.
class TestConfigureDevsim : public QObject
{
    Q_OBJECT

    DevsimTestProcess m_sim;
    // Program directory whose SDK folder links to the tree's adapter; it is deleted together with
    // the test object.
    QTemporaryDir m_programDir;
    // Created only after the adapter is loaded, and reset in cleanupTestCase so it is torn down
    // before the simulator.
    std::unique_ptr<LoginFixture> m_fx;
    // The logged-in device every Request addresses unless a test overrides it.
    int m_device = 0;
    // Added but never logged in at start-up; requestsOfALoggedOutDevice depends on that, and it is
    // the source for channel-source requests.
    int m_source = 0;
    // Pre-incremented by Ask, so the first request carries 1001 and every request gets its own
    // sequence.
    int m_seq = 1000;

    // The sequence number is left for Ask to set.
    Inner_Msg_t Request(int msgId, intptr_t channel = 0)
    {
        Inner_Msg_t msg;
        msg.msgId = msgId;
        msg.kind = MSG_KIND_REQUEST;
        DeviceMsg::channel(msg) = channel;
        DeviceMsg::device(msg) = m_device;
        return msg;
    }

    // Posts the request and waits for its reply; the reply's result, or 99 when none came.
    int Ask(Inner_Msg_t msg, Inner_Msg_t *reply = nullptr)
    {
        // Set here, not in Request, so a message asked twice (del, clear, server) gets a fresh
        // sequence and is not matched to its earlier reply.
        msg.seq = ++m_seq;
        m_fx->Router()->PostGuiMessage(&msg);
        int result = 99;
        // A timeout after 30 seconds gives 99, the same as no reply.
        if (!QTest::qWaitFor([&] { return m_fx->ReplyFor(msg.seq, &result); }, 30000))
            return 99;
        // The loop keeps overwriting, so the last reply in the inbox with this sequence wins.
        if (reply)
            for (const Inner_Msg_Envelope_t &e : m_fx->inbox.Messages())
                if (e.msg.kind == MSG_KIND_REPLY && e.msg.seq == msg.seq)
                    *reply = e.msg;
        return result;
    }

    // value travels in the speed field; for functions it carries the preset or tour number, and
    // stop set to 1 sends the stop of the same command, which the tests send after each start.
    int Ptz(int msgId, int command, intptr_t value, intptr_t stop = 0)
    {
        Inner_Msg_t msg = Request(msgId);
        PtzControl::command(msg) = command;
        PtzControl::speed(msg) = value;
        PtzControl::stop(msg) = stop;
        return Ask(msg);
    }

    int SavePreset(int preset, const QByteArray &name)
    {
        Inner_Msg_t msg = Request(MSG_PTZ_SAVE_PRESET);
        PtzPreset::preset(msg) = preset;
        // Fixed speed 4 and dwell 10 for every saved preset.
        PtzPreset::speed(msg) = 4;
        PtzPreset::dwellTime(msg) = 10;
        // At most sizeof text[0] minus 1 bytes are copied, so an overlong name is cut here before
        // the adapter sees it.
        std::memcpy(msg.text[0], name.constData(), std::min<size_t>(name.size(), sizeof msg.text[0] - 1));
        return Ask(msg);
    }

    // position is the point's 1-based slot in the tour; callers append by passing the cached size
    // plus 1. Speed is fixed at 5 and dwell defaults to 15 seconds.
    int AddTourPoint(int tour, int preset, int position, int dwell = 15)
    {
        Inner_Msg_t msg = Request(MSG_PTZ_SET_TOUR);
        PtzTour::tour(msg) = tour;
        PtzTour::preset(msg) = preset;
        PtzTour::dwell(msg) = dwell;
        PtzTour::speed(msg) = 5;
        PtzTour::position(msg) = position;
        return Ask(msg);
    }

    // Sends one command line to the simulator's service port and returns its text; the call's
    // result is ignored, so a failed command yields an empty string.
    QString Control(const QByteArray &command)
    {
        std::string text;
        devsim::DevsimClient::controlOnce(command.constData(), &text, m_sim.servicePort);
        return QString::fromStdString(text);
    }

    // One value of the simulator's "ptz" answer for channel 0.
    int Head(const char *key)
    {
        // A key missing from the answer gives an empty capture, which toInt turns into 0.
        const QRegularExpression re(QStringLiteral("\\b%1=(-?\\d+)").arg(QLatin1String(key)));
        return re.match(Control("ptz device=ptz channel=0")).captured(1).toInt();
    }

    // Reads the data center's cache for channel 0, not the device; the list is empty when nothing
    // is cached.
    QList<int> CachedPresets()
    {
        PtzPresetList list = PtzPresetList();
        QList<int> out;
        if (CDataCenter::GetInstance()->GetPtzPresetList(CDataCenter::PtzKey(m_device, 0), &list))
            for (uint32_t i = 0; i < list.count; ++i)
                out << list.points[i].presetNo;
        return out;
    }

    // Preset numbers of one tour in cached order, empty when the tour is not cached.
    QList<int> CachedTour(int tour)
    {
        QList<PtzPresetPoint> points;
        CDataCenter::GetInstance()->GetPtzTourPoints(CDataCenter::PtzKey(m_device, 0), tour, &points);
        QList<int> out;
        for (const PtzPresetPoint &p : points)
            out << p.presetNo;
        return out;
    }

    // -1 when the data center holds no state for channel 0 of the device.
    int Mode()
    {
        PtzState state;
        return CDataCenter::GetInstance()->GetPtzState(CDataCenter::PtzKey(m_device, 0), &state) == 0 ? state.mode : -1;
    }

private slots:
    void initTestCase()
    {
        // Two simulated devices with one channel each; only "ptz" gets two alarm outputs. Their
        // MAC addresses are what Search reports.
        QVERIFY(m_sim.start({"name=\"ptz\" family=\"Pelmark\" user=\"admin\" password=\"secret\" channels=\"1\" "
                             "alarmOut=\"2\" mac=\"02:00:00:00:01:01\"",
                             "name=\"src\" family=\"Pelmark\" user=\"admin\" password=\"secret\" channels=\"1\" "
                             "mac=\"02:00:00:00:01:02\""}));
        // Set before the adapter is loaded, so the service port is already in the environment when
        // loading starts.
        qputenv("KORVEL_DEVSIM_SERVICE", QByteArray::number(m_sim.servicePort));
        QVERIFY(QDir(m_programDir.path()).mkpath("SDK"));
        // The tree's adapter folder is linked, not copied, into the temporary program directory
        // the adapter is loaded from.
        QVERIFY(QFile::link(QStringLiteral(KORVEL_TREE "/bin/SDK/Pelmark"), m_programDir.path() + "/SDK/Pelmark"));
        QVERIFY(LoadAdapterOnce(m_programDir.path(), SdkInfoXml(kFac, "Pelmark/Pelmark.dll", "Pelmark"), QString(),
                                "Pelmark/Pelmark.dll"));
        m_fx = std::make_unique<LoginFixture>();
        m_device = m_fx->AddDevice(kFac, "127.0.0.1", m_sim.ports.at(0), "admin", "secret");
        m_source = m_fx->AddDevice(kFac, "127.0.0.1", m_sim.ports.at(1), "admin", "secret");
        m_fx->StartRouter();
        // Only m_device logs in here.
        QCOMPARE(m_fx->RequestLogin(m_device), 0);
    }

    void cleanupTestCase() { m_fx.reset(); }

    // An adapter without the export answers -1 to a setting over the network: its 0 is a success.
    void settingOverNetWithoutTheExportFails()
    {
        VG_CONFIG_NET_COMMON net = {};
        QCOMPARE(CSdkManager::GetInstance()->GetNetSdk(kFac)->SetConfigOverNet(1, -1, &net, sizeof net, 10), -1);
    }

    // A configuration request that names no buffer is answered with -1 and never reaches the adapter.
    void configRequestWithoutBufferFails()
    {
        // Both the read and the write name a command but set no buffer field, and each must come
        // back -1.
        for (int id : {int(MSG_CFG_GET), int(MSG_CFG_SET)}) {
            Inner_Msg_t msg = Request(id);
            CfgDevice::command(msg) = CFG_CHANNEL_NAME;
            QCOMPARE(Ask(msg), -1);
        }
    }

    // Notices 279 so far: (count or result, adapter).
    QList<QPair<int, int>> SearchNotices()
    {
        // Scans the whole inbox, so the list grows across searches; callers compare counts taken
        // before and after.
        QList<QPair<int, int>> out;
        for (const Inner_Msg_Envelope_t &e : m_fx->inbox.Messages())
            if (e.msg.msgId == MSG_NTF_SEARCH_RESULT)
                out << qMakePair(
                    int(DeviceSearch::adapter(e.msg) == -1 ? DeviceSearch::searchCount(e.msg) : e.msg.result),
                    int(DeviceSearch::adapter(e.msg)));
        return out;
    }

    void PostSearch(int adapterMask)
    {
        Inner_Msg_t msg;
        msg.msgId = MSG_SEARCH_DEVICE;
        // A notification gets no reply, so it is posted directly and not through Ask; the search
        // notices are its only answer.
        msg.kind = MSG_KIND_NOTIFY;
        DeviceSearch::adapter(msg) = adapterMask;
        m_fx->Router()->PostGuiMessage(&msg);
    }

    // A search through the loaded adapter, waited for to its end: what it found, as (mac, port).
    QList<QPair<QByteArray, int>> Search()
    {
        // Cleared first so the results hold only this search.
        CDataCenter::GetInstance()->ClearSearchResults();
        const int before = SearchNotices().size();
        PostSearch(16);
        // The lambda lets QTRY_COMPARE's early return leave a void function, since Search itself
        // returns a value. It waits for the start notice plus one end notice.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(SearchNotices().size(), before + 2, 30000); }();
        QList<QPair<QByteArray, int>> found;
        VG_SEARCH_DEVICE_INFO r;
        // A result of 0 means r was filled; any other value ends the walk.
        for (int more = CDataCenter::GetInstance()->GetFirstSearchResult(&r, kFac); more == 0;
             more = CDataCenter::GetInstance()->GetNextSearchResult(&r, kFac))
            found << qMakePair(QByteArray(r.szMac), int(r.dwPort));
        // Sorted so the comparison does not depend on the order the devices answered.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Request 274 with the device's own login: the device's port becomes `port`.
    Inner_Msg_t PortChange(int port)
    {
        // text[0] holds the new network settings and text[1] the login used to reach the device,
        // which always names the device's start-up port.
        Inner_Msg_t msg = Request(MSG_CFG_SET_NET);
        VG_NET_CONFIGURE net = {};
        std::strcpy(net.szIp, "127.0.0.1");
        net.dwPort = uint32_t(port);
        LOGININFO info = {};
        info.nFac = kFac;
        std::strcpy(info.szAddress, "127.0.0.1");
        info.nPort = m_sim.ports.at(0);
        std::strcpy(info.szUserName, "admin");
        std::strcpy(info.szPassword, "secret");
        std::memcpy(msg.text[0], &net, sizeof net);
        std::memcpy(msg.text[1], &info, sizeof info);
        return msg;
    }

    // Notification 279: a start notice counting the adapters, then each adapter's end notice once
    // its devices are in the data center.
    void lanSearchThroughTheLoadedAdapter()
    {
        const QList<QPair<QByteArray, int>> found = Search();
        // The last two notices: a start counting one adapter, then that adapter's end with result
        // 0.
        QCOMPARE(SearchNotices().mid(SearchNotices().size() - 2), (QList<QPair<int, int>>{{1, -1}, {0, kFac}}));
        QList<int> ports;
        for (const auto &f : found)
            ports << f.second;
        std::sort(ports.begin(), ports.end());
        // Both devices are found at their simulator ports, in any order.
        QList<int> expected{m_sim.ports.at(0), m_sim.ports.at(1)};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(ports, expected);

        // An adapter that is not loaded: no search starts, so none is announced (the dialog then
        // ends its search at once instead of waiting for an answer that never comes).
        const int before = SearchNotices().size();
        // With no adapter loaded for this mask, only the start notice comes, and it counts 0
        // adapters.
        PostSearch(4);
        QTRY_COMPARE_WITH_TIMEOUT(SearchNotices().size(), before + 1, 30000);
        QCOMPARE(SearchNotices().last(), qMakePair(0, -1));
    }

    void presetsSavedReadBackAndDeleted()
    {
        // Presets remember where the head was.
        QCOMPARE(Ptz(MSG_PTZ_MOVE, PTZ_LEFT, 3), 0);
        // The stop (1) halts the head before the preset is saved, so the saved position is fixed.
        QCOMPARE(Ptz(MSG_PTZ_MOVE, PTZ_LEFT, 3, 1), 0);
        QCOMPARE(SavePreset(3, "Gate"), 0);
        // Read after saving and compared after the jump back to preset 3.
        const int panAtGate = Head("pan");
        QCOMPARE(Ptz(MSG_PTZ_MOVE, PTZ_RIGHT, 8), 0);
        QCOMPARE(Ptz(MSG_PTZ_MOVE, PTZ_RIGHT, 8, 1), 0);
        QCOMPARE(SavePreset(5, "Dock"), 0);
        // Saving updates the cache without any read from the device.
        QCOMPARE(CachedPresets(), (QList<int>{3, 5}));
        QCOMPARE(Ptz(MSG_PTZ_FUNCTION, PTZ_GOTO_PRESET, 3), 0);
        QCOMPARE(Head("pan"), panAtGate);

        // Positions 1, 2 and 3 in turn; preset 3 appears twice in the tour.
        for (int p : {3, 5, 3})
            QCOMPARE(AddTourPoint(1, p, CachedTour(1).size() + 1), 0);
        QCOMPARE(CachedTour(1), (QList<int>{3, 5, 3}));

        // Read back from the device, not the cache.
        CDataCenter::GetInstance()->FreePtzPresets();
        CDataCenter::GetInstance()->FreePtzTours();
        QCOMPARE(Ask(Request(MSG_PTZ_GET_PRESET)), 0);
        QCOMPARE(CachedPresets(), (QList<int>{3, 5}));
        PtzPresetPoint gate;
        QVERIFY(CDataCenter::GetInstance()->FindPtzPreset(CDataCenter::PtzKey(m_device, 0), 3, &gate));
        QCOMPARE(QByteArray(gate.name), QByteArray("Gate"));
        QCOMPARE(Ask(Request(MSG_PTZ_GET_TOUR)), 0);
        QCOMPARE(CachedTour(1), (QList<int>{3, 5, 3}));

        // Deleting a preset takes it out of the tours too, on the device and in the cache.
        Inner_Msg_t del = Request(MSG_PTZ_DELETE_PRESET);
        PtzPreset::preset(del) = 3;
        QCOMPARE(Ask(del), 0);
        QCOMPARE(CachedPresets(), QList<int>{5});
        QCOMPARE(CachedTour(1), QList<int>{5});
        // Emptied again to show the device's tour lost preset 3 as well, not only the cache.
        CDataCenter::GetInstance()->FreePtzTours();
        QCOMPARE(Ask(Request(MSG_PTZ_GET_TOUR)), 0);
        QCOMPARE(CachedTour(1), QList<int>{5});
        // A preset the device does not have is refused and the cache stays.
        QCOMPARE(Ask(del), -1);
        QCOMPARE(CachedPresets(), QList<int>{5});
    }

    void cruiseBuiltRunAndStopped()
    {
        // Preset 5 still exists from the previous slot; only 7 is new.
        QCOMPARE(SavePreset(7, "Yard"), 0);
        Inner_Msg_t clear = Request(MSG_PTZ_CLEAR_TOUR);
        PtzTour::tour(clear) = 2;
        // Clearing tour 2 first lets its points start at position 1.
        QCOMPARE(Ask(clear), 0);
        QCOMPARE(AddTourPoint(2, 5, 1), 0);
        QCOMPARE(AddTourPoint(2, 7, 2, 300), 0);
        QCOMPARE(CachedTour(2), (QList<int>{5, 7}));
        // The cache keeps the dwell whole, beyond what the point's byte can hold.
        QList<PtzTourPoint> points;
        CDataCenter::GetInstance()->GetPtzTourPoints(CDataCenter::PtzKey(m_device, 0), 2, &points);
        QCOMPARE(points.size(), 2);
        // The default dwell of AddTourPoint.
        QCOMPARE(points.at(0).dwellSeconds, 15);
        QCOMPARE(points.at(1).dwellSeconds, 300);

        // The value is the tour number; the same call with stop 1 ends the tour.
        QCOMPARE(Ptz(MSG_PTZ_FUNCTION, PTZ_RUN_TOUR, 2), 0);
        QCOMPARE(Mode(), int(PtzState::MODE_TOUR));
        QVERIFY(Control("ptz device=ptz").contains("function=tour number=2"));
        QCOMPARE(Ptz(MSG_PTZ_FUNCTION, PTZ_RUN_TOUR, 2, 1), 0);
        QCOMPARE(Mode(), int(PtzState::MODE_NONE));
        QVERIFY(Control("ptz device=ptz").contains("function=none"));

        // Auto pan, then a preset call, which leaves the run state alone.
        QCOMPARE(Ptz(MSG_PTZ_FUNCTION, 40, 0), 0);
        QCOMPARE(Mode(), int(PtzState::MODE_AUTO_PAN));
        QCOMPARE(Ptz(MSG_PTZ_FUNCTION, PTZ_GOTO_PRESET, 7), 0);
        QCOMPARE(Mode(), int(PtzState::MODE_AUTO_PAN));
        QCOMPARE(Ptz(MSG_PTZ_FUNCTION, 41, 0), 0);
        QCOMPARE(Mode(), int(PtzState::MODE_NONE));
        // An empty tour cannot run: refused, and the state stays.
        QCOMPARE(Ptz(MSG_PTZ_FUNCTION, PTZ_RUN_TOUR, 6), -1);
        QCOMPARE(Mode(), int(PtzState::MODE_NONE));
    }

    void moveAndZoomSeenInTheHead()
    {
        // Baselines read before any movement.
        const int pan = Head("pan"), tilt = Head("tilt"), zoom = Head("zoom");
        QCOMPARE(Ptz(MSG_PTZ_MOVE, PTZ_UP_RIGHT, 2), 0);
        QCOMPARE(Ptz(MSG_PTZ_MOVE, PTZ_UP_RIGHT, 2, 1), 0);
        // The pan is only required to change, while the tilt must rise.
        QVERIFY(Head("pan") != pan);
        QVERIFY(Head("tilt") > tilt);
        // Stopped: the head stays where it is.
        const int stoppedPan = Head("pan");
        // Two reads in a row must agree once the head is stopped.
        QCOMPARE(Head("pan"), stoppedPan);
        QCOMPARE(Ptz(MSG_PTZ_LENS, PTZ_ZOOM_IN, 4), 0);
        QCOMPARE(Ptz(MSG_PTZ_LENS, PTZ_ZOOM_IN, 4, 1), 0);
        QVERIFY(Head("zoom") > zoom);
        QCOMPARE(Ptz(MSG_PTZ_MOVE, 99, 4), -1); // a code the adapter does not map
    }

    void everyConfigurationRequestAnswered_data()
    {
        QTest::addColumn<int>("msgId");
        QTest::addColumn<int>("expected");
        // Given as a control command and the text its answer must contain, split at '|'; empty
        // means nothing is checked.
        QTest::addColumn<QString>("check"); // what the simulator shows afterwards
        QTest::newRow("262 read names") << int(MSG_CFG_GET) << 0 << QString();
        QTest::newRow("263 write names") << int(MSG_CFG_SET) << 0 << "config block=names|Front door";
        QTest::newRow("264 read names") << int(MSG_CFG_GET_CHANNEL_NAME) << 0 << QString();
        QTest::newRow("265 write stored names") << int(MSG_CFG_SET_CHANNEL_NAME) << 0 << "config block=names|Lobby";
        // A raw id with no named message.
        QTest::newRow("266 not served") << 266 << -1 << QString();
        QTest::newRow("267 read one digital channel") << int(MSG_CFG_GET_DIGI_TOUR) << 1 << QString();
        QTest::newRow("268 write digital channels") << int(MSG_CFG_SET_DIGI_TOUR) << 1 << QString();
        QTest::newRow("269 channel source") << int(MSG_CFG_SET_CHANNEL_SOURCE) << 1 << "config block=digital|127.0.0.1";
        QTest::newRow("270 read screen division") << int(MSG_CFG_GET_SCREEN_DIV) << 1 << QString();
        QTest::newRow("271 one channel") << int(MSG_CFG_SET_SCREEN_DIV) << 0 << "config block=division|mode=0";
        QTest::newRow("272 check before open") << int(MSG_CFG_CHECK_BEFORE_OPEN) << 0 << QString();
        QTest::newRow("273 alarm output on") << int(MSG_CFG_IO_CONTROL) << 0 << "outputs|0,1";
        // Moves the device to port 8123; foundAgainAtItsNewPort moves it again.
        QTest::newRow("274 network with own login") << int(MSG_CFG_SET_NET) << 0 << "config block=network|port=8123";
        QTest::newRow("275 over the network, not in this family") << int(MSG_CFG_SET_NET_OVER_NET) << -1 << QString();
        QTest::newRow("276 as a request") << int(MSG_MOUSE_CLICK) << -1 << QString();
        QTest::newRow("277 upgrade from a file") << int(MSG_UPGRADE) << 1 << "firmware|installed=fw-2";
        QTest::newRow("300 unknown") << 300 << -1 << QString();
    }

    void everyConfigurationRequestAnswered()
    {
        QFETCH(int, msgId);
        QFETCH(int, expected);
        QFETCH(QString, check);
        Inner_Msg_t msg = Request(msgId);
        VG_CHANNELNAME_CFG names;
        // Zeroed so entries that are not written stay empty strings.
        std::memset(&names, 0, sizeof names);
        std::vector<char> table(DIGITAL_CHANNEL_CFG_SIZE, 0);
        // Lives through the whole row, so the firmware file still exists while the upgrade request
        // runs.
        QTemporaryDir dir;
        switch (msgId) {
        case MSG_CFG_GET:
        case MSG_CFG_SET:
            CfgDevice::command(msg) = CFG_CHANNEL_NAME;
            // Channel -1 goes with the address of the local names buffer, which the read fills in
            // place.
            CfgDevice::channel(msg) = -1;
            CfgDevice::buffer(msg) = reinterpret_cast<intptr_t>(&names);
            std::strcpy(names.entries[0].szName, "Front door");
            break;
        case MSG_CFG_SET_CHANNEL_NAME:
            std::strcpy(names.entries[0].szName, "Lobby");
            // Request 265 writes the names stored in the data center, not names carried in the
            // message.
            CDataCenter::GetInstance()->SetChannelNames(m_device, &names);
            break;
        case MSG_CFG_GET_DIGI_TOUR:
        case MSG_CFG_SET_DIGI_TOUR:
            CfgDigiTour::channel(msg) = 0;
            CfgDigiTour::table(msg) = reinterpret_cast<intptr_t>(table.data());
            break;
        case MSG_CFG_SET_CHANNEL_SOURCE:
            CfgChannelSource::targetChannel(msg) = 0;
            CfgChannelSource::sourceDevice(msg) = m_source;
            CfgChannelSource::sourceChannel(msg) = 0;
            break;
        case MSG_CFG_SET_SCREEN_DIV:
            CfgScreenDiv::single(msg) = 1;
            CfgScreenDiv::channel(msg) = 0;
            break;
        case MSG_CFG_IO_CONTROL:
            CfgIoControl::outputType(msg) = 1;
            CfgIoControl::output(msg) = 1;
            CfgIoControl::on(msg) = 1;
            // A nonzero buffer whose reply is expected to carry 0, which the second switch checks.
            CfgDevice::buffer(msg) = 1234;
            break;
        case MSG_CFG_SET_NET: msg = PortChange(8123); break;
        case MSG_CFG_SET_NET_OVER_NET: {
            LOGININFO info = {};
            info.nFac = kFac;
            // A login that names only the family.
            std::memcpy(msg.text[1], &info, sizeof info);
            break;
        }
        case MSG_UPGRADE: {
            QFile firmware(dir.filePath("fw-2.bin"));
            QVERIFY(firmware.open(QIODevice::WriteOnly));
            firmware.write("image");
            firmware.close();
            // The path in the file system's encoding, so the adapter can open the file.
            std::strcpy(msg.text[0], QFile::encodeName(firmware.fileName()).constData());
            break;
        }
        default: break;
        }
        Inner_Msg_t reply;
        QCOMPARE(Ask(msg, &reply), expected);
        // The reply names the request's device and channel, so a page can tell what it answers.
        QCOMPARE(DeviceMsg::device(reply), DeviceMsg::device(msg));
        if (!check.isEmpty()) {
            const QStringList parts = check.split(QLatin1Char('|'));
            // The failure message repeats the simulator's answer so a mismatch shows what it
            // holds.
            QVERIFY2(Control(QStringLiteral("%1 device=ptz").arg(parts.at(0)).toUtf8()).contains(parts.at(1)),
                     qPrintable(Control(QStringLiteral("%1 device=ptz").arg(parts.at(0)).toUtf8())));
        }
        switch (msgId) {
        // "Front door" was written into the buffer before asking, so reading "CH01" proves the
        // read overwrote it.
        case MSG_CFG_GET: QCOMPARE(QByteArray(names.entries[0].szName), QByteArray("CH01")); break;
        case MSG_CFG_GET_CHANNEL_NAME: {
            VG_CHANNELNAME_CFG stored;
            QVERIFY(CDataCenter::GetInstance()->GetChannelNames(m_device, &stored) == 0);
            QVERIFY(QByteArray(stored.entries[0].szName).size() > 0);
            break;
        }
        case MSG_CFG_GET_SCREEN_DIV:
            QCOMPARE(CfgScreenDiv::mode(reply), intptr_t(2)); // all channels, as the device starts
            break;
        case MSG_CFG_IO_CONTROL: QCOMPARE(CfgDevice::buffer(reply), intptr_t(0)); break;
        default: break;
        }
    }

    // After request 274 a search finds the device once, at its new port; the other stays where it was.
    void foundAgainAtItsNewPort()
    {
        // The first port from 8200 that neither simulated device already uses.
        int port = 8200;
        while (m_sim.ports.contains(port))
            ++port;
        QCOMPARE(Ask(PortChange(port)), 0);
        QList<QPair<QByteArray, int>> expected{{"02:00:00:00:01:01", port}, {"02:00:00:00:01:02", m_sim.ports.at(1)}};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(Search(), expected);
    }

    // Obvious faults of the request table, each answered soundly.
    void refusedUpgradeIsAnswered()
    {
        Inner_Msg_t msg = Request(MSG_UPGRADE);
        // A path that does not exist must be refused.
        std::strcpy(msg.text[0], "/nonexistent/firmware.bin");
        QCOMPARE(Ask(msg), -1);
        // From the server: no newer version is answered -1; an offered one starts.
        Inner_Msg_t server = Request(MSG_UPGRADE);
        // The text field is not filled here, and with no newer version on offer the request fails.
        QCOMPARE(Ask(server), -1);
        // Puts fw-9 on offer, so the same request now starts and answers 1.
        Control("firmware device=ptz server=fw-9");
        QCOMPARE(Ask(server), 1);
        QVERIFY(Control("firmware device=ptz").contains("installed=fw-9"));
    }

    void screenChannelBeyondTheMaskIsRefused_data()
    {
        QTest::addColumn<int>("channel");
        // Channels 32 and 63 lie past the mask, and -1 is negative; each refusal must leave the
        // division block as it was.
        QTest::newRow("32") << 32;
        QTest::newRow("63") << 63;
        QTest::newRow("negative") << -1;
    }

    void screenChannelBeyondTheMaskIsRefused()
    {
        QFETCH(int, channel);
        const QString before = Control("config block=division device=ptz");
        Inner_Msg_t msg = Request(MSG_CFG_SET_SCREEN_DIV);
        CfgScreenDiv::single(msg) = 1;
        CfgScreenDiv::channel(msg) = channel;
        QCOMPARE(Ask(msg), -1);
        QCOMPARE(Control("config block=division device=ptz"), before);
    }

    // The digital-channel table has 64 entries: a channel beyond them never reaches the caller's table.
    void digitalChannelBeyondTheTableIsRefused()
    {
        // Filled with 'x' so any write into the table shows.
        std::vector<char> table(DIGITAL_CHANNEL_CFG_SIZE, 'x');
        Inner_Msg_t msg = Request(MSG_CFG_GET_DIGI_TOUR);
        CfgDigiTour::channel(msg) = 64;
        CfgDigiTour::table(msg) = reinterpret_cast<intptr_t>(table.data());
        QCOMPARE(Ask(msg), -1);
        // Every byte is still 'x', so nothing was written.
        QCOMPARE(std::count(table.begin(), table.end(), 'x'), std::ptrdiff_t(table.size()));
        CfgDigiTour::table(msg) = 0; // no table at all
        CfgDigiTour::channel(msg) = 0;
        QCOMPARE(Ask(msg), -1);
        Inner_Msg_t source = Request(MSG_CFG_SET_CHANNEL_SOURCE);
        CfgChannelSource::targetChannel(source) = 64;
        CfgChannelSource::sourceDevice(source) = m_source;
        QCOMPARE(Ask(source), -1);
    }

    // A device may keep more points than the tour block holds: the read keeps the first 64.
    void longToursAreBounded()
    {
        Inner_Msg_t clear = Request(MSG_PTZ_CLEAR_TOUR);
        PtzTour::tour(clear) = 3;
        QCOMPARE(Ask(clear), 0);
        // Six more points than the tour block holds, all for preset 5.
        for (int i = 1; i <= PTZ_MAX_TOUR_POINTS + 6; ++i)
            QCOMPARE(AddTourPoint(3, 5, i), 0);
        CDataCenter::GetInstance()->FreePtzTours();
        QCOMPARE(Ask(Request(MSG_PTZ_GET_TOUR)), 0);
        QCOMPARE(CachedTour(3).size(), int(PTZ_MAX_TOUR_POINTS));
        // Tour 3 is cleared afterwards so later slots do not see the long tour.
        QCOMPARE(Ask(clear), 0);
    }

    void presetNameIsCutBetweenCharacters()
    {
        // 20 two-byte characters: 40 bytes for a 31-byte field.
        const QByteArray name = QString(20, QChar(0x00E9)).toUtf8();
        QCOMPARE(SavePreset(9, name), 0);
        PtzPresetPoint point;
        QVERIFY(CDataCenter::GetInstance()->FindPtzPreset(CDataCenter::PtzKey(m_device, 0), 9, &point));
        const QByteArray stored(point.name);
        // 30 bytes are 15 whole characters: the cut falls between two characters instead of inside
        // one.
        QCOMPARE(stored.size(), 30);
        QCOMPARE(QString::fromUtf8(stored), QString(15, QChar(0x00E9)));
    }

    void timeSyncSetsTheDeviceClock()
    {
        // Sets the device clock a day behind, and the next check makes sure it is more than an
        // hour off before the sync.
        Control("clock device=ptz offset=-86400");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        auto deviceTime = [&] {
            return QRegularExpression(QStringLiteral("time=(\\d+)"))
                .match(Control("config block=time device=ptz"))
                .captured(1)
                .toLongLong();
        };
        QVERIFY(deviceTime() < now - 3600);
        Inner_Msg_t sync = Request(MSG_SYNC_TIME);
        // Sent as a notification with no reply, so the device clock is polled until it is within 5
        // seconds of now.
        sync.kind = MSG_KIND_NOTIFY;
        m_fx->Router()->PostGuiMessage(&sync);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(deviceTime() - QDateTime::currentSecsSinceEpoch()) < 5, 30000);
    }

    void requestsOfALoggedOutDevice()
    {
        // 252 fails without calling the adapter; 261 logs in first and then runs.
        Inner_Msg_t presets = Request(MSG_PTZ_GET_PRESET);
        // Aimed at the device that was never logged in.
        DeviceMsg::device(presets) = m_source;
        QCOMPARE(Ask(presets), -1);
        Inner_Msg_t pan = Request(MSG_PTZ_FUNCTION);
        DeviceMsg::device(pan) = m_source;
        // Command 40 is the one the simulator reports as autopan.
        PtzControl::command(pan) = 40;
        QCOMPARE(Ask(pan), 0);
        // Running the function left the device with a login handle.
        QVERIFY(LoginFixture::Device(m_source).loginHandle != 0);
        QVERIFY(Control("ptz device=src").contains("function=autopan"));
        PtzState state;
        QCOMPARE(CDataCenter::GetInstance()->GetPtzState(CDataCenter::PtzKey(m_source, 0), &state), 0);
        QCOMPARE(state.mode, int(PtzState::MODE_AUTO_PAN));
        // The stored state records which device it belongs to.
        QCOMPARE(state.deviceId, m_source);
    }

    void mouseActionCodes()
    {
        QCOMPARE(CConfigureMdl::MouseActionCode(0, 0), 1);
        QCOMPARE(CConfigureMdl::MouseActionCode(0, 1), 2);
        QCOMPARE(CConfigureMdl::MouseActionCode(1, 0), 4);
        QCOMPARE(CConfigureMdl::MouseActionCode(1, 1), 5);
        // A pair with no mapping gives 0.
        QCOMPARE(CConfigureMdl::MouseActionCode(1, 7), 0);
        QCOMPARE(CConfigureMdl::MouseActionCode(2, 1), 3);
    }
};

QTEST_GUILESS_MAIN(TestConfigureDevsim)
#include "TestConfigureDevsim.moc"
