// The live-view page driven offscreen: layouts and scales, broadcasts filtered by page, the side
// panel, the one-sound rule, the window buttons, snapshots, saved views, swaps and the mouse. The
// main window is a stand-in with the same signals; what the page and the controller post is kept.
#include <QtTest>

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "core/ToolFunctions.h"
#include "engine/TakeMsgs.h"
#include "model/CDataCenter.h"
#include "model/UserRights.h"
#include "model/XMLDeviceInfo.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CDeviceTreeCommands.h"
#include "pages/liveview/CLivePageHost.h"
#include "pages/liveview/CLiveViewRules.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "pages/liveview/COrganizationswnd.h"
#include "pages/liveview/CPTZwnd.h"
#include "pages/liveview/LiveViewPageFactory.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CLiveViewHost.h"
#include "video/CProcessMonitorProject.h"
#include "video/CProjectCommandHandler.h"
#include "video/CRealPlayHandle.h"
#include "video/RecordingBus.h"
#include "widgets/CDialogSeam.h"

#include "pages/liveview/CImageAdjustDialog.h"

#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

namespace {
// Set only by recordFailuresAreShown's "drive full" row and cleared again by init(); FakeSpace
// reads it on every call.
std::atomic<bool> g_full{false};
// The disk-space probe installed in initTestCase: it ignores the path, so every folder reports the
// same 1 TiB total (1 << 40) and either 64 GiB free (1 << 36) or none when g_full is set. It
// always returns true, so the probe never fails as a call; only the free space changes.
bool FakeSpace(const QString &, uint64_t *total, uint64_t *freeBytes)
{
    *total = 1ull << 40;
    *freeBytes = g_full ? 0 : 1ull << 36;
    return true;
}
} // namespace

// The main window as the pages see it: its broadcasts, its entry and the view reload; the pages'
// posts and the controller's (to the bus) are kept alike.
class FakeMainWindow : public QObject, public CLivePageHost, public CLiveViewHost, public KeptBusPosts
{
    Q_OBJECT
public:
    // Parented to the fake window, so Qt deletes it with the window; tests emit on it to reach
    // every page connected to the main window's broadcasts.
    CBroadcasts *broadcasts = new CBroadcasts(this);
    // Counts updateView calls, which the pages make after a view is saved; init() sets it back to
    // 0.
    int viewReloads = 0;
    // Not reset by init(); broadcastsReachOnlyTheirPage expects exactly 1 because it is the only
    // test that clicks the map button.
    int emapShown = 0;

    // Returns itself, so whatever a page connects on the main window connects to this object.
    QObject *MainWindow() override { return this; }
    // Nothing is sent or handled: a copy of the message goes into posted, the list that also keeps
    // the controller's bus posts, and the call reports 0.
    int PostLogicMsg(Inner_Msg_t *msg) override
    {
        posted << *msg;
        return 0;
    }
    void updateView() override { ++viewReloads; }
    void ShowEmap() override { ++emapShown; }

    // Hands the kept list to TakeMsgs with the id; the tests count the messages of one id after
    // each action.
    QList<Inner_Msg_t> Take(int msgId) { return TakeMsgs(posted, msgId); }
};

// One temporary folder and one fake main window serve every test; init() empties the shared window
// records and resets the context before each test, so a test sees only its own posts and windows.
class TestLiveViewWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Installed in initTestCase as the page host and as the real-play handle's host and bus, and
    // uninstalled in cleanupTestCase.
    FakeMainWindow m_window;
    // Ids the data center returned for the four devices added in initTestCase, which verifies each
    // is above 0.
    int m_gate = 0, m_nameless = 0, m_escaping = 0, m_pelmark = 0;

    CAppContext *Context() { return CAppContext::GetInstance(); }
    // The window record shared by the page and the controller; tests write its fields directly to
    // fake a window's state.
    CPlayWndInfo *Wnd(int page, int index) { return Context()->GetPreviewWnd(page, index); }

    // Adds a device at the loopback address with four channels and returns the data center's id
    // for it; fac picks the device's kind, 2 for three devices and 9 for Pelmark.
    int AddDevice(const char *name, int port, int fac)
    {
        // Cleared first so every field the test does not set starts empty rather than holding
        // stack leftovers.
        DEVICE_INFO d;
        d.Clear();
        // qstrncpy stops at the buffer size and always ends the string, so a long name is cut, not
        // overrun.
        qstrncpy(d.DevName, name, sizeof d.DevName);
        qstrncpy(d.Adress, "127.0.0.1", sizeof d.Adress);
        d.Port = port;
        d.DevFac = fac;
        d.TotalChannel = 4;
        // Channel 4 is the device's own screen.
        d.ResolutionWidth = 1920;
        // 1920 by 1080 is the size the device reports; snapshots and recordings are not checked
        // against it here.
        d.ResolutionHeight = 1080;
        return CDataCenter::GetInstance()->AddDevice(&d, 0);
    }

    // Window `index` of `page` shows channel `channel` of `device`, opened by the operator (kind 1)
    // or by a tour (kind 3); its stream is open.
    CPlayWndInfo *Show(int page, int index, int device, int channel, int kind = 1)
    {
        // Fakes a window that is already playing: play state 1, mode 1, stream type 1 (main
        // stream) and open parameter 1, all written into the shared record.
        CPlayWndInfo *wnd = Wnd(page, index);
        wnd->m_nPlayState = 1;
        wnd->m_nMode = 1;
        wnd->m_nWndKind = kind;
        wnd->m_nStreamType = 1;
        wnd->m_nDeviceId = device;
        wnd->m_nChannel = channel;
        wnd->m_nOpenParam = 1;
        // The page also checks the data center's stream state of the channel, so Show marks the
        // channel open there too; swaps' "closed" row overwrites it with a default state to fake a
        // closed stream.
        ChannelStreamState open;
        open.isOpen = 1;
        open.streamType = 1;
        // The state is keyed by device and channel, not by window, so two windows showing the same
        // channel share it.
        CDataCenter::GetInstance()->SetChannelStreamState(CDataCenter::ChannelKey(device, channel), open);
        return wnd;
    }

private slots:
    // Order matters: the default device file must be in the folder before SetOrgDir and LoadAll
    // read it, and the devices are added only after the load.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The data center's organization folder lives in the temporary folder, so nothing outside
        // it is read or written.
        QDir(m_dir.path()).mkpath("Organization");
        XMLDeviceInfo::CreateDefaultFile(m_dir.filePath("Organization"));
        CDataCenter *center = CDataCenter::GetInstance();
        center->SetOrgDir(m_dir.filePath("Organization"));
        center->LoadAll();
        // Three devices of kind 2 and one of kind 9; rows that need a device that cannot swap or
        // lacks an item in the window menu use the kind-9 device.
        m_gate = AddDevice("Gate", 9001, 2);
        m_nameless = AddDevice("", 9002, 2);
        // A name holding path separators: snapshotNames expects them turned into underscores so
        // the picture stays inside the pictures folder.
        m_escaping = AddDevice("../../etc/x", 9003, 2);
        m_pelmark = AddDevice("Pelmark", 9004, 9);
        QVERIFY(m_gate > 0 && m_nameless > 0 && m_escaping > 0 && m_pelmark > 0);
        // What the login gives the built-in administrator.
        Context()->m_nMenuRights = UserRights::kAllMenuRights;
        Context()->m_mapChannelRights = UserRights::AdminChannelMap();
        // The page host, the real-play handle's host and its bus all point at m_window, so posts
        // from the page and from the controller end up in the same kept list.
        CLiveViewWidget::SetPageHost(&m_window);
        CRealPlayHandle::GetInstance()->SetHost(&m_window);
        CRealPlayHandle::GetInstance()->SetBus(m_window.Bus());
        // Every free-space check during the run goes through FakeSpace, so the record tests can
        // fake a full drive.
        SetDiskSpaceProbe(FakeSpace);
    }
    // Undoes initTestCase: the handle's host and bus are cleared before the handle and the data
    // center are released, and the disk probe goes back to none.
    void cleanupTestCase()
    {
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
        CRealPlayHandle::ReleaseInstance();
        CLiveViewWidget::SetPageHost(nullptr);
        SetDiskSpaceProbe(nullptr);
        CDataCenter::ReleaseInstance();
    }
    void init()
    {
        // Four pages, 0 to 3 (CreateLiveViewPage(4) returns null), each with PAGE_WINDOWS window
        // records.
        for (int page = 0; page < 4; ++page)
            for (int i = 0; i < CLiveViewRules::PAGE_WINDOWS; ++i)
                Wnd(page, i)->Reset();
        // 0 means no two-way talk is running; oneWindowPlaysSound sets a device here to silence
        // the windows.
        Context()->m_nTalkDevice = 0;
        Context()->m_nScale = 0;
        // Both folders are only named, not made: snapshotNames checks that the pictures folder is
        // created on demand.
        Context()->m_strPicturePath = m_dir.filePath("pictures");
        Context()->m_strHandleRecordPath = m_dir.filePath("records");
        Context()->m_nPictureFormat = 0;
        // The active window of every page goes back to window 0.
        for (int &active : Context()->m_nActiveWnd)
            active = 0;
        g_full = false;
        // Emptied so each test counts only the messages it caused.
        m_window.posted.clear();
        m_window.viewReloads = 0;
        // Without a view saver nothing is saved, and without a PTZ control no command goes out;
        // the tests that need them install their own.
        CLiveViewWidget::SetViewSaver(nullptr);
        CLiveViewWidget::SetPtzControl(nullptr);
    }

    // Each requested count is rounded up to the next layout of 1, 4, 6, 8, 9, 16, 36 or 64
    // windows: 5 gives 6, 10 gives 16, 37 gives 64, 0 gives 1, and 75 is capped at 64.
    void layoutSizes_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shown");
        const int table[][2] = {{0, 1},   {1, 1},   {2, 4},   {4, 4},   {5, 6},   {7, 8},  {9, 9},
                                {10, 16}, {16, 16}, {17, 36}, {36, 36}, {37, 64}, {75, 64}};
        for (const auto &row : table)
            QTest::addRow("%d windows", row[0]) << row[0] << row[1];
    }
    void layoutSizes()
    {
        QFETCH(int, asked);
        QFETCH(int, shown);
        CLiveViewWidget page(0);
        page.setPageNum(asked);
        // setPageNum changes both the grid's shown count and the context's live window count; both
        // are checked.
        QCOMPARE(page.Grid()->ShowWndNo(), shown);
        QCOMPARE(Context()->m_nLiveWndCount, shown);
    }

    // The factory builds a page for index 2 with a grid of 75 windows, of which 4 are shown at
    // first.
    void startsWithFourWindowsRegisteredAsRenderTargets()
    {
        // The page is owned by unique_ptr and deleted when the test ends.
        std::unique_ptr<QWidget> made(CreateLiveViewPage(2));
        auto *page = qobject_cast<CLiveViewWidget *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->PageIndex(), 2);
        QCOMPARE(page->Grid()->ShowWndNo(), 4);
        QCOMPARE(page->Grid()->WndCount(), 75);
        // Windows 0 and 74, the first and last of the grid, are checked: each record holds the
        // grid's widget and handle for its window, shown or not.
        for (int i : {0, 74}) {
            QCOMPARE(Wnd(2, i)->m_pWnd, static_cast<QWidget *>(page->Grid()->GetHWND(i)));
            QCOMPARE(Wnd(2, i)->m_hWnd, page->Grid()->GetWndHandle(i));
        }
        // Tours run on the first page only.
        QVERIFY(page->findChild<QPushButton *>("btnTourPlan")->isHidden());
        // There are four pages, 0 to 3, so index 4 yields no page.
        QVERIFY(!CreateLiveViewPage(4));
    }

    // The tour list offers the plans; the button starts the chosen one and stops it; a list
    // without plans starts nothing; while a tour runs the list stays as it was started from.
    void tourListAndButton()
    {
        // Plans are cleared first so the tour list starts empty whatever ran before.
        XMLMonitorScheme *scheme = CDataCenter::GetInstance()->GetMonitorScheme();
        scheme->ClearPlans();
        std::unique_ptr<QWidget> made(CreateLiveViewPage(0));
        auto *page = qobject_cast<CLiveViewWidget *>(made.get());
        auto *combo = page->findChild<QComboBox *>("cmbTourPlan");
        auto *button = page->findChild<QPushButton *>("btnTourPlan");
        CProcessMonitorProject *runner = CProjectCommandHandler::GetInstance()->Runner();
        // With no plans the button stays unchecked, no plan runs (NO_PLAN) and the context's
        // running flag stays 0.
        QCOMPARE(combo->count(), 0);
        button->click();
        QVERIFY(!button->isChecked());
        QCOMPARE(runner->RunningPlanId(), int(CProcessMonitorProject::NO_PLAN));
        QCOMPARE(Context()->m_nTourRunning, 0);

        // AddPlan returns the new plan; its id is what the runner and the context report once it
        // runs.
        const int first = scheme->AddPlan("first")->GetId();
        page->slot_updateCmbTourPlan();
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("first"));
        button->click();
        QVERIFY(button->isChecked());
        QVERIFY(!combo->isEnabled());
        QCOMPARE(runner->RunningPlanId(), first);
        QCOMPARE(Context()->m_nTourRunning, 1);
        QCOMPARE(Context()->m_nTourPlanId, first);
        QCOMPARE(QString::fromStdString(Context()->m_strTourPlanName), QStringLiteral("first"));
        // A plan added while a tour runs does not appear: the list keeps the one entry it was
        // started from.
        const int second = scheme->AddPlan("second")->GetId();
        page->slot_updateCmbTourPlan();
        QCOMPARE(combo->count(), 1);

        // Stopping re-enables the list and refreshes it, now with 2 entries, and the context's
        // plan id goes back to -1.
        button->click();
        QVERIFY(!button->isChecked());
        QVERIFY(combo->isEnabled());
        QCOMPARE(combo->count(), 2);
        QCOMPARE(runner->RunningPlanId(), int(CProcessMonitorProject::NO_PLAN));
        QCOMPARE(Context()->m_nTourRunning, 0);
        QCOMPARE(Context()->m_nTourPlanId, -1);

        // The start-up restore's entry: by plan id, on the first page only.
        std::unique_ptr<QWidget> other(CreateLiveViewPage(1));
        // Page 1 ignores a start by id; only page 0 runs tours.
        qobject_cast<CLiveViewWidget *>(other.get())->StartTourPlan(second);
        QCOMPARE(runner->RunningPlanId(), int(CProcessMonitorProject::NO_PLAN));
        // A start by id checks the button and selects the plan's name in the list, as a click
        // would.
        page->StartTourPlan(second);
        QVERIFY(button->isChecked());
        QCOMPARE(runner->RunningPlanId(), second);
        QCOMPARE(combo->currentText(), QStringLiteral("second"));
        page->StartTourPlan(-99); // no such plan: the tour runs on
        QCOMPARE(runner->RunningPlanId(), second);
        button->click();
        QCOMPARE(runner->RunningPlanId(), int(CProcessMonitorProject::NO_PLAN));
        // Plans are cleared again so later tests start without any.
        scheme->ClearPlans();
    }

    void madePageHoldsTheTreeOfItsPageInItsSidePanel()
    {
        std::unique_ptr<QWidget> made(CreateLiveViewPage(1));
        auto *page = qobject_cast<CLiveViewWidget *>(made.get());
        // LiveViewPageTree gives the organization tree the factory put in the page's side panel;
        // for a null page it gives null.
        COrganizationswnd *tree = LiveViewPageTree(page);
        QVERIFY(tree);
        QCOMPARE(tree->page(), 1);
        QCOMPARE(tree->parentWidget(), page->findChild<QFrame *>("frameOrganizations"));
        QVERIFY(!LiveViewPageTree(nullptr));
        // "Open all" reads the count back at once: the layout has changed when the request returns.
        emit tree->commands()->sig_ChangeWndNum(9);
        QCOMPARE(page->Grid()->ShowWndNo(), 9);
        QCOMPARE(Context()->m_nLiveWndCount, 9);
    }

    // The saved scale is an index into the ten list entries, not a grid scale value: index 0 is
    // Original (0), index 2 shows 4:3 and gives 3, index 9 shows 9:64 and gives 10, while index 1
    // gives 1.
    void savedScaleIsAnIndexIntoTheList_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("original") << 0 << CInitLanguage::GetInstance()->translate("LiveView.Original") << 0;
        QTest::newRow("4:3") << 2 << "4:3" << 3;
        QTest::newRow("9:64") << 9 << "9:64" << 10;
    }
    void savedScaleIsAnIndexIntoTheList()
    {
        QFETCH(int, saved);
        QFETCH(QString, text);
        QFETCH(int, value);
        Context()->m_nScale = saved;
        CLiveViewWidget page(0);
        auto *scale = page.findChild<QComboBox *>("cmbScale");
        QCOMPARE(scale->count(), 10);
        QCOMPARE(scale->currentText(), text);
        // Windows 0, 33 and 74 are checked, so the saved scale reaches windows outside the shown
        // layout too.
        for (int i : {0, 33, 74})
            QCOMPARE(int(page.Grid()->getScaseType(i)), value);
        scale->setCurrentIndex(1);
        // Choosing an entry applies it to every window, window 60 included.
        QCOMPARE(int(page.Grid()->getScaseType(60)), 1);
    }

    // Window ids carry the page: 1000 times the page plus the index, so 1005 is page 1 window 5
    // and a bare 5 is page 0 window 5.
    void broadcastsReachOnlyTheirPage()
    {
        CLiveViewWidget page0(0), page1(1);
        emit m_window.broadcasts->sig_SetWndTitle(1005, 0, "Lobby");
        emit m_window.broadcasts->sig_SetWndTitle(5, 0, "Gate");
        // A second argument of 1 (the alarm window kind) sets no title on the live page.
        emit m_window.broadcasts->sig_SetWndTitle(6, 1, "alarm window");
        QCOMPARE(page1.Grid()->Title(5), QString("Lobby"));
        QCOMPARE(page0.Grid()->Title(5), QString("Gate"));
        QCOMPARE(page0.Grid()->Title(6), QString());

        // 1003 makes window 3 active on page 1 only; page 0 keeps its active window 0.
        emit m_window.broadcasts->sig_setActiceWnd(1003);
        QCOMPARE(page1.Grid()->activeWndNo(), 3);
        QCOMPARE(page0.Grid()->activeWndNo(), 0);
        const int before = page1.Grid()->FunctionParam(2);
        // A bare window index here reaches page 0 only; page 1 keeps its value.
        emit m_window.broadcasts->sig_SetFunctionParam(2, 1);
        QCOMPARE(page0.Grid()->FunctionParam(2), 1);
        QCOMPARE(page1.Grid()->FunctionParam(2), before);

        // The layout change reaches page 0 only; page 1 stays at 4 windows.
        emit m_window.broadcasts->sig_ChangeShowWnd(9);
        QCOMPARE(page0.Grid()->ShowWndNo(), 9);
        QCOMPARE(page1.Grid()->ShowWndNo(), 4);
        // The volume goes to both pages.
        emit m_window.broadcasts->sig_setVoice(7);
        QCOMPARE(page0.Grid()->VoiceValue(0), 7);
        QCOMPARE(page1.Grid()->VoiceValue(0), 7);
        // 1001 turns off refreshing for page 1 window 1 only.
        emit m_window.broadcasts->sig_EnableRefresWnd(1001, false);
        QVERIFY(!page1.Grid()->RefreshEnabled(1));
        QVERIFY(page0.Grid()->RefreshEnabled(1));

        // The map button is handed to the host's ShowEmap.
        QTest::mouseClick(page0.findChild<QPushButton *>("btnEmap"), Qt::LeftButton);
        QCOMPARE(m_window.emapShown, 1);
    }

    void sidePanelSections()
    {
        CLiveViewWidget page(0);
        // Shown so that isVisible reflects each section; hidden widgets report false whatever
        // their own flag.
        page.show();
        auto *organizations = page.findChild<QFrame *>("frameOrganizations");
        auto *views = page.findChild<QFrame *>("frameView");
        auto *ptz = page.findChild<QFrame *>("framePTZ");
        // The organizations, views and PTZ sections are exclusive: one is shown at a time,
        // organizations by default.
        QVERIFY(organizations->isVisible() && !views->isVisible() && !ptz->isVisible());
        QTest::mouseClick(page.findChild<QPushButton *>("btnView"), Qt::LeftButton);
        QVERIFY(!organizations->isVisible() && views->isVisible());
        // The button of the section already shown flips too.
        QTest::mouseClick(page.findChild<QPushButton *>("btnView"), Qt::LeftButton);
        QVERIFY(organizations->isVisible() && !views->isVisible());
        // The PTZ section opens at a minimum height of 280.
        QTest::mouseClick(page.findChild<QPushButton *>("btnPTZ"), Qt::LeftButton);
        QVERIFY(ptz->isVisible());
        QCOMPARE(ptz->minimumHeight(), 280);

        // The PTZ panel's call points: more functions, and a refresh for the active window.
        QList<int> refreshed;
        CPTZwnd panel(0);
        // The second argument is called with the index of each window that becomes active; the
        // third, left null here, is the mouse-toggle callback used by mousePtz.
        page.SetPtzPanel(
            &panel, [&](int w) { refreshed << w; }, nullptr);
        // Each "more functions" request flips the section's minimum height between 280 and 320.
        emit panel.sig_MoreFunctions();
        QCOMPARE(ptz->minimumHeight(), 320);
        emit panel.sig_MoreFunctions();
        QCOMPARE(ptz->minimumHeight(), 280);
        // Activating window 2 calls the refresh callback with 2.
        page.Grid()->sig_activeWnd(2);
        QCOMPARE(refreshed, QList<int>{2});
        panel.setParent(nullptr);
    }

    // Only one window may play sound: turning it on in window 3 turns it off in window 1, clears
    // window 1's button and posts a single sound-on for channel 3.
    void oneWindowPlaysSound()
    {
        CLiveViewWidget page(0);
        CPlayWndInfo *other = Show(0, 1, m_gate, 1);
        other->m_bSound = true;
        // Window 1's button is set by hand so the test can see the page clear it.
        page.Grid()->SetWndBtnState(1, Btn_Sound, 1);
        CPlayWndInfo *wnd = Show(0, 3, m_gate, 3);
        page.slot_OnWndBtnClick(3, Btn_Sound);
        // Turning sound on also marks the volume as asked for.
        QVERIFY(wnd->m_bSound && wnd->m_bVolumeAsked);
        QVERIFY(!other->m_bSound);
        QCOMPARE(page.Grid()->GetWndBtnState(3, Btn_Sound), 1);
        QCOMPARE(page.Grid()->GetWndBtnState(1, Btn_Sound), 0);
        const QList<Inner_Msg_t> on = m_window.Take(MSG_REALPLAY_SOUND_ON);
        QCOMPARE(on.size(), 1);
        QCOMPARE(int(LiveSound::channel(on[0])), 3);

        // Off again.
        page.slot_OnWndBtnClick(3, Btn_Sound);
        QVERIFY(!wnd->m_bSound && !wnd->m_bVolumeAsked);
        QCOMPARE(m_window.Take(MSG_REALPLAY_SOUND_OFF).size(), 1);
        QCOMPARE(page.Grid()->GetWndBtnState(3, Btn_Sound), 0);

        // A two-way talk keeps every window quiet.
        Context()->m_nTalkDevice = m_gate;
        // With a talk running, the sound button is set back to 0 and no sound-on is posted.
        page.Grid()->SetWndBtnState(3, Btn_Sound, 1);
        page.slot_OnWndBtnClick(3, Btn_Sound);
        QVERIFY(!wnd->m_bSound);
        QCOMPARE(page.Grid()->GetWndBtnState(3, Btn_Sound), 0);
        QCOMPARE(m_window.Take(MSG_REALPLAY_SOUND_ON).size(), 0);
    }

    // Activating a window whose record has sound on makes it the page's active window and posts a
    // sound-on once; activating it again posts nothing.
    void activatingAWindowFollowsItsSound()
    {
        CLiveViewWidget page(0);
        CPlayWndInfo *wnd = Show(0, 2, m_gate, 0);
        wnd->m_bSound = true;
        page.Grid()->sig_activeWnd(2);
        QCOMPARE(Context()->m_nActiveWnd[0], 2);
        QCOMPARE(m_window.Take(MSG_REALPLAY_SOUND_ON).size(), 1);
        // The same window again starts nothing.
        page.Grid()->sig_activeWnd(2);
        QCOMPARE(m_window.Take(MSG_REALPLAY_SOUND_ON).size(), 0);
    }

    // On window 1, which shows no video, every video button does nothing: no post and no dialog.
    // Saving the view still works.
    void buttonsNeedVideoButSaveView()
    {
        CLiveViewWidget page(0);
        QList<QList<LiveViewWindowEntry>> saved;
        CLiveViewWidget::SetViewSaver([&](int count, const QList<LiveViewWindowEntry> &windows) {
            saved << windows;
            // The saver reports success only for a 4-window layout, which is the page's default,
            // so the view reload runs once.
            return count == 4;
        });
        for (Btn_type_EX button : {Btn_Record, Btn_Snapshot, Btn_Sound, Btn_Replay, Btn_Zoom, Btn_Close})
            page.slot_OnWndBtnClick(1, button);
        QVERIFY(m_window.posted.isEmpty());
        // No Scope is open here, so shown() reads whatever the seam holds; it must be empty.
        QCOMPARE(CDialogSeam::shown().size(), 0);
        page.slot_OnWndBtnClick(1, Btn_SaveView);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(m_window.viewReloads, 1);
    }

    // With every view id given out, the save-view button tells the operator and saves nothing.
    void saveViewRefusedWhenEveryIdIsGivenOut()
    {
        // The data folder and view file paths are saved and pointed into the temporary folder,
        // then restored before the first compare.
        CAppContext *context = Context();
        const QString dataDir = context->m_strDataDir;
        const QString viewInfo = context->m_strViewInfoPath;
        context->m_strDataDir = m_dir.path();
        context->m_strViewInfoPath = m_dir.filePath("viewinfo.xml");
        // MaxID is already the largest int, so no new view id can be given out.
        const QByteArray full = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ViewInfo><MaxID value=\"2147483647\" />"
                                "<ViewGroud><Groud id=\"0\" Name=\"g\" /></ViewGroud><View /></ViewInfo>\n";
        QFile file(context->m_strViewInfoPath);
        // Truncate drops whatever an earlier run left; the write must store every byte.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(full) == full.size());
        file.close();
        CLiveViewWidget page(0);
        int saved = 0;
        // Counts calls to the saver; a refused save must not call it at all.
        CLiveViewWidget::SetViewSaver([&saved](int, const QList<LiveViewWindowEntry> &) { return ++saved > 0; });
        CDialogSeam::Scope seam;
        // The save button is found on the grid's button strip by its object name and clicked like
        // the operator would.
        auto *save = page.Grid()->findChild<QAbstractButton *>(QStringLiteral("stripBtn_10"));
        QVERIFY(save);
        save->click();
        // The shown dialogs are taken before the paths are restored: a failing QCOMPARE returns
        // from the test, and restoring first keeps later tests off this file.
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        context->m_strDataDir = dataDir;
        context->m_strViewInfoPath = viewInfo;
        QCOMPARE(saved, 0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 CInitLanguage::GetInstance()->translate(QStringLiteral("LiveView.Every view id has been given out.")));
        QCOMPARE(m_window.viewReloads, 0);
    }

    // Only operator windows inside the layout are saved: window 1 is a tour's and window 5 lies
    // outside the 4 shown, so windows 0 and 3 remain, each with its device, channel, play state
    // and stream type.
    void savedViewsKeepTheOperatorsWindows()
    {
        CLiveViewWidget page(0);
        Show(0, 0, m_gate, 2);
        Show(0, 1, m_gate, 1, 3); // a tour's
        // Window 3 uses the sub stream (type 2), which the saved entry keeps.
        Show(0, 3, m_nameless, 0)->m_nStreamType = 2;
        Show(0, 5, m_gate, 3); // outside the layout of 4
        const QList<LiveViewWindowEntry> windows = page.ViewWindows();
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows[0].wndNo, 0);
        QCOMPARE(windows[0].devId, m_gate);
        QCOMPARE(windows[0].channelNo, 2);
        QCOMPARE(windows[0].playStatus, 1);
        QCOMPARE(windows[1].wndNo, 3);
        QCOMPARE(windows[1].realPlayType, 2);
        // Without a view store nothing is saved.
        page.SaveView();
        // No view store is installed by init(), so SaveView saves nothing and no reload runs.
        QCOMPARE(m_window.viewReloads, 0);
    }

    void snapshotNames_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        // "Channel" is the translation of "LiveView.Channel".
        QTest::newRow("name, jpg") << "gate" << 0 << "Gate_Channel_2-*.jpg";
        // The picture format chooses the extension: 0 gives jpg, 1 gives bmp.
        QTest::newRow("bmp") << "gate" << 1 << "Gate_Channel_2-*.bmp";
        // The nameless device's pictures use its address in place of a name.
        QTest::newRow("address when nameless") << "nameless" << 0 << "127.0.0.1_Channel_2-*.jpg";
        // "../../etc/x" becomes ".._.._etc_x": the slashes turn into underscores and the dots
        // stay, so the file cannot leave the pictures folder.
        QTest::newRow("separators stay inside") << "escaping" << 0 << ".._.._etc_x_Channel_2-*.jpg";
    }
    // Channel numbers are shown from 1: the window opens channel 1, and the expected name says
    // Channel_2.
    void snapshotNames()
    {
        QFETCH(QString, device);
        QFETCH(int, format);
        QFETCH(QString, name);
        // The translated word replaces "Channel" so the pattern matches whatever language the run
        // uses.
        name.replace("Channel", CInitLanguage::GetInstance()->translate("LiveView.Channel"));
        // Maps the row's device label to one of the ids added in initTestCase.
        const int id = device == "gate" ? m_gate : device == "nameless" ? m_nameless : m_escaping;
        Context()->m_nPictureFormat = format;
        CLiveViewWidget page(0);
        Show(0, 2, id, 1);
        page.slot_OnWndBtnClick(2, Btn_Snapshot);
        const QList<Inner_Msg_t> shots = m_window.Take(MSG_REALPLAY_SNAPSHOT);
        QCOMPARE(shots.size(), 1);
        QCOMPARE(int(LiveSnapshot::pictureFormat(shots[0])), format);
        // The snapshot request carries the full file path in its first text field.
        const QFileInfo path(QString::fromUtf8(shots[0].text[0]));
        // Comparing absolute folders catches a name that climbs out of the pictures folder.
        QCOMPARE(path.absolutePath(), QDir(m_dir.filePath("pictures")).absolutePath());
        QVERIFY2(
            QRegularExpression(QRegularExpression::wildcardToRegularExpression(name)).match(path.fileName()).hasMatch(),
            qPrintable(path.fileName()));
        // After the dash comes a timestamp of eight digits, an underscore and six digits, then the
        // extension.
        QVERIFY(QRegularExpression("-\\d{8}_\\d{6}\\.").match(path.fileName()).hasMatch());
        // The folder is made when it is missing.
        QVERIFY(QDir(m_dir.filePath("pictures")).exists());

        // A device the data center does not know takes no picture.
        Show(0, 3, 999999, 0);
        // Device 999999 was never added, so the click posts no snapshot.
        page.slot_OnWndBtnClick(3, Btn_Snapshot);
        QCOMPARE(m_window.Take(MSG_REALPLAY_SNAPSHOT).size(), 0);
    }

    void recordFailuresAreShown_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("text");
        // An empty record path has no folder, and the operator is told so.
        QTest::newRow("no folder") << "" << false << "LiveView.The directory is not exist!";
        // A real folder but a drive FakeSpace reports as full.
        QTest::newRow("drive full") << "records" << true << "LiveView.There is no enough disk space!";
    }
    void recordFailuresAreShown()
    {
        QFETCH(QString, folder);
        QFETCH(bool, full);
        QFETCH(QString, text);
        // An empty folder name gives an empty path, not the temporary folder itself.
        Context()->m_strHandleRecordPath = folder.isEmpty() ? QString() : m_dir.filePath(folder);
        g_full = full;
        CDialogSeam::Scope seam;
        CLiveViewWidget page(0);
        Show(0, 0, m_gate, 0);
        page.slot_OnWndBtnClick(0, Btn_Record);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        // The failure is shown in a CInformation dialog, and no recording is asked for.
        QCOMPARE(shown[0].className, QString("CInformation"));
        QCOMPARE(shown[0].text, CInitLanguage::GetInstance()->translate(text));
        QCOMPARE(m_window.Take(MSG_REALPLAY_START_RECORD).size(), 0);
    }

    // With a folder and free space the recording starts straight away, with no dialog.
    void recordingStartsWithoutABox()
    {
        CDialogSeam::Scope seam;
        CLiveViewWidget page(0);
        Show(0, 0, m_gate, 0);
        page.slot_OnWndBtnClick(0, Btn_Record);
        QCOMPARE(CDialogSeam::takeShown().size(), 0);
        QCOMPARE(m_window.Take(MSG_REALPLAY_START_RECORD).size(), 1);
    }

    // Closing a recording window asks first: answer 1 goes on and closes the video, answer 0 keeps
    // it.
    void closingARecordingWindowAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("closes");
        QTest::newRow("continue") << 1 << 1;
        QTest::newRow("cancel keeps the video") << 0 << 0;
    }
    void closingARecordingWindowAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, closes);
        CDialogSeam::Scope seam;
        CLiveViewWidget page(0);
        CPlayWndInfo *wnd = Show(0, 4, m_gate, 0);
        wnd->m_bRecording = true;
        wnd->m_nMouseMode = 2;
        // The answer is set before the click so the dialog returns it without waiting for the
        // operator.
        CDialogSeam::answerResult(answer);
        page.slot_OnWndBtnClick(4, Btn_Close);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), 1);
        // The question offers a cancel button.
        QVERIFY(shown[0].buttons.contains("btnCancel"));
        int closed = 0;
        // Counts only the close requests for the gate device.
        for (const Inner_Msg_t &m : m_window.Take(MSG_REALPLAY_CLOSE))
            closed += int(LiveClose::device(m)) == m_gate;
        QCOMPARE(closed, closes);
        // Either answer ends the window's mouse mode and function parameter at -1.
        QCOMPARE(wnd->m_nMouseMode, -1);
        QCOMPARE(page.Grid()->FunctionParam(4), -1);
    }

    // A swap goes out only when the source shows video on an open stream, the target is not a
    // tour's window, the channel is not in instant replay and the device's kind can swap.
    void swaps_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("video onto an empty window") << "empty" << true;
        QTest::newRow("two videos") << "two" << true;
        QTest::newRow("onto a tour window") << "tour" << false;
        QTest::newRow("in instant replay") << "replay" << false;
        QTest::newRow("adapter that cannot swap") << "fac9" << false;
        QTest::newRow("stream not open") << "closed" << false;
        QTest::newRow("two empty windows") << "none" << false;
    }
    void swaps()
    {
        QFETCH(QString, setup);
        QFETCH(bool, swapped);
        CLiveViewWidget page(0);
        CDataCenter *center = CDataCenter::GetInstance();
        // The "none" row uses window 0 untouched, so neither window shows video; the "fac9" row
        // opens the Pelmark device.
        CPlayWndInfo *src = setup == "none" ? Wnd(0, 0) : Show(0, 0, setup == "fac9" ? m_pelmark : m_gate, 1);
        if (setup == "two")
            Show(0, 2, m_nameless, 0);
        if (setup == "tour")
            Show(0, 2, m_nameless, 0, 3);
        if (setup == "replay")
            center->SetInstantReplayState(CDataCenter::ChannelKey(m_gate, 1), 1, 0);
        if (setup == "closed")
            center->SetChannelStreamState(CDataCenter::ChannelKey(m_gate, 1), ChannelStreamState());
        // The source's mouse messages, record check and zoom mouse mode are set so the test can
        // see them move to window 2 on a swap.
        page.Grid()->setMousMsg(0, true);
        page.Grid()->SetBtnCheck(0, Btn_Record, true);
        src->m_nMouseMode = 2;
        page.slot_ExchangeDisplay(0, 2);
        // The replay mark is cleared before any compare, which could return early, so no later
        // test sees it.
        center->SetInstantReplayState(CDataCenter::ChannelKey(m_gate, 1), 0, 0);
        const QList<Inner_Msg_t> swaps = m_window.Take(MSG_REALPLAY_SWAP_WINDOW);
        QCOMPARE(swaps.size(), swapped ? 1 : 0);
        QCOMPARE(page.Grid()->mousMsg(2), swapped);
        QCOMPARE(page.Grid()->btncheck(2, Btn_Record), swapped);
        if (!swapped)
            return;
        const Inner_Msg_t &m = swaps[0];
        QCOMPARE(m.kind, int(MSG_KIND_REQUEST));
        QCOMPARE(int(LiveSwap::deviceA(m)), m_gate);
        QCOMPARE(int(LiveSwap::channelA(m)), 1);
        // The first window's widget pointer travels in the message as an intptr_t.
        QCOMPARE(LiveSwap::windowA(m), reinterpret_cast<intptr_t>(Wnd(0, 0)->m_pWnd));
        // On page 0 the window ids are the bare indexes 0 and 2.
        QCOMPARE(int(LiveSwap::windowIdA(m)), 0);
        QCOMPARE(int(LiveSwap::windowIdB(m)), 2);
        QCOMPARE(src->m_nMouseMode, 0);
        QCOMPARE(page.Grid()->FunctionParam(0), 0);
    }

    // On page 3 the ids add 3000: window 1 is 3001 and window 0 is 3000.
    void swapsUseWindowIdsOfThePage()
    {
        CLiveViewWidget page(3);
        Show(3, 1, m_gate, 0);
        page.slot_ExchangeDisplay(1, 0);
        const QList<Inner_Msg_t> swaps = m_window.Take(MSG_REALPLAY_SWAP_WINDOW);
        QCOMPARE(swaps.size(), 1);
        QCOMPARE(int(LiveSwap::windowIdA(swaps[0])), 3001);
        QCOMPARE(int(LiveSwap::windowIdB(swaps[0])), 3000);
    }

    void regionZoom()
    {
        CLiveViewWidget page(1);
        CPlayWndInfo *wnd = Show(1, 2, m_gate, 3);
        // The zoom button puts the window in mouse mode 2 and sets the grid's function parameter
        // to 2.
        page.slot_OnWndBtnClick(2, Btn_Zoom);
        QCOMPARE(wnd->m_nMouseMode, 2);
        QCOMPARE(page.Grid()->FunctionParam(2), 2);
        // A drawn rectangle posts one region-zoom notify naming channel 3, the device, window
        // index 2 and page 1.
        page.slot_RectanglePoint(2, QPoint(10, 20), QPoint(30, 40));
        const QList<Inner_Msg_t> zoom = m_window.Take(MSG_REALPLAY_REGION_ZOOM);
        QCOMPARE(zoom.size(), 1);
        QCOMPARE(zoom[0].kind, int(MSG_KIND_NOTIFY));
        QCOMPARE(int(LiveRegion::channel(zoom[0])), 3);
        QCOMPARE(int(LiveRegion::device(zoom[0])), m_gate);
        QCOMPARE(int(LiveRegion::windowIndex(zoom[0])), 2);
        QCOMPARE(int(LiveRegion::page(zoom[0])), 1);
        // Each corner travels as two int32 values, the first in text[0] and the second in text[1].
        int32_t points[2][2];
        memcpy(points[0], zoom[0].text[0], sizeof points[0]);
        memcpy(points[1], zoom[0].text[1], sizeof points[1]);
        QCOMPARE(points[0][0], 10);
        QCOMPARE(points[1][1], 40);

        // Left to right zooms in; right to left, or two zero points, switch it off.
        page.slot_RealRange(2, QPoint(10, 10), QPoint(50, 50));
        // The first range runs from x 10 to x 50 and turns the region on (1); this one runs back
        // from 50 to 10 and turns it off.
        page.slot_RealRange(2, QPoint(50, 10), QPoint(10, 50));
        page.slot_RealRange(2, QPoint(50, 10), QPoint(50, 50));
        // Equal x values (50 and 50) also count as off, and turning the zoom button off posts a
        // fourth range with zero points.
        page.slot_OnWndBtnClick(2, Btn_Zoom); // off: zero points
        const QList<Inner_Msg_t> range = m_window.Take(MSG_REALPLAY_DISPLAY_RANGE);
        QCOMPARE(range.size(), 4);
        QCOMPARE(QList<int>({int(LiveRegion::showRegion(range[0])), int(LiveRegion::showRegion(range[1])),
                             int(LiveRegion::showRegion(range[2])), int(LiveRegion::showRegion(range[3]))}),
                 QList<int>({1, 0, 0, 0}));
        // The range names the window by page id: page 1 window 2 is 1002.
        QCOMPARE(int(LiveRegion::windowId(range[0])), 1002);
        QCOMPARE(wnd->m_nMouseMode, 0);

        // Nothing for a window without video.
        page.slot_RectanglePoint(5, QPoint(1, 1), QPoint(9, 9));
        // Window 5 shows no video, so neither the rectangle nor the range posts anything.
        page.slot_RealRange(5, QPoint(1, 1), QPoint(9, 9));
        QVERIFY(m_window.posted.isEmpty());
    }

    void mousePtz()
    {
        CLiveViewWidget page(0);
        int toggles = 0;
        CPTZwnd panel(0);
        // The third argument is the callback that flips the panel's mouse button back.
        page.SetPtzPanel(&panel, nullptr, [&] { ++toggles; });
        // A window that was never opened flips the panel's button back.
        emit panel.sig_btnMouse();
        QCOMPARE(toggles, 1);
        CPlayWndInfo *wnd = Show(0, 0, m_gate, 0);
        // The window starts in zoom mode with the zoom button checked.
        wnd->m_nMouseMode = 2;
        page.Grid()->SetBtnCheck(0, Btn_Zoom, true);
        // Mouse PTZ first ends the zoom (one range message, zoom unchecked), then sets mouse mode
        // 1.
        page.slot_MousePtz();
        QCOMPARE(wnd->m_nMouseMode, 1);
        QCOMPARE(page.Grid()->FunctionParam(0), 1);
        // The zoom ends first.
        QCOMPARE(m_window.Take(MSG_REALPLAY_DISPLAY_RANGE).size(), 1);
        QVERIFY(!page.Grid()->btncheck(0, Btn_Zoom));
        // A second call turns mouse PTZ off, back to mode 0.
        page.slot_MousePtz();
        QCOMPARE(wnd->m_nMouseMode, 0);
        panel.setParent(nullptr);
    }

    void ptzPadCodes_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("code");
        // Pad commands 0 to 10 map to these codes by position; 11 and -1 fall outside the table
        // and give -1.
        const int codes[] = {8, 0, 1, 2, 3, 32, 34, 33, 35, 4, 5};
        for (int i = 0; i < 11; ++i)
            QTest::addRow("pad %d", i) << i << codes[i];
        QTest::newRow("pad 11") << 11 << -1;
        QTest::newRow("pad -1") << -1 << -1;
    }
    void ptzPadCodes()
    {
        QFETCH(int, command);
        QFETCH(int, code);
        CLiveViewWidget page(2);
        QList<QList<int>> sent;
        CLiveViewWidget::SetPtzControl([&](int p, int c, int v, int s) { sent << QList<int>{p, c, v, s}; });
        // Window 7 is not passed on: the control gets the page (2), the code, the value (1) and 0.
        page.Grid()->sig_SendPtzCommand(7, command, 1);
        QCOMPARE(sent, QList<QList<int>>{(QList<int>{2, code, 1, 0})});
    }

    // The device's own screen gets clicks of windows of the layout only.
    void remoteControlClicks_data()
    {
        // The active window index decides: with 4 windows shown, only 0 to 3 pass, so 3 clicks and
        // 4, 9 and -1 send nothing.
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("clicks");
        QTest::newRow("last window of the layout") << 3 << 1;
        QTest::newRow("index equal to the window count") << 4 << 0;
        QTest::newRow("beyond") << 9 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void remoteControlClicks()
    {
        QFETCH(int, active);
        QFETCH(int, clicks);
        CLiveViewWidget page(0);
        // The page is shown at a fixed size and must be exposed before the click.
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // All ten windows show channel 4, so whichever index is active, only its position in the
        // layout decides.
        for (int i = 0; i < 10; ++i)
            Show(0, i, m_gate, 4);
        Context()->m_nActiveWnd[0] = active;
        page.slot_MouseMsg(1, 0, QPoint(5, 5));
        QCOMPARE(m_window.Take(MSG_MOUSE_CLICK).size(), clicks);
    }

    void doubleClick()
    {
        CLiveViewWidget page(0);
        CPlayWndInfo *wnd = Show(0, 1, m_gate, 0);
        wnd->m_nMouseMode = 2;
        // While the window takes mouse messages, a double click changes nothing and posts nothing.
        page.Grid()->setMousMsg(1, true);
        page.slot_DbClickWnd(1);
        QCOMPARE(wnd->m_nMouseMode, 2);
        QVERIFY(m_window.posted.isEmpty());
        page.Grid()->setMousMsg(1, false);
        page.Grid()->SetBtnCheck(1, Btn_Zoom, true);
        // Without mouse messages and with zoom checked, a double click ends the zoom: mode 0,
        // button unchecked, one range message.
        page.slot_DbClickWnd(1);
        QCOMPARE(wnd->m_nMouseMode, 0);
        QVERIFY(!page.Grid()->btncheck(1, Btn_Zoom));
        QCOMPARE(m_window.Take(MSG_REALPLAY_DISPLAY_RANGE).size(), 1);
    }

    void closeAllWindows()
    {
        CLiveViewWidget page(0);
        Show(0, 0, m_gate, 0);
        // Window 9 lies outside the 4-window layout but is closed too.
        Show(0, 9, m_gate, 1)->m_nMouseMode = 1;
        // Closes every window with video: two close requests for the gate, play state 0, mouse
        // modes -1.
        page.slot_closeAllWnd();
        int closed = 0;
        for (const Inner_Msg_t &m : m_window.Take(MSG_REALPLAY_CLOSE))
            closed += int(LiveClose::device(m)) == m_gate;
        QCOMPARE(closed, 2);
        QCOMPARE(Wnd(0, 0)->m_nPlayState, 0);
        QCOMPARE(Wnd(0, 9)->m_nMouseMode, -1);
        // Window 74, the last of the grid, has its function parameter reset to -1 as well, though
        // it never showed video.
        QCOMPARE(page.Grid()->FunctionParam(74), -1);
    }

    void toolButtonsFollowTheActiveWindow()
    {
        CLiveViewWidget page(0);
        CPlayWndInfo *wnd = Show(0, 2, m_gate, 0);
        wnd->m_bRecording = true;
        wnd->m_bSound = true;
        page.Grid()->SetMessage(2, "old");
        // Activating window 2 sets its record and sound buttons from its record and clears its old
        // message.
        page.Grid()->sig_activeWnd(2);
        QCOMPARE(page.Grid()->GetWndBtnState(2, Btn_Record), 1);
        QCOMPARE(page.Grid()->GetWndBtnState(2, Btn_Sound), 1);
        QCOMPARE(page.Grid()->Message(2), QString());
    }

    // The window menu's items, by their data, submenus flattened; the title item has none.
    static QList<int> MenuData(QMenu *menu)
    {
        // Walks the menu in order, recursing into submenus; separators and items without data are
        // skipped, so the title item does not appear.
        QList<int> data;
        for (QAction *action : menu->actions()) {
            // A submenu's items take its place in the list, flattened.
            if (action->menu())
                data << MenuData(action->menu());
            else if (!action->isSeparator() && action->data().isValid())
                data << action->data().toInt();
        }
        return data;
    }
    static QAction *MenuItem(QMenu *menu, int data)
    {
        // Depth first: the first item in menu order whose data matches is returned, or null when
        // none does.
        for (QAction *action : menu->actions()) {
            if (action->menu()) {
                // A match inside a submenu is returned at once; otherwise the search goes on with
                // the next item.
                if (QAction *found = MenuItem(action->menu(), data))
                    return found;
            } else if (action->data().isValid() && action->data().toInt() == data) {
                return action;
            }
        }
        return nullptr;
    }

    void windowMenuEntries_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<QString>("recordText");
        // The ten scale items the menu always lists, in menu order.
        const QList<int> scales{12, 13, 15, 16, 17, 18, 19, 20, 21, 22};
        QTest::newRow("empty") << "empty" << (scales + QList<int>{5, 10}) << "";
        // With video the menu adds its own items before the scales and three more after; an empty
        // window offers only the scales and items 5 and 10.
        QTest::newRow("live") << "live" << (QList<int>{2, 3, 6, 413, 9, 305, 306} + scales + QList<int>{4, 5, 10})
                              << "LiveView.Start Record";
        QTest::newRow("recording") << "recording"
                                   << (QList<int>{2, 3, 6, 413, 9, 305, 306} + scales + QList<int>{4, 5, 10})
                                   << "LiveView.Stop Record";
        // The kind-9 device on channel 5 lists item 7 where the gate lists item 3.
        QTest::newRow("device without region zoom, remote control channel")
            << "pelmark" << (QList<int>{2, 6, 7, 413, 9, 305, 306} + scales + QList<int>{4, 5, 10})
            << "LiveView.Start Record";
    }
    void windowMenuEntries()
    {
        QFETCH(QString, window);
        QFETCH(QList<int>, items);
        QFETCH(QString, recordText);
        CLiveViewWidget page(0);
        if (window == "live" || window == "recording")
            Show(0, 3, m_gate, 1);
        if (window == "pelmark")
            Show(0, 3, m_pelmark, 5);
        // The data center's recording state of the gate's channel 1 chooses the record item's
        // text.
        const std::string key = CDataCenter::ChannelKey(m_gate, 1);
        CDataCenter::GetInstance()->SetChannelRecording(key, window == "recording" ? 1 : 0);
        std::unique_ptr<QMenu> menu(page.BuildWindowMenu(3));
        QVERIFY(menu);
        // The title names the window from 1: index 3 shows as Window:4.
        QCOMPARE(menu->actions().first()->text(), CInitLanguage::GetInstance()->translate("LiveView.Window") + ":4");
        QCOMPARE(MenuData(menu.get()), items);
        if (!recordText.isEmpty())
            QCOMPARE(MenuItem(menu.get(), 6)->text(), CInitLanguage::GetInstance()->translate(recordText));
        // The recording state goes back to 0 so later tests see the channel idle.
        CDataCenter::GetInstance()->SetChannelRecording(key, 0);
    }

    // Instant replay plays recordings: without the Playback menu right or the channel's Playback
    // right the menu does not offer it and the window button refuses it in words.
    void instantReplayNeedsThePlaybackRight_data()
    {
        // The menu rights are written to the context before the page is made, and the channel
        // right is keyed by the gate's channel 1.
        QTest::addColumn<int>("menuRights");
        QTest::addColumn<QString>("channelRight"); // of the gate's channel 1; empty: the administrator's map
        QTest::addColumn<bool>("allowed");
        const int all = UserRights::kAllMenuRights;
        QTest::newRow("administrator") << all << QString() << true;
        QTest::newRow("preview and playback") << int(UserRights::LiveView | UserRights::Playback) << "3" << true;
        QTest::newRow("role without playback") << int(all & ~UserRights::Playback) << "3" << false;
        QTest::newRow("channel without playback") << all << "1" << false;
    }
    void instantReplayNeedsThePlaybackRight()
    {
        QFETCH(int, menuRights);
        QFETCH(QString, channelRight);
        QFETCH(bool, allowed);
        Context()->m_nMenuRights = menuRights;
        // An empty channel right means the administrator's map; any other value replaces the whole
        // map with that one channel.
        Context()->m_mapChannelRights = channelRight.isEmpty()
            ? UserRights::AdminChannelMap()
            : QMap<QString, QString>{{UserRights::ChannelKey(m_gate, 1), channelRight}};
        CDialogSeam::Scope seam;
        CLiveViewWidget page(0);
        Show(0, 3, m_gate, 1);
        std::unique_ptr<QMenu> menu(page.BuildWindowMenu(3));
        QVERIFY(menu);
        // The replay item's presence in the menu must agree with the window button's result below.
        QCOMPARE(MenuData(menu.get()).contains(CLiveViewWidget::MENU_REPLAY), allowed);
        // When allowed, one replay start is posted and no dialog is shown; when refused, nothing
        // is posted and one dialog explains why.
        page.slot_OnWndBtnClick(3, Btn_Replay);
        QCOMPARE(m_window.Take(MSG_REPLAY_START).size(), allowed ? 1 : 0);
        const QList<CDialogSeam::Shown> shown = CDialogSeam::takeShown();
        QCOMPARE(shown.size(), allowed ? 0 : 1);
        if (!allowed)
            QCOMPARE(shown[0].text,
                     CInitLanguage::GetInstance()->translate(
                         "LiveView.Instant playback needs the playback right: ask an administrator."));
        // The administrator's rights go back for the tests that follow.
        Context()->m_nMenuRights = UserRights::kAllMenuRights;
        Context()->m_mapChannelRights = UserRights::AdminChannelMap();
    }

    void noWindowMenu()
    {
        CLiveViewWidget page(0);
        // A window taking mouse messages gets no menu.
        page.Grid()->setMousMsg(1, true);
        QVERIFY(!page.BuildWindowMenu(1));
        // The record still says video, but its device is gone.
        Show(0, 2, 987654, 0);
        // The record says video, but device 987654 is unknown, so no menu is built.
        QVERIFY(!page.BuildWindowMenu(2));
        QVERIFY(!page.BuildWindowMenu(-1));
        // Indexes outside the grid's 0 to 74 give no menu.
        QVERIFY(!page.BuildWindowMenu(75));
    }

    // The reply of a switch finds its window by page and index: on page 2, window 1 is 2001, not
    // window 1 of page 0.
    void streamSwitchNamesTheWindowOfItsPage()
    {
        CLiveViewWidget page(2);
        Show(2, 1, m_gate, 2);
        std::unique_ptr<QMenu> menu(page.BuildWindowMenu(1));
        // The menu was built for window 1, but it acts on the active window, so that is set before
        // the item is triggered.
        Context()->m_nActiveWnd[2] = 1;
        MenuItem(menu.get(), CLiveViewWidget::MENU_SUB_STREAM)->trigger();
        const QList<Inner_Msg_t> posted = m_window.Take(MSG_REALPLAY_SWITCH_STREAM);
        QCOMPARE(posted.size(), 1);
        // The request names page 2 window 1 as 2001.
        QCOMPARE(int(LiveSwitchStream::windowId(posted[0])), 2001);
        QCOMPARE(int(LiveSwitchStream::channel(posted[0])), 2);
    }

    // The menu's items act on the page's active window, not on the window the menu was built for.
    void windowMenuActsOnTheActiveWindow()
    {
        CLiveViewWidget page(0);
        Show(0, 1, m_gate, 2);
        std::unique_ptr<QMenu> menu(page.BuildWindowMenu(1));
        Context()->m_nActiveWnd[0] = 1;
        // Already on the main stream: nothing is posted; the other stream is asked for.
        MenuItem(menu.get(), CLiveViewWidget::MENU_MAIN_STREAM)->trigger();
        // The window already uses the main stream (type 1 from Show), so nothing is posted.
        QVERIFY(m_window.Take(MSG_REALPLAY_SWITCH_STREAM).isEmpty());
        MenuItem(menu.get(), CLiveViewWidget::MENU_SUB_STREAM)->trigger();
        const QList<Inner_Msg_t> posted = m_window.Take(MSG_REALPLAY_SWITCH_STREAM);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(int(LiveSwitchStream::channel(posted[0])), 2);
        // On page 0 the window id is the bare index 1.
        QCOMPARE(int(LiveSwitchStream::windowId(posted[0])), 1);
        QCOMPARE(int(LiveSwitchStream::device(posted[0])), m_gate);
        // A scale goes to the active window, whichever window the menu was built for, video or not.
        Context()->m_nActiveWnd[0] = 5;
        // Scale items follow MENU_SCALE_4_3 in order; four past it is 16:9, and it goes to window
        // 5 only.
        MenuItem(menu.get(), CLiveViewWidget::MENU_SCALE_4_3 + 4)->trigger();
        QCOMPARE(page.Grid()->getScaseType(5), Scase_16_9);
        QCOMPARE(page.Grid()->getScaseType(1), Scase_Original);
        // Remote control needs video in the active window: window 5 shows none.
        MenuItem(menu.get(), CLiveViewWidget::MENU_FULL)->trigger();
        // The full-screen item works even though window 5 has no video.
        QVERIFY(page.Grid()->isFull());
        // Full screen is turned off before the page is destroyed.
        page.Grid()->ChangeFull(false);
    }

    void imageAdjustReachesTheActiveWindow()
    {
        CLiveViewWidget page(1);
        Show(1, 4, m_gate, 3);
        Context()->m_nActiveWnd[1] = 4;
        // The dialog acts on the current live page's active window, so both are set first.
        Context()->m_nCurrentLivePage = 1;
        // ImageAdjust returns the page's image dialog; its sliders start at 64.
        CImageAdjustDialog *dialog = page.ImageAdjust();
        QVERIFY(dialog);
        QCOMPARE(dialog->Brightness()->value(), 64);
        m_window.posted.clear();
        // Each slider change sends all four values: channel 3, brightness 64, contrast 100, with
        // the remaining two values in parkKey and seq.
        dialog->Contrast()->setValue(100);
        QList<Inner_Msg_t> sent = m_window.Take(MSG_REALPLAY_SET_COLOR);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(int(LiveColor::channel(sent[0])), 3);
        QCOMPARE(int(LiveColor::brightness(sent[0])), 64);
        QCOMPARE(int(LiveColor::contrast(sent[0])), 100);
        QCOMPARE(int(sent[0].parkKey), 64);
        QCOMPARE(sent[0].seq, 64);
        QCOMPARE(int(LiveColor::device(sent[0])), m_gate);

        // The device's values: two sliders change, two requests with all four values.
        emit m_window.broadcasts->sig_setColor(70, 100, 64, 30);
        // Of the device's four values, only brightness (64 to 70) and the last (64 to 30) differ
        // from the sliders, so two requests go out.
        sent = m_window.Take(MSG_REALPLAY_SET_COLOR);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(int(LiveColor::brightness(sent[1])), 70);
        QCOMPARE(sent[1].seq, 30);

        // Reset puts every slider back to 64; the last request carries 64 in all four places.
        dialog->slot_btnResetclick();
        sent = m_window.Take(MSG_REALPLAY_SET_COLOR);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(int(LiveColor::brightness(sent.last())), 64);
        QCOMPARE(int(LiveColor::contrast(sent.last())), 64);
        QCOMPARE(int(sent.last().parkKey), 64);
        QCOMPARE(sent.last().seq, 64);

        // Loading a window with video asks its device; an empty one shows 64 and sends nothing.
        dialog->LoadWindowColor(4);
        // Window 4 shows video, so loading it asks its device for the current values.
        QCOMPARE(m_window.Take(MSG_REALPLAY_GET_COLOR).size(), 1);
        dialog->Brightness()->setValue(10);
        m_window.posted.clear();
        // Window 7 is empty: the sliders return to 64 without sending a set request.
        dialog->LoadWindowColor(7);
        QCOMPARE(dialog->Brightness()->value(), 64);
        QVERIFY(m_window.Take(MSG_REALPLAY_SET_COLOR).isEmpty());
    }

    // Windows waiting for their device open as soon as it is reported logged in, not at the reconnect
    // timer's next tick, and once; windows of a device not logged in go on waiting.
    void waitingWindowsOpenWhenTheirDeviceLogsIn()
    {
        // Windows 0 and 1 wait for the gate on channels 0 and 1, and window 2 waits for the
        // nameless device on channel 2.
        CLiveViewWidget page(0);
        CDataCenter *center = CDataCenter::GetInstance();
        const int devices[] = {m_gate, m_gate, m_nameless};
        for (int i = 0; i < 3; ++i) {
            // Closed channels, whatever the tests before left open.
            center->SetChannelStreamState(CDataCenter::ChannelKey(devices[i], i), ChannelStreamState());
            CPlayWndInfo *wnd = Wnd(0, i);
            wnd->m_nDeviceId = devices[i];
            wnd->m_nChannel = i;
            wnd->m_nWndKind = CRealPlayHandle::KIND_LIVE;
            wnd->m_nStreamType = 1;
            // The reopen flag marks the window as waiting for its device.
            wnd->m_bReopen = true;
        }
        // The reconnect timer runs, but the test expects the open on the login broadcast, not on a
        // tick.
        page.slot_startReconnectTimer();
        // Only the gate's login state is set; the nameless device's stays unset, so its broadcast
        // opens nothing.
        center->SetDeviceLoginState(m_gate, 2);
        emit m_window.broadcasts->sig_LoginDevice(m_nameless);
        QVERIFY(m_window.Take(MSG_REALPLAY_OPEN).isEmpty());
        // The gate's broadcast opens its two waiting windows in order: window 0 on channel 0, then
        // window 1 on channel 1.
        emit m_window.broadcasts->sig_LoginDevice(m_gate);
        QList<int> opened;
        for (const Inner_Msg_t &open : m_window.Take(MSG_REALPLAY_OPEN))
            opened << int(LiveOpen::windowId(open)) << int(LiveOpen::channel(open));
        QCOMPARE(opened, (QList<int>{0, 0, 1, 1}));
        // A repeated broadcast opens nothing more.
        emit m_window.broadcasts->sig_LoginDevice(m_gate);
        QVERIFY(m_window.Take(MSG_REALPLAY_OPEN).isEmpty());
        // The gate's login and stream states go back so later tests start with closed channels.
        center->SetDeviceLoginState(m_gate, 0);
        for (int channel : {0, 1})
            center->SetChannelStreamState(CDataCenter::ChannelKey(m_gate, channel), ChannelStreamState());
    }

    void messagesReachOnlyTheirWindow()
    {
        CLiveViewWidget page(1);
        // On page 1, id 1005 reaches window 5; id 5 belongs to page 0 and is ignored.
        emit m_window.broadcasts->sig_SetWndMessage(1005, 0, "one");
        emit m_window.broadcasts->sig_SetWndMessage(5, 0, "page zero");
        // Messages of kind 1 are not shown on the live page.
        emit m_window.broadcasts->sig_SetWndMessage(1006, 1, "alarm kind");
        // 1099 would be window 99, beyond the grid's 75 windows, so it is dropped.
        emit m_window.broadcasts->sig_SetWndMessage(1099, 0, "out of range");
        QCOMPARE(page.Grid()->Message(5), QString("one"));
        QCOMPARE(page.Grid()->Message(6), QString());
    }
};

// Creates the application object and runs every private slot as a test; the moc include follows
// because both Q_OBJECT classes are defined in this file.
QTEST_MAIN(TestLiveViewWidget)
#include "TestLiveViewWidget.moc"
