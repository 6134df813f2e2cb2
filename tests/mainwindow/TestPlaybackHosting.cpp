// The main window hosts the playback controller and the playback page: the controller posts through
// the window, the registry makes the page of tab type 7, the dispatcher hands it the replies 402-406,
// notification 9 and the decode-password notice of a playback window, the window's signals reach it,
// and the window's end closes the playback windows. A router that keeps what it is given stands in
// for the logic layer.
#include <QtTest>

#include "WindowFixture.h"
#include "app/ILogicRouter.h"
#include "mainwindow/CGuiCenter.h"
#include "model/CDataCenter.h"
#include "msg/LogicMsgIds.h"
#include "msg/NotifyMsgFields.h"
#include "msg/PlaybackMsgFields.h"
#include "pages/playback/CPlayBackWidget.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CLogicBus.h"
#include "video/CPlaybackHandle.h"
#include <QTreeWidget>

#include <cstring>

namespace {
class HostingRouter : public ILogicRouter
{
public:
    static QList<Inner_Msg_t> posted;
    void SetGuiCallback(GuiMsgCallback, void *) override {}
    void PostGuiMessage(const Inner_Msg_t *msg) override { posted << *msg; }
};
QList<Inner_Msg_t> HostingRouter::posted;

ILogicRouter *MakeRouter()
{
    return new HostingRouter;
}

CPlayWndInfo *Record(int wnd)
{
    return CAppContext::GetInstance()->GetPlaybackWnd(wnd);
}

Inner_Msg_t LastPosted(int msgId)
{
    for (int i = HostingRouter::posted.size() - 1; i >= 0; --i)
        if (HostingRouter::posted[i].msgId == msgId)
            return HostingRouter::posted[i];
    return Inner_Msg_t();
}

} // namespace

class TestPlaybackHosting : public QObject
{
    Q_OBJECT

    // A device of the store with `channels` channels, at an address of its own; its id (0: not added).
    static int StoredDevice(const char *name, int channels = 1)
    {
        static int port = 20000;
        DEVICE_INFO d;
        d.Clear();
        qstrncpy(d.DevName, name, sizeof d.DevName);
        qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
        d.Port = ++port;
        d.TotalChannel = channels;
        return CDataCenter::GetInstance()->AddDevice(&d, 1);
    }

    // The Device panel shows a device while it is logged in, the Local panel every device.
    static void PanelsFollowTheDevices(FatherTabWidget &window, CPlayBackWidget *page)
    {
        const int id = StoredDevice("Yard", 2);
        QVERIFY(id > 0);
        auto shows = [](CPlaybackMenuwnd *panel) {
            return !panel->treeWidget()->findItems(QStringLiteral("Yard"), Qt::MatchRecursive).isEmpty();
        };
        emit window.sig_AddDevice(id);
        QTRY_VERIFY(shows(page->LocalPanel()));
        QVERIFY(!shows(page->DevicePanel()));
        {
            DEVICE_INFO *stored = CDataCenter::GetInstance()->FindDevice(id);
            stored->loginHandle = 77;
            stored->Release();
        }
        emit window.sig_LoginDevice(id);
        QTRY_VERIFY(shows(page->DevicePanel()));
        emit window.sig_LogoutDevice(id, 0);
        QTRY_VERIFY(!shows(page->DevicePanel()));
        QVERIFY(shows(page->LocalPanel()));
        CDataCenter::GetInstance()->DeleteDevice(id);
    }

private slots:
    void initTestCase()
    {
        PrepareProgram();
        CAppContext::SetLogicRouterFactory(&MakeRouter);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(PrepareDataDir(1));
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(WindowDataDir()), int(XMLDeviceInfo::OK));
        LogIn(QStringLiteral("operator"));
        CAppContext::GetInstance()->m_mapChannelRights = UserRights::AdminChannelMap();
    }

    void pageIsHostedByTheWindow()
    {
        FatherTabWidget window;
        auto *page = qobject_cast<CPlayBackWidget *>(CGuiCenter::GetInstance()->GetPlayBackWidget());
        QVERIFY(page);
        QCOMPARE(CGuiCenter::GetInstance()->PeekPage(TAB_PLAYBACK), static_cast<QWidget *>(page));

        // The controller's requests go out through the window, answered requests kept by sequence.
        HostingRouter::posted.clear();
        const int five = StoredDevice("Five"), six = StoredDevice("Six"), seven = StoredDevice("Seven");
        QVERIFY(five > 0 && six > 0 && seven > 0);
        const int id = PlayFile(4, five);
        const Inner_Msg_t start = LastPosted(MSG_PB_START);
        QCOMPARE(int(PbStart::session(start)), id);
        QVERIFY(start.seq > 0);

        // A seek's reply reaches the page through the dispatcher: normal speed and playing again.
        Record(4)->m_nSpeed = 4096;
        Record(4)->m_nPlayState = 2;
        QVERIFY(CPlaybackHandle::GetInstance()->SeekTime(4, 300));
        Inner_Msg_t reply = LastPosted(MSG_PB_SEEK);
        reply.kind = MSG_KIND_REPLY;
        HandlerOf<CLogicBus>(window)->Dispatch(reply);
        QCOMPARE(Record(4)->m_nSpeed, 1024);
        QCOMPARE(Record(4)->m_nPlayState, 1);

        // The decode-password notice of decode channel 79 is window 4's message.
        Inner_Msg_t notice;
        notice.msgId = MSG_NTF_DECODE_PASSWORD;
        notice.kind = MSG_KIND_NOTIFY;
        DecodePasswordNotify::port(notice) = 79;
        HandlerOf<CLogicBus>(window)->Dispatch(notice);
        QTRY_VERIFY(!page->Grid()->Message(4).isEmpty());

        // A failure of the file playback closes its window.
        Inner_Msg_t failure;
        failure.msgId = MSG_NTF_PLAYBACK;
        failure.kind = MSG_KIND_NOTIFY;
        PlaybackNotify::event(failure) = 7;
        PlaybackNotify::mode(failure) = 0;
        PlaybackNotify::session(failure) = id;
        HandlerOf<CLogicBus>(window)->Dispatch(failure);
        QCOMPARE(Record(4)->m_nMode, 0);

        // A deleted device's windows close.
        PlayFile(2, six);
        PlayFile(5, six);
        PlayFile(6, seven);
        emit window.sig_DelDevice(six, 0);
        QCOMPARE(Record(2)->m_nMode, 0);
        QCOMPARE(Record(5)->m_nMode, 0);
        QCOMPARE(Record(6)->m_nMode, 2);

        PanelsFollowTheDevices(window, page);
    }

    // The window's end stops what the playback windows still play.
    void windowEndClosesThePlaybackWindows()
    {
        LogIn(QStringLiteral("operator"));
        {
            FatherTabWidget window;
            const int device = StoredDevice("Five");
            QVERIFY(device > 0);
            PlayFile(3, device);
            QCOMPARE(Record(3)->m_nMode, 2);
            HostingRouter::posted.clear();
        }
        QCOMPARE(Record(3)->m_nMode, 0);
    }
};

QTEST_MAIN(TestPlaybackHosting)
#include "TestPlaybackHosting.moc"
