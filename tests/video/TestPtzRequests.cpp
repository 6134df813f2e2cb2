// The live-view controller's PTZ requests and the configuration controller, against a logic bus
// that only records what is posted to it.
#include <QSignalSpy>
#include <QtTest>

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "model/CDataCenter.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "video/CConfigureHandle.h"
#include "video/CLiveViewHost.h"
#include "video/CRealPlayHandle.h"
#include "video/RecordingBus.h"

namespace {

// Stands in for the live-view host: each SetChannelImage call becomes one line in `images`, and
// the bus it inherits keeps every message posted to it in `posted`, which the tests read back.
class RecordingHost : public CLiveViewHost, public KeptBusPosts
{
public:
    // One entry per SetChannelImage call, "devId channel state isIpc alarm" with the bools as 1 or
    // 0, so a test compares the whole list.
    QStringList images;

    void SetChannelImage(int devId, int channel, int state, bool isIpc, bool alarm) override
    {
        images << QStringLiteral("%1 %2 %3 %4 %5").arg(devId).arg(channel).arg(state).arg(isIpc).arg(alarm);
    }
};

// The device and channel init puts on live window 3; every posted PTZ request is checked to carry
// both.
const int kDevice = 7, kChannel = 2;

} // namespace

class TestPtzRequests : public QObject
{
    Q_OBJECT

    RecordingHost m_host;
    // Holds the default device file made in initTestCase; the data center loads its devices from
    // this folder.
    QTemporaryDir m_dataDir;

    // Preview window `index` of page 0, the page Control asks PtzControl to act on.
    static CPlayWndInfo *Window(int index) { return CAppContext::GetInstance()->GetPreviewWnd(0, index); }

    // PtzControl on page 0; the one message it posted, or a message of id 0 when it posted none.
    Inner_Msg_t Control(int command, int flag, int speed = 0)
    {
        // Cleared first, so what follows is only what this call posted.
        m_host.posted.clear();
        CRealPlayHandle::GetInstance()->PtzControl(0, command, flag, speed);
        // A command is expected to post at most one request; more is reported, but only the first
        // is returned.
        if (m_host.posted.size() > 1)
            qWarning("more than one message posted");
        return m_host.posted.isEmpty() ? Inner_Msg_t() : m_host.posted.first();
    }

    // Stores a PTZ state with only its mode set for kDevice and kChannel. The runningMode column
    // goes through here: in "auto pan stops" mode 4 turns command 40 into its stop code 41, and in
    // "scan stops" mode 1 turns 44 into 45.
    void SetMode(int mode)
    {
        PtzState state;
        state.mode = mode;
        CDataCenter::GetInstance()->SetPtzState(CDataCenter::PtzKey(kDevice, kChannel), state);
    }

private slots:
    // SetOrgDir must come before LoadAll, so the load reads the default file just written. Both
    // controllers share the host's bus, so requests from either land in m_host.posted.
    void initTestCase()
    {
        XMLDeviceInfo::CreateDefaultFile(m_dataDir.path());
        CDataCenter::GetInstance()->SetOrgDir(m_dataDir.path());
        CDataCenter::GetInstance()->LoadAll();
        CRealPlayHandle::GetInstance()->SetHost(&m_host);
        CRealPlayHandle::GetInstance()->SetBus(m_host.Bus());
        CConfigureHandle::GetInstance()->SetHost(&m_host);
        CConfigureHandle::GetInstance()->SetBus(m_host.Bus());
    }

    // The page values set here are what param2 expects when a row gives no speed: page speed 8,
    // preset 4 ("preset call"), tour 2 ("cruise stop") and aux 6 ("aux on"). Window 3 is made the
    // active one, live and playing, showing kDevice and kChannel; nothingWithoutLiveVideo undoes
    // these one at a time. Each test starts with the channel's PTZ state at MODE_NONE.
    void init()
    {
        CAppContext *context = CAppContext::GetInstance();
        context->m_nActiveWnd[0] = 3;
        context->m_nPtzSpeed[0] = 8;
        context->m_nPtzPreset = 4;
        context->m_nPtzTour = 2;
        context->m_nPtzAux = 6;
        CPlayWndInfo *wnd = Window(3);
        wnd->Reset();
        wnd->m_nMode = 1;
        wnd->m_nPlayState = 1;
        wnd->m_nDeviceId = kDevice;
        wnd->m_nChannel = kChannel;
        SetMode(PtzState::MODE_NONE);
        m_host.posted.clear();
        m_host.images.clear();
    }

    // The configuration controller and data center are released; the live-view controller is only
    // detached, as the host it pointed to is a member of this object.
    void cleanupTestCase()
    {
        Window(3)->Reset();
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
        CConfigureHandle::ReleaseInstance();
        CDataCenter::ReleaseInstance();
    }

    // Each row is one PtzControl call with the channel's running mode and the request expected;
    // msgId 0 means nothing posted. "up at the page's speed" passes speed 0 and expects 8 from the
    // page, while "up stop, own speed" keeps its 5 and sets stop to 1. "aux on" and "wiper off"
    // post codes 53 and 54 instead of 15 and 16, and "preset release" and "read presets" post
    // nothing.
    void commandsBecomeTheirRequests_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("runningMode");
        QTest::addColumn<int>("msgId"); // 0: nothing posted
        QTest::addColumn<int>("param1");
        QTest::addColumn<int>("param2");
        QTest::addColumn<int>("param8");
        QTest::newRow("up at the page's speed") << 0 << 0 << 0 << 0 << int(MSG_PTZ_MOVE) << 0 << 8 << 0;
        QTest::newRow("up stop, own speed") << 0 << 1 << 5 << 0 << int(MSG_PTZ_MOVE) << 0 << 5 << 1;
        QTest::newRow("diagonal") << 34 << 0 << 0 << 0 << int(MSG_PTZ_MOVE) << 34 << 8 << 0;
        QTest::newRow("centre") << 67 << 1 << 0 << 0 << int(MSG_PTZ_MOVE) << 67 << 8 << 1;
        QTest::newRow("zoom in") << 4 << 0 << 3 << 0 << int(MSG_PTZ_LENS) << 4 << 3 << 0;
        QTest::newRow("iris close") << 9 << 1 << 0 << 0 << int(MSG_PTZ_LENS) << 9 << 8 << 1;
        QTest::newRow("preset call") << 11 << 0 << 0 << 0 << int(MSG_PTZ_FUNCTION) << 11 << 4 << 0;
        QTest::newRow("preset release") << 11 << 1 << 0 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("cruise stop") << 14 << 1 << 0 << 0 << int(MSG_PTZ_FUNCTION) << 14 << 2 << 1;
        QTest::newRow("aux on") << 15 << 0 << 0 << 0 << int(MSG_PTZ_FUNCTION) << 53 << 6 << 0;
        QTest::newRow("wiper off") << 16 << 3 << 0 << 0 << int(MSG_PTZ_FUNCTION) << 54 << 2 << 0;
        QTest::newRow("auto pan starts") << 40 << 0 << 0 << 0 << int(MSG_PTZ_FUNCTION) << 40 << 0 << 0;
        QTest::newRow("auto pan stops") << 40 << 0 << 0 << 4 << int(MSG_PTZ_FUNCTION) << 41 << 0 << 0;
        QTest::newRow("scan starts") << 44 << 0 << 0 << 2 << int(MSG_PTZ_FUNCTION) << 44 << 1 << 0;
        QTest::newRow("scan stops") << 44 << 0 << 0 << 1 << int(MSG_PTZ_FUNCTION) << 45 << 1 << 0;
        QTest::newRow("pattern stops") << 48 << 1 << 0 << 2 << int(MSG_PTZ_FUNCTION) << 49 << 1 << 0;
        QTest::newRow("left limit") << 42 << 0 << 0 << 0 << int(MSG_PTZ_FUNCTION) << 42 << 1 << 0;
        QTest::newRow("read presets") << 10 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("unknown code") << 70 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    }

    void commandsBecomeTheirRequests()
    {
        QFETCH(int, command);
        QFETCH(int, flag);
        QFETCH(int, speed);
        QFETCH(int, runningMode);
        QFETCH(int, msgId);
        QFETCH(int, param1);
        QFETCH(int, param2);
        QFETCH(int, param8);
        SetMode(runningMode);
        const Inner_Msg_t msg = Control(command, flag, speed);
        // A row with msgId 0 ends after this check, since Control then returns a default message
        // with no fields to compare.
        QCOMPARE(msg.msgId, msgId);
        if (msgId == 0)
            return;
        QCOMPARE(msg.kind, int(MSG_KIND_REQUEST));
        QCOMPARE(PtzControl::channel(msg), intptr_t(kChannel));
        QCOMPARE(PtzControl::device(msg), intptr_t(kDevice));
        QCOMPARE(PtzControl::command(msg), intptr_t(param1));
        QCOMPARE(PtzControl::speed(msg), intptr_t(param2));
        QCOMPARE(PtzControl::stop(msg), intptr_t(param8));
    }

    void nothingWithoutLiveVideo()
    {
        // With window 3 not live, and then with no active window (-1), PtzControl posts nothing.
        Window(3)->m_nMode = 0;
        QCOMPARE(Control(0, 0).msgId, 0);
        Window(3)->m_nMode = 1;
        CAppContext::GetInstance()->m_nActiveWnd[0] = -1;
        QCOMPARE(Control(0, 0).msgId, 0);
        QCOMPARE(Control(0, 0).msgId, 0);
    }

    void channelNameAnswers()
    {
        CConfigureHandle *handle = CConfigureHandle::GetInstance();
        // The spies are attached before the request, so every signal the replies emit is counted.
        QSignalSpy refreshed(handle, &CConfigureHandle::sig_RefreshChannelName);
        QSignalSpy failed(handle, &CConfigureHandle::sig_GetChannelNameResult);
        handle->GetChannelName(kDevice);
        QCOMPARE(m_host.posted.size(), 1);
        // The reply is the posted request turned into a reply: result -1 emits only
        // sig_GetChannelNameResult with the device and the result, and result 0 then emits
        // sig_RefreshChannelName.
        Inner_Msg_t reply = m_host.posted.first();
        reply.kind = MSG_KIND_REPLY;
        reply.result = -1;
        handle->OnLogicReply(&m_host.posted.first(), &reply);
        QCOMPARE(refreshed.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).value<long>(), long(kDevice));
        QCOMPARE(failed.first().at(1).toInt(), -1);
        reply.result = 0;
        handle->OnLogicReply(&m_host.posted.first(), &reply);
        QCOMPARE(refreshed.size(), 1);
    }

    void namesAreStoredBeforeTheyArePosted()
    {
        VG_CHANNELNAME_CFG names;
        // Zeroed, so every name ends in a NUL and only entry 0 holds text.
        std::memset(&names, 0, sizeof names);
        std::strcpy(names.entries[0].szName, "Gate");
        CConfigureHandle::GetInstance()->SetChannelName(kDevice, names);
        VG_CHANNELNAME_CFG stored;
        // The names are readable in the data center as soon as SetChannelName returns, with
        // GetChannelNames returning 0, and one MSG_CFG_SET_CHANNEL_NAME has been posted.
        QCOMPARE(CDataCenter::GetInstance()->GetChannelNames(kDevice, &stored), 0);
        QCOMPARE(QByteArray(stored.entries[0].szName), QByteArray("Gate"));
        QCOMPARE(m_host.posted.size(), 1);
        QCOMPARE(m_host.posted.first().msgId, int(MSG_CFG_SET_CHANNEL_NAME));
    }

    void screenDivisionFollowsChannelSourceAnswers()
    {
        CConfigureHandle *handle = CConfigureHandle::GetInstance();
        QSignalSpy spy(handle, &CConfigureHandle::refreshDecodeScreenDiv);
        handle->SetChannelSource(3, 1, kDevice, 0);
        const Inner_Msg_t request = m_host.posted.first();
        // The request keeps kDevice as the target and the first argument, 3, as the source; the
        // answer emits refreshDecodeScreenDiv once with the target.
        QCOMPARE(CfgChannelSource::targetDevice(request), intptr_t(kDevice));
        QCOMPARE(CfgChannelSource::sourceDevice(request), intptr_t(3));
        Inner_Msg_t reply = request;
        reply.result = -1; // also when the module failed
        handle->OnLogicReply(&request, &reply);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().at(0).value<ulong>(), ulong(kDevice));
    }

    void alarmOutputSwitchedShowsInTheTree()
    {
        DEVICE_INFO d;
        d.Clear();
        std::strcpy(d.DevName, "out");
        std::strcpy(d.Adress, "127.0.0.1");
        d.Port = 1;
        d.DevType = 2;
        d.DevFac = 9;
        // A device really stored in the data center, so IoControl has a known id; AddDevice must
        // return a positive one.
        const int device = CDataCenter::GetInstance()->AddDevice(&d, 1);
        QVERIFY(device > 0);
        CConfigureHandle *handle = CConfigureHandle::GetInstance();
        handle->IoControl(device, 2, 1, true);
        const Inner_Msg_t request = m_host.posted.first();
        Inner_Msg_t reply = request;
        reply.result = -1;
        handle->OnLogicReply(&request, &reply);
        // A failing reply changes no image; a successful one sets one, read as "device channel
        // state isIpc alarm": channel 2, the output IoControl switched.
        QCOMPARE(m_host.images, QStringList());
        reply.result = 0;
        handle->OnLogicReply(&request, &reply);
        QCOMPARE(m_host.images, QStringList{QStringLiteral("%1 2 0 1 1").arg(device)});
    }

    void configReadsAnswerTheirSequenceNumbers()
    {
        char buffer[16];
        CConfigureHandle *handle = CConfigureHandle::GetInstance();
        // Two reads of the same config get different positive sequence numbers, and the last
        // request posted carries the second one.
        const int first = handle->GetDeviceConfig(kDevice, 0, 1, 0, buffer, 0);
        const int second = handle->GetDeviceConfig(kDevice, 0, 1, 0, buffer, 0);
        QVERIFY(first > 0);
        QVERIFY(second != first);
        QCOMPARE(m_host.posted.last().seq, second);
        // The request carries the caller's buffer address as an integer, not the buffer's
        // contents.
        QCOMPARE(CfgDevice::buffer(m_host.posted.last()), reinterpret_cast<intptr_t>(buffer));
    }
};

// Creates the application object and runs the slots in order; init runs before each test function
// and before each data row.
QTEST_MAIN(TestPtzRequests)
#include "TestPtzRequests.moc"
