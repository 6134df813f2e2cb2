// The main window's services to the pages: device and group operations with their signals and the
// live-view controller's part in them, the forwarders that choose a signal by window type, the device
// time check, and a live page following the window's broadcasts. A router that only records stands
// in for the logic layer.
#include <QtTest>

#include "WindowFixture.h"
#include "app/ILogicRouter.h"
#include "engine/ICloudDeviceSink.h"
#include "model/StoredDevice.h"
#include "model/XMLDeviceInfo.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "platform/videownd/CVideoWnd.h"

namespace {
// Takes the posts that KeepingRouter recorded for one message id. The tests call it with -1 before
// an action so that the counts taken afterwards see only that action's posts.
QList<Inner_Msg_t> TakePosted(int msgId)
{
    return KeepingRouter::Take(msgId);
}

// Takes the recorder's queue and keeps only the signal names, in the order they were emitted.
QStringList SignalNames(WindowRecorder &recorder)
{
    QStringList names;
    for (const WindowRecorder::Seen &s : recorder.Take())
        names << s.receiver;
    return names;
}

// Builds a device record with admin credentials and 4 channels; by default the adapter is 2 and
// the group is 0. qstrncpy cuts each string to its field's size and always terminates it.
DEVICE_INFO Device(const char *name, const char *address, int port, int fac = 2, int group = 0)
{
    DEVICE_INFO d;
    d.Clear();
    qstrncpy(d.DevName, name, sizeof d.DevName);
    qstrncpy(d.Adress, address, sizeof d.Adress);
    qstrncpy(d.UserName, "admin", sizeof d.UserName);
    qstrncpy(d.PassWord, "admin", sizeof d.PassWord);
    d.Port = port;
    d.DevFac = fac;
    d.OrgID = group;
    d.TotalChannel = 4;
    return d;
}

int IdOf(int port)
{
    DEVICE_INFO *d = CDataCenter::GetInstance()->FindDeviceByAddressPort(
        QByteArray("127.0.0.1:" + QByteArray::number(port)).constData());
    const int id = d ? d->ID : 0;
    if (d)
        d->Release();
    return id;
}

// Sets the login handle of a stored device and does nothing for an unknown id. The rows treat a
// nonzero handle as a logged-in device and 0 as logged out.
void SetLoginHandle(int id, int handle)
{
    if (DEVICE_INFO *d = CDataCenter::GetInstance()->FindDevice(id)) {
        d->loginHandle = handle;
        d->Release();
    }
}
} // namespace

class TestMainWindowServices : public QObject
{
    Q_OBJECT
private slots:
    // The router factory makes the window post into KeepingRouter, where the tests can read the
    // posts back. Turning off quit-on-last-window-closed keeps a closing window from ending the
    // test application.
    void initTestCase()
    {
        PrepareProgram();
        CAppContext::SetLogicRouterFactory(&KeepingRouter::Make);
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    // Each test starts from the default device file in a fresh data directory, with an operator
    // who has device rights.
    void init()
    {
        QVERIFY(PrepareDataDir(1));
        QCOMPARE(XMLDeviceInfo::CreateDefaultFile(WindowDataDir()), int(XMLDeviceInfo::OK));
        LogIn(QStringLiteral("operator"), UserRights::Devices);
        TakePosted(-1);
    }

    void addingADeviceTwiceOrIntoAMissingGroupFails()
    {
        FatherTabWidget window;
        WindowRecorder recorder;
        recorder.WatchSignals(&window);
        // A successful add returns 0, emits sig_AddDevice with the new id, and posts one
        // automatic-login add.
        QCOMPARE(window.AddDevice(Device("Gate", "127.0.0.1", 9100)), 0);
        const QList<WindowRecorder::Seen> seen = recorder.Take();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].receiver, QString("sig_AddDevice"));
        const int id = seen[0].args.value(0).toInt();
        QVERIFY(id > 0);
        // The device goes on the automatic login list.
        QCOMPARE(TakePosted(MSG_AUTOLOGIN_ADD).size(), 1);

        // The same address and port is refused even under another name, and group 424242 does not
        // exist; neither failure emits a signal.
        QCOMPARE(window.AddDevice(Device("Gate again", "127.0.0.1", 9100)), -1);
        QCOMPARE(window.AddDevice(Device("Nowhere", "127.0.0.1", 9101, 2, 424242)), -1);
        QCOMPARE(recorder.Count(), 0);
    }

    void updatingADevice_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("loginHandle");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<bool>("relogin");
        // Only a password change on a logged-in device refreshes the automatic login. The
        // "conflict" row moves the port to 9201, which Lobby already uses, so the update is
        // refused.
        QTest::newRow("name of a logged-in device") << QByteArray("name") << 5 << true << false;
        QTest::newRow("password of a logged-in device") << QByteArray("password") << 5 << true << true;
        QTest::newRow("password of a logged-out device") << QByteArray("password") << 0 << true << false;
        QTest::newRow("adapter of a logged-in device") << QByteArray("adapter") << 5 << true << false;
        QTest::newRow("address taken by another device") << QByteArray("conflict") << 5 << false << false;
    }
    void updatingADevice()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, loginHandle);
        QFETCH(bool, updated);
        QFETCH(bool, relogin);
        FatherTabWidget window;
        QCOMPARE(window.AddDevice(Device("Gate", "127.0.0.1", 9200)), 0);
        QCOMPARE(window.AddDevice(Device("Lobby", "127.0.0.1", 9201)), 0);
        const int id = IdOf(9200);
        QVERIFY(id > 0);
        SetLoginHandle(id, loginHandle);
        TakePosted(-1);
        WindowRecorder recorder;
        recorder.WatchSignals(&window);

        // Works on a copy of the stored record, and every field not named by the row is left as
        // stored. Any other field value, here "conflict", falls through to the port change.
        DEVICE_INFO changed = StoredDevice(id);
        if (field == "name")
            qstrncpy(changed.DevName, "Gate 2", sizeof changed.DevName);
        else if (field == "password")
            qstrncpy(changed.PassWord, "secret", sizeof changed.PassWord);
        else if (field == "adapter")
            changed.DevFac = 3;
        else
            changed.Port = 9201;
        const int result = window.UpdateDevice(changed);
        QCOMPARE(result == 0, updated);
        QCOMPARE(SignalNames(recorder), updated ? QStringList{"sig_UpdateDevice"} : QStringList{});
        QCOMPARE(TakePosted(MSG_AUTOLOGIN_REFRESH).size(), relogin ? 1 : 0);
        // A refused update must leave the stored port at 9200.
        if (!updated)
            QCOMPARE(StoredDevice(id).Port, 9200);
    }

    void updatingAnUnknownDeviceFails()
    {
        FatherTabWidget window;
        WindowRecorder recorder;
        recorder.WatchSignals(&window);
        DEVICE_INFO ghost = Device("Ghost", "127.0.0.1", 9300);
        ghost.ID = 987654;
        ghost.loginHandle = 5;
        // An id that is not stored fails with -1, and the nonzero login handle still triggers no
        // refresh.
        QCOMPARE(window.UpdateDevice(ghost), -1);
        QCOMPARE(recorder.Count(), 0);
        QCOMPARE(TakePosted(MSG_AUTOLOGIN_REFRESH).size(), 0);
    }

    void deletingADeviceWhoseConnectionIsLostLogsItOut()
    {
        FatherTabWidget window;
        QCOMPARE(window.AddDevice(Device("Gate", "127.0.0.1", 9400)), 0);
        CDataCenter *center = CDataCenter::GetInstance();
        const int id = IdOf(9400);
        center->SetDeviceLoginState(id, 3);
        TakePosted(-1);
        WindowRecorder recorder;
        recorder.WatchSignals(&window);
        // The deletion returns 0, emits three signals in this order, posts one logout, and leaves
        // no stored record behind.
        QCOMPARE(window.DelDevice(StoredDevice(id)), 0);
        // The pages drop it, then the operator is told.
        QCOMPARE(SignalNames(recorder), (QStringList{"sig_DelDevTreeItem", "sig_DelDevice", "sig_showTipMessage"}));
        QCOMPARE(TakePosted(MSG_LOGOUT_DEVICE).size(), 1);
        QVERIFY(!center->FindDevice(id));
    }

    // A cloud account's removal comes in slices: what names its devices goes once, and the operator
    // hears once, however many slices there were, of the devices and of the store that could not
    // be written.
    void aRemovalInSlicesIsToldOnce()
    {
        FatherTabWidget window;
        CDataCenter *center = CDataCenter::GetInstance();
        QList<int> ids;
        {
            // Under the scheme lock, one plan gets a task whose window holds a channel of each of
            // the 45 devices, so every removal touches the tour plans.
            XMLMonitorScheme *scheme = center->GetMonitorScheme();
            const auto lock = scheme->Lock();
            XMLPlan *plan = scheme->AddPlan("rounds");
            auto *task = new XMLTask(0, "all", 64, 10);
            auto *shown = new XMLWindow(0);
            for (int i = 0; i < 45; ++i) {
                QCOMPARE(window.AddDevice(Device("Cam", "127.0.0.1", 9600 + i)), 0);
                ids << IdOf(9600 + i);
                shown->AddChannel(ids.last(), 0, 0, 10, -1);
            }
            task->SetWindow(shown);
            plan->AddTask(task);
        }
        // The plans must save once while the file can still be written, before the folder replaces
        // it.
        QCOMPARE(center->GetMonitorScheme()->Save(), int(XMLMonitorScheme::OK));
        WindowRecorder recorder;
        recorder.WatchSignals(&window);
        ICloudDeviceSink *sink = ICloudDeviceSink::Get();
        QVERIFY(sink);
        {
            // A folder stands where the tour plans are written: they cannot be written again, while
            // the device list can.
            const QString tours = center->MonitorSchemeFilePath();
            QVERIFY(QFile::remove(tours) && QDir().mkdir(tours));
            // Slices of 20 give three calls, for devices 0 to 19, 20 to 39 and 40 to 44.
            // EndRemovals marks the end of the removal, after which the single message is
            // expected.
            for (int from = 0; from < ids.size(); from += 20)
                sink->RemoveDevices(ids.mid(from, 20), true);
            sink->EndRemovals();
            QVERIFY(QDir().rmdir(tours));
        }
        QStringList told;
        for (const WindowRecorder::Seen &s : recorder.Take())
            if (s.receiver == QLatin1String("sig_showTipMessage"))
                told << s.args.value(0).toString();
        // There is exactly one removal message, and it carries both the "+42" text and the plans
        // file name.
        const QStringList removals = told.filter(QStringLiteral("no longer holds"));
        QCOMPARE(removals.size(), 1);
        QVERIFY2(removals[0].contains(QStringLiteral("+42"))
                     && removals[0].contains(QStringLiteral("MonitorScheme.xml")),
                 qPrintable(removals[0]));
        // The plans file name appears in only one message across all slices, so the write failure
        // is not repeated for each slice.
        QCOMPARE(told.filter(QStringLiteral("MonitorScheme.xml")).size(), 1);
        // All 45 devices are gone from the data center even though the plans could not be written.
        for (int id : ids)
            QVERIFY(!center->FindDevice(id));
    }

    void groups()
    {
        FatherTabWidget window;
        WindowRecorder recorder;
        recorder.WatchSignals(&window);
        GroupOrgRecord group;
        qstrncpy(group.szName, "Yard", sizeof group.szName);
        QCOMPARE(window.AddGroupOrg(&group), 0);
        QVERIFY(group.nId > 0);
        GroupOrgRecord same;
        qstrncpy(same.szName, "Yard", sizeof same.szName);
        // A second group with the same name is refused with -1, so only the first add emits.
        QCOMPARE(window.AddGroupOrg(&same), -1);
        QCOMPARE(SignalNames(recorder), QStringList{"sig_AddGroupOrg"});

        QCOMPARE(window.AddDevice(Device("Gate", "127.0.0.1", 9500, 2, group.nId)), 0);
        const int id = IdOf(9500);
        // A nonzero handle makes the device count as logged in, which is why deleting the group
        // posts one logout.
        SetLoginHandle(id, 8);
        qstrncpy(group.szName, "Back yard", sizeof group.szName);
        QCOMPARE(window.EditGroupOrg(group), 0);
        recorder.Take();
        TakePosted(-1);
        // Its device goes the way of every removal; no tree has the group's item, so only the group
        // signal follows; then the operator is told.
        group.treeItem = nullptr;
        QCOMPARE(window.DelGroupOrg(group), 0);
        QCOMPARE(SignalNames(recorder),
                 (QStringList{"sig_DelDevTreeItem", "sig_DelDevice", "sig_DelGroupOrg", "sig_showTipMessage"}));
        QCOMPARE(TakePosted(MSG_LOGOUT_DEVICE).size(), 1);
    }

    void forwardersChooseTheSignalByWindowType()
    {
        FatherTabWidget window;
        WindowRecorder recorder;
        recorder.WatchSignals(&window);
        // Type 0 gives sig_resetWnd and type 1 gives sig_resetAlarmWnd; type 7 emits nothing, so
        // the list holds two reset signals.
        window.ResetWnd(3, 0);
        window.ResetWnd(4, 1);
        window.ResetWnd(5, 7);
        // Types 0, 2, 4 and 5 give the plain, Playback, CFG and Emap signals in that order; type 3
        // adds none.
        window.EnableRefresWnd(1, false, 0);
        window.EnableRefresWnd(1, false, 2);
        window.EnableRefresWnd(1, false, 4);
        window.EnableRefresWnd(1, false, 5);
        window.EnableRefresWnd(1, false, 3);
        // Only one of the two LogoutDevice calls emits, which makes sig_LogoutDevice the last and
        // only logout entry.
        window.LogoutDevice(1, 2, false);
        window.LogoutDevice(1, 2, true);
        QCOMPARE(SignalNames(recorder),
                 (QStringList{"sig_resetWnd", "sig_resetAlarmWnd", "sig_EnableRefresWnd", "sig_PlaybackEnableRefresWnd",
                              "sig_CFGEnableRefresWnd", "sig_EmapEnableRefresWnd", "sig_LogoutDevice"}));
    }

    void timeCheck_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("posts");
        // 2024-01-31 is a Wednesday (3).
        QTest::newRow("every day at that minute") << true << 0 << "03:00" << 1;
        QTest::newRow("on Wednesday") << true << 3 << "03:00" << 1;
        QTest::newRow("on Monday") << true << 1 << "03:00" << 0;
        QTest::newRow("another minute") << true << 0 << "03:01" << 0;
        QTest::newRow("switched off") << false << 0 << "03:00" << 0;
    }
    void timeCheck()
    {
        QFETCH(bool, on);
        QFETCH(int, day);
        QFETCH(QString, time);
        QFETCH(int, posts);
        FatherTabWidget window;
        QCOMPARE(window.AddDevice(Device("On", "127.0.0.1", 9600)), 0);
        QCOMPARE(window.AddDevice(Device("Off", "127.0.0.1", 9601)), 0);
        const int on1 = IdOf(9600);
        // Only "On" has a login handle, so a sync post, when one is sent, must name that device.
        SetLoginHandle(on1, 4);
        CAppContext *context = CAppContext::GetInstance();
        context->m_bTimeSync = on;
        context->m_nTimeSyncDay = day;
        context->m_strTimeSyncTime = time;
        TakePosted(-1);
        // The check is given a fixed moment, so its result does not depend on the clock.
        HandlerOf<CDeviceTimeCheck>(window)->Check(QDateTime(QDate(2024, 1, 31), QTime(3, 0, 40)));
        const QList<Inner_Msg_t> sync = TakePosted(MSG_SYNC_TIME);
        QCOMPARE(sync.size(), posts);
        if (posts) {
            QCOMPARE(int(sync[0].param[MSG_PARAM_DEVICE]), on1);
            QCOMPARE(sync[0].kind, int(MSG_KIND_NOTIFY));
        }
        // Turns time sync back off so that no later test sends sync posts.
        context->m_bTimeSync = false;
    }

    // The page follows the real window's signals, for its own window ids only.
    void livePagesFollowTheWindowsBroadcasts()
    {
        FatherTabWidget window;
        CLiveViewWidget page0(0), page1(1);
        // Ids 1005 and 1002 reach page 1 as its windows 5 and 2, while ChangeShowWnd(9) changes
        // only page 0; page 1 keeps 4. QTRY polls while events are processed, because the pages
        // may get the broadcast after the call returns.
        window.SetWndTitle(1005, 0, QStringLiteral("Gate"));
        window.ChangeShowWnd(9);
        window.setActiceWnd(1002);
        QTRY_COMPARE(page1.Grid()->Title(5), QString("Gate"));
        QTRY_COMPARE(page1.Grid()->activeWndNo(), 2);
        QCOMPARE(page0.Grid()->Title(5), QString());
        QCOMPARE(page0.Grid()->ShowWndNo(), 9);
        QCOMPARE(page1.Grid()->ShowWndNo(), 4);
        QCOMPARE(page0.Grid()->activeWndNo(), 0);
        // A page's post reaches the router through the window.
        TakePosted(-1);
        // Makes window 0 active on page 0, then marks preview window 1 of page 0 as playing device
        // 5, so that the range change has a playing window to post for.
        page0.Grid()->sig_activeWnd(0);
        CPlayWndInfo *wnd = CAppContext::GetInstance()->GetPreviewWnd(0, 1);
        wnd->m_nPlayState = 1;
        wnd->m_nDeviceId = 5;
        page0.slot_RealRange(1, QPoint(1, 1), QPoint(9, 9));
        QCOMPARE(TakePosted(MSG_REALPLAY_DISPLAY_RANGE).size(), 1);
        // Clears the preview window's state so that no later test finds it playing.
        wnd->Reset();
    }
};

QTEST_MAIN(TestMainWindowServices)
#include "TestMainWindowServices.moc"
