// The PTZ panel of a live page, its preset and cruise pages and the cruise dialog, driven without a
// screen: what they post for the active window, and how they follow the window and the device.
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "model/CDataCenter.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/liveview/CPTZwnd.h"
#include "pages/liveview/CToollistdialog.h"
#include "video/CLiveViewHost.h"
#include "video/CRealPlayHandle.h"
#include "video/RecordingBus.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CPTZButtons.h"
#include "widgets/CPushButton.h"

namespace {

// The controller's way out: keeps what is posted to its bus.
class PostedLog : public CLiveViewHost, public KeptBusPosts
{
public:
    QList<int> Ids() const
    {
        QList<int> ids;
        for (const Inner_Msg_t &m : posted)
            ids << m.msgId;
        return ids;
    }
};

// kWindow is made the active window on both pages in init(). kChannel is the one channel of every
// device that AddDevice adds.
const int kWindow = 2, kChannel = 0;

} // namespace

// Tests share the CAppContext, CDataCenter and CRealPlayHandle singletons. So init() resets
// windows, speeds, caches and the post log before each test, and each test builds its own panel.
class TestPtzPanel : public QObject
{
    Q_OBJECT

    PostedLog m_host;
    // Holds the default device file and serves as the data center's org dir, so the run never
    // reads or writes a real data directory.
    QTemporaryDir m_dataDir;
    int m_device = 0;      // a device with named presets (adapter 2)
    int m_plainDevice = 0; // adapter 1: no function pages

    static CAppContext *Context() { return CAppContext::GetInstance(); }
    static CPlayWndInfo *Window(int page, int index) { return Context()->GetPreviewWnd(page, index); }

    int AddDevice(int fac)
    {
        DEVICE_INFO d;
        d.Clear();
        std::strcpy(d.DevName, "dome");
        std::snprintf(d.Adress, sizeof d.Adress, "127.0.0.%d", fac);
        d.Port = 100 + fac;
        d.DevType = 2;
        d.DevFac = fac;
        d.TotalChannel = 1;
        return CDataCenter::GetInstance()->AddDevice(&d, 1);
    }

    // Reset first, so nothing from an earlier test remains. The tests treat mode 1 with play state
    // 1 as live video, and a bare Reset as no live video.
    void ShowLive(int page, int index, int device)
    {
        CPlayWndInfo *wnd = Window(page, index);
        wnd->Reset();
        wnd->m_nMode = 1;
        wnd->m_nPlayState = 1;
        wnd->m_nDeviceId = device;
        wnd->m_nChannel = kChannel;
    }

    // Writes the channel's PTZ state under the same key the panel reads when it syncs to a window
    // or handles a function reply.
    void SetMode(int device, int mode)
    {
        PtzState state;
        state.mode = mode;
        CDataCenter::GetInstance()->SetPtzState(CDataCenter::PtzKey(device, kChannel), state);
    }

    // Starts from a copy of the request so every field the panel matches on carries over. Only
    // kind and result change.
    static Inner_Msg_t Reply(const Inner_Msg_t &request, int result = 0)
    {
        Inner_Msg_t reply = request;
        reply.kind = MSG_KIND_REPLY;
        reply.result = result;
        return reply;
    }

    // Calls the acknowledgement slot directly, so reply handling is tested without anything
    // passing through the bus.
    void Answer(CPTZwnd &panel, const Inner_Msg_t &request, int result = 0)
    {
        Inner_Msg_t reply = Reply(request, result);
        panel.slot_ptzOnLogicMsgAck(request, reply);
    }

    static Inner_Msg_t FunctionRequest(int device, int command)
    {
        Inner_Msg_t msg;
        msg.msgId = MSG_PTZ_FUNCTION;
        PtzControl::channel(msg) = kChannel;
        PtzControl::command(msg) = command;
        PtzControl::device(msg) = device;
        return msg;
    }

    // Copies at most sizeof name - 1 bytes of the name into the point before caching it under the
    // device and channel key.
    void CachePreset(int device, int number, const char *name)
    {
        PtzPresetPoint p;
        p.presetNo = uint8_t(number);
        std::strncpy(p.name, name, sizeof p.name - 1);
        CDataCenter::GetInstance()->SetPtzPreset(CDataCenter::PtzKey(device, kChannel), &p);
    }

private slots:
    // The data dir must be set before LoadAll. The handle gets m_host as host and bus, so every
    // post made by a panel ends up in m_host.posted.
    void initTestCase()
    {
        XMLDeviceInfo::CreateDefaultFile(m_dataDir.path());
        CDataCenter::GetInstance()->SetOrgDir(m_dataDir.path());
        CDataCenter::GetInstance()->LoadAll();
        CRealPlayHandle::GetInstance()->SetHost(&m_host);
        CRealPlayHandle::GetInstance()->SetBus(m_host.Bus());
        m_device = AddDevice(2);
        m_plainDevice = AddDevice(1);
        QVERIFY(m_device > 0 && m_plainDevice > 0);
    }

    // Both pages get the same active window, speed 8 and live m_device. Freeing the preset and
    // tour caches makes each test start uncached. Clearing posted drops anything this setup
    // caused.
    void init()
    {
        for (int page = 0; page < 2; ++page) {
            Context()->m_nActiveWnd[page] = kWindow;
            Context()->m_nPtzSpeed[page] = 8;
            ShowLive(page, kWindow, m_device);
        }
        CDataCenter::GetInstance()->FreePtzPresets();
        CDataCenter::GetInstance()->FreePtzTours();
        SetMode(m_device, PtzState::MODE_NONE);
        m_host.posted.clear();
    }

    void cleanupTestCase()
    {
        for (int page = 0; page < 2; ++page)
            Window(page, kWindow)->Reset();
        // Unsetting host and bus leaves the handle singleton no pointer to m_host, which dies with
        // the fixture.
        CRealPlayHandle::GetInstance()->SetHost(nullptr);
        CRealPlayHandle::GetInstance()->SetBus(nullptr);
        CDataCenter::ReleaseInstance();
    }

    // The eight directions and the centre start on press and stop on release, for the active window.
    void padSteersTheActiveWindow()
    {
        CPTZwnd panel(0);
        const QList<CPushButton *> buttons = {
            panel.ui.btnptz->m_pBtnUp,        panel.ui.btnptz->m_pBtnUpRight, panel.ui.btnptz->m_pBtnRight,
            panel.ui.btnptz->m_pBtnDownRight, panel.ui.btnptz->m_pBtnDown,    panel.ui.btnptz->m_pBtnDownLeft,
            panel.ui.btnptz->m_pBtnLeft,      panel.ui.btnptz->m_pBtnUpLeft,  panel.ui.btnptz->m_pBtnCenter};
        // Paired with buttons by index: up expects 0 and centre expects 67.
        const QList<int> codes = {0, 33, 3, 35, 1, 34, 2, 32, 67};
        for (int i = 0; i < buttons.size(); ++i) {
            // Cleared per button so posted holds exactly this button's press and release.
            m_host.posted.clear();
            // Second argument 0 is the press and 1 the release. The loop below expects the stop
            // field to equal that order: 0 then 1.
            emit buttons.at(i)->sig_btnClick(buttons.at(i)->id(), 0);
            emit buttons.at(i)->sig_btnClick(buttons.at(i)->id(), 1);
            QCOMPARE(m_host.Ids(), (QList<int>{MSG_PTZ_MOVE, MSG_PTZ_MOVE}));
            for (int stop = 0; stop < 2; ++stop) {
                const Inner_Msg_t &msg = m_host.posted.at(stop);
                QCOMPARE(PtzControl::command(msg), intptr_t(codes.at(i)));
                QCOMPARE(PtzControl::stop(msg), intptr_t(stop));
                QCOMPARE(PtzControl::device(msg), intptr_t(m_device));
                // 8 is the page-0 speed set in init().
                QCOMPARE(PtzControl::speed(msg), intptr_t(8));
            }
        }
        // The slider sets the page's speed once it is moved.
        panel.ui.StepSlider->setValue(3);
        // The slider writes only the speed of its own page, index 0 here.
        QCOMPARE(Context()->m_nPtzSpeed[0], 3);
        m_host.posted.clear();
        // Real mouse events rather than an emitted signal, so the zoom button's own press and
        // release path is exercised.
        QTest::mousePress(panel.ui.btnZoomInc, Qt::LeftButton);
        QTest::mouseRelease(panel.ui.btnZoomInc, Qt::LeftButton);
        QCOMPARE(m_host.Ids(), (QList<int>{MSG_PTZ_LENS, MSG_PTZ_LENS}));
        QCOMPARE(PtzControl::command(m_host.posted.at(0)), intptr_t(4));
        QCOMPARE(PtzControl::stop(m_host.posted.at(0)), intptr_t(0));
        QCOMPARE(PtzControl::stop(m_host.posted.at(1)), intptr_t(1));
        // 3 comes from the slider above, so lens messages use the page speed as it stands now.
        QCOMPARE(PtzControl::speed(m_host.posted.at(0)), intptr_t(3));
    }

    void stateFollowsTheActiveWindow()
    {
        CPTZwnd panel(0);
        // A window without live video: everything off.
        Window(0, 5)->Reset();
        panel.ui.btnScanstart->setChecked(true);
        panel.SyncToWindow(5);
        QVERIFY(!panel.ui.btnptz->isEnabled());
        QVERIFY(!panel.ui.btnMouse->isEnabled());
        QVERIFY(!panel.ui.btnScanstart->isChecked());

        // A scan runs on the channel; the window steers by mouse.
        SetMode(m_device, PtzState::MODE_SCAN);
        // With the window in mouse mode 1, the sync below checks btnMouse.
        Window(0, kWindow)->m_nMouseMode = 1;
        panel.SyncToWindow(kWindow);
        QVERIFY(panel.ui.btnptz->isEnabled());
        QVERIFY(panel.ui.FunWidget->isEnabled());
        QVERIFY(panel.ui.btnScanstart->isChecked());
        QVERIFY(panel.ui.btnMouse->isChecked());

        // Auto pan marks the pad's centre and leaves the pan button alone.
        SetMode(m_device, PtzState::MODE_AUTO_PAN);
        panel.SyncToWindow(kWindow);
        QVERIFY(!panel.ui.btnScanstart->isChecked());
        QVERIFY(!panel.ui.btnPanstart->isChecked());
        QVERIFY(panel.ui.btnptz->m_pBtnCenter->font().bold());

        // A device without function pages.
        ShowLive(0, 6, m_plainDevice);
        panel.SyncToWindow(6);
        QVERIFY(panel.ui.btnptz->isEnabled());
        QVERIFY(!panel.ui.FunWidget->isEnabled());
        QVERIFY(!panel.ui.btnMouse->isChecked());
        // Window 6 is reset so later tests never find it live.
        Window(0, 6)->Reset();
    }

    void functionRepliesSetTheToggles()
    {
        // Both pages show m_device through init(), so one function reply updates panels on either
        // page.
        CPTZwnd panel(0), other(1);
        SetMode(m_device, PtzState::MODE_SCAN);
        for (CPTZwnd *p : {&panel, &other})
            Answer(*p, FunctionRequest(m_device, 44));
        QVERIFY(panel.ui.btnScanstart->isChecked());
        QVERIFY(other.ui.btnScanstart->isChecked());
        // The operator's start of auto pan, turned into a stop because it runs.
        SetMode(m_device, PtzState::MODE_AUTO_PAN);
        // With the channel already in auto pan, the click posts command 41. Answering it after the
        // mode returns to none clears both toggles and re-enables the function list.
        panel.ui.btnPanstart->click();
        QCOMPARE(PtzControl::command(m_host.posted.last()), intptr_t(41));
        SetMode(m_device, PtzState::MODE_NONE);
        Answer(panel, FunctionRequest(m_device, 41));
        QVERIFY(!panel.ui.btnPanstart->isChecked());
        QVERIFY(!panel.ui.btnScanstart->isChecked());
        QVERIFY(panel.ui.comFunlist->isEnabled());
    }

    void scanLimitsInOrder()
    {
        CPTZwnd panel(0);
        // Right is refused while no left limit is set: it stays unchecked and nothing is posted.
        panel.ui.btnScanright->click(); // right before left: refused
        QVERIFY(!panel.ui.btnScanright->isChecked());
        QVERIFY(m_host.posted.isEmpty());
        panel.ui.btnScanleft->click();
        panel.ui.btnScanright->click();
        QCOMPARE(m_host.Ids(), (QList<int>{MSG_PTZ_FUNCTION, MSG_PTZ_FUNCTION}));
        // Left posts 42 and right posts 43, in click order.
        QCOMPARE(PtzControl::command(m_host.posted.at(0)), intptr_t(42));
        QCOMPARE(PtzControl::command(m_host.posted.at(1)), intptr_t(43));
        panel.ui.btnScanleft->click(); // cannot be withdrawn now
        QVERIFY(panel.ui.btnScanleft->isChecked());
        QCOMPARE(m_host.posted.size(), 2);
    }

    // An empty aux number is refused, and its button does not stay checked.
    void emptyAuxNumberUnchecksItsButton()
    {
        // While seam lives, dialogs the code opens are recorded in CDialogSeam::shown(), so the
        // test can check them by class name.
        CDialogSeam::Scope seam;
        CPTZwnd panel(0);
        panel.ui.btnOpenAux->click();
        QVERIFY(!panel.ui.btnOpenAux->isChecked());
        QVERIFY(m_host.posted.isEmpty());
        QCOMPARE(CDialogSeam::shown().size(), 1);
        QCOMPARE(CDialogSeam::shown().first().className, QStringLiteral("CInformation"));
        // With a number typed, the same click checks the button and posts PTZ_AUX_ON carrying 3.
        panel.ui.lineAuxOrder->setText(QStringLiteral("3"));
        panel.ui.btnOpenAux->click();
        QVERIFY(panel.ui.btnOpenAux->isChecked());
        QCOMPARE(PtzControl::command(m_host.posted.last()), intptr_t(PTZ_AUX_ON));
        QCOMPARE(PtzControl::number(m_host.posted.last()), intptr_t(3));
    }

    void presetListFollowsTheDevice()
    {
        CPTZwnd panel(0);
        // Entries are numbered from 1, so preset 5 is item 4. Preset 200 lies past the list and
        // leaves every item as it was.
        CachePreset(m_device, 5, "Gate");
        CachePreset(m_device, 200, "Far"); // beyond the list: changes nothing
        Inner_Msg_t read;
        read.msgId = MSG_PTZ_GET_PRESET;
        PtzPreset::device(read) = m_device;
        PtzPreset::channel(read) = kChannel;
        // The reply to a preset read makes the panel relabel its list from the cache for that
        // device and channel.
        Answer(panel, read);
        QCOMPARE(panel.ui.comPrewset->itemText(4), QStringLiteral("5 Gate"));
        QCOMPARE(panel.ui.comPrewset->itemText(0), QStringLiteral("1"));

        // A device of another adapter gets no names; a reply for another channel changes nothing.
        CPTZwnd page1(1);
        CachePreset(m_plainDevice, 5, "Plain");
        ShowLive(1, kWindow, m_plainDevice);
        PtzPreset::device(read) = m_plainDevice;
        Answer(page1, read);
        // Page 1 shows the adapter-1 device, whose entries stay bare even with a cached name.
        QCOMPARE(page1.ui.comPrewset->itemText(4), QStringLiteral("5"));

        // An empty list from the device labels every entry bare again.
        auto empty = std::make_unique<PtzPresetList>();
        // An empty list stored under the key replaces the cached names, so item 4 loses "Gate".
        CDataCenter::GetInstance()->SetPtzPresetList(CDataCenter::PtzKey(m_device, kChannel), *empty);
        PtzPreset::device(read) = m_device;
        Answer(panel, read);
        QCOMPARE(panel.ui.comPrewset->itemText(4), QStringLiteral("5"));
    }

    void presetsSavedAndDeleted()
    {
        CPTZwnd panel(0);
        panel.ui.btnPrewsetSet->click();
        QVERIFY(!panel.ui.linePrewset->isHidden());
        // Index 4 is preset 5, which the save below posts and stores in m_nPtzPreset.
        panel.ui.comPrewset2->setCurrentIndex(4);
        panel.ui.linePrewset->setText(QStringLiteral("North gate"));
        panel.ui.btnPrewsetSave->click();
        QCOMPARE(panel.ui.comPrewset->itemText(4), QStringLiteral("5 North gate"));
        QVERIFY(panel.ui.linePrewset->isHidden());
        QCOMPARE(Context()->m_nPtzPreset, 5);
        const Inner_Msg_t save = m_host.posted.last();
        QCOMPARE(save.msgId, int(MSG_PTZ_SAVE_PRESET));
        QCOMPARE(PtzPreset::preset(save), intptr_t(5));
        QCOMPARE(PtzPreset::speed(save), intptr_t(panel.ui.StepSlider->value()));
        // The save message carries dwell 10 and the speed from the slider.
        QCOMPARE(PtzPreset::dwellTime(save), intptr_t(10));
        QCOMPARE(QString::fromUtf8(save.text[0]), QStringLiteral("North gate"));
        // The name comes back whole in edit mode.
        panel.ui.btnPrewsetSet->click();
        QCOMPARE(panel.ui.linePrewset->text(), QStringLiteral("North gate"));

        // An empty name leaves the label as "5 " with a trailing space, while the text sent is the
        // bare number "5".
        panel.ui.linePrewset->clear();
        panel.ui.btnPrewsetSave->click();
        QCOMPARE(panel.ui.comPrewset->itemText(4), QStringLiteral("5 "));
        QCOMPARE(QByteArray(m_host.posted.last().text[0]), QByteArray("5"));

        panel.ui.btnPrewsetSet->click();
        panel.ui.btnPrewsetDelete->click();
        QCOMPARE(panel.ui.comPrewset->itemText(4), QStringLiteral("5"));
        QCOMPARE(m_host.posted.last().msgId, int(MSG_PTZ_DELETE_PRESET));
        QCOMPARE(PtzPreset::preset(m_host.posted.last()), intptr_t(5));

        // Without live video the label changes and nothing is sent.
        Window(0, kWindow)->Reset();
        m_host.posted.clear();
        panel.ui.btnPrewsetSet->click();
        panel.ui.linePrewset->setText(QStringLiteral("x"));
        panel.ui.btnPrewsetSave->click();
        QVERIFY(m_host.posted.isEmpty());
    }

    // A long name fills the text area and is cut between characters.
    void longPresetNameIsCutBetweenCharacters()
    {
        CPTZwnd panel(0);
        panel.ui.btnPrewsetSet->click();
        // Each euro sign is three bytes in UTF-8, so 200 of them make 600 bytes. The text area
        // holds 255 bytes, and 255 = 85 × 3, so the cut keeps exactly 85 whole characters with no
        // partial sequence.
        panel.ui.linePrewset->setText(QString(200, QChar(0x20AC))); // 600 bytes of three-byte characters
        panel.ui.btnPrewsetSave->click();
        const QByteArray sent(m_host.posted.last().text[0]);
        QCOMPARE(sent.size(), 255);
        QCOMPARE(QString::fromUtf8(sent), QString(85, QChar(0x20AC)));
    }

    void cruiseDialogFollowsTheDevice()
    {
        CDialogSeam::Scope seam;
        CPTZwnd panel(0);
        // The panel owns one cruise dialog, so the pointer stays valid across every open in this
        // test.
        CToollistdialog *dialog = panel.TourDialog();
        // Nothing cached: opening asks for presets and cruises.
        CDialogSeam::answerResult(0);
        panel.ui.btnTourCruise->click();
        // With nothing cached, opening posts a preset read and then a tour read. The tour read
        // carries the active window as parkKey.
        QCOMPARE(m_host.Ids(), (QList<int>{MSG_PTZ_GET_PRESET, MSG_PTZ_GET_TOUR}));
        QCOMPARE(m_host.posted.at(1).parkKey, kWindow);
        // Without cached points, a cruise table shows one default row: preset 1, dwell 10.
        QCOMPARE(dialog->Table(0)->rowCount(), 1);
        QCOMPARE(dialog->Table(0)->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(dialog->Table(0)->item(0, 1)->text(), QStringLiteral("10"));

        // The cruise list arrives: tables refill from the cache.
        const std::string key = CDataCenter::PtzKey(m_device, kChannel);
        // Tour 1 gets presets 4, 6 and 8 with dwell 20, at positions preset/2, which is 2, 3 and
        // 4.
        for (int preset : {4, 6, 8}) {
            PtzTourPointRecord r;
            r.tourNo = 1;
            r.point.presetNo = uint8_t(preset);
            r.point.dwellTime = 20;
            r.point.position = uint8_t(preset / 2);
            CDataCenter::GetInstance()->AddPtzTourPoint(key, &r);
        }
        // Answering the posted tour read itself keeps parkKey, device and channel matching what
        // the panel asked for.
        Inner_Msg_t tours = m_host.posted.at(1);
        Answer(panel, tours);
        QCOMPARE(dialog->Table(0)->rowCount(), 3);
        QCOMPARE(dialog->Table(0)->item(2, 0)->text(), QStringLiteral("8"));
        QCOMPARE(dialog->Table(0)->item(2, 1)->text(), QStringLiteral("20"));
        QCOMPARE(dialog->Table(1)->rowCount(), 1);

        // OK rewrites the cruise: a clear, then the points in table order.
        m_host.posted.clear();
        dialog->OkButton()->click();
        // OK clears the tour, then posts one set per row. Positions follow table order as 1, 2 and
        // 3, not the cached 2, 3 and 4.
        QCOMPARE(m_host.Ids(), (QList<int>{MSG_PTZ_CLEAR_TOUR, MSG_PTZ_SET_TOUR, MSG_PTZ_SET_TOUR, MSG_PTZ_SET_TOUR}));
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(PtzTour::position(m_host.posted.at(i)), intptr_t(i));
            QCOMPARE(PtzTour::tour(m_host.posted.at(i)), intptr_t(1));
        }
        QCOMPARE(PtzTour::preset(m_host.posted.at(3)), intptr_t(8));

        // Cached now: opening posts nothing, and a single-row cruise is only cleared.
        CDataCenter::GetInstance()->FreePtzPresets();
        const PtzPresetPoint cached;
        CDataCenter::GetInstance()->SetPtzPreset(key, &cached);
        m_host.posted.clear();
        CDialogSeam::answerResult(0);
        // Index 1 selects tour 2, whose table still has only its default row. OK then posts just
        // the clear.
        panel.ui.comTour->setCurrentIndex(1);
        panel.ui.btnTourCruise->click();
        QVERIFY(m_host.posted.isEmpty());
        dialog->OkButton()->click();
        QCOMPARE(m_host.Ids(), QList<int>{MSG_PTZ_CLEAR_TOUR});
        QCOMPARE(PtzTour::tour(m_host.posted.first()), intptr_t(2));
    }

    void cruiseNamesAndRuns()
    {
        CPTZwnd panel(0);
        CToollistdialog *dialog = panel.TourDialog();
        // Index 2 is tour 3, so the list item reads "3 Perimeter walk" and m_nPtzTour becomes 3.
        dialog->SelectTour(2);
        dialog->NameEdit()->setText(QStringLiteral("Perimeter walk"));
        dialog->OkButton()->click();
        QCOMPARE(panel.ui.comTour->itemText(2), QStringLiteral("3 Perimeter walk"));
        QCOMPARE(Context()->m_nPtzTour, 3);

        m_host.posted.clear();
        // Starting locks the cruise list and posts PTZ_RUN_TOUR for tour 3 with stop 0.
        panel.ui.btnTourstart->click();
        QVERIFY(!panel.ui.comTour->isEnabled());
        QCOMPARE(PtzControl::command(m_host.posted.last()), intptr_t(PTZ_RUN_TOUR));
        QCOMPARE(PtzControl::number(m_host.posted.last()), intptr_t(3));
        QCOMPARE(PtzControl::stop(m_host.posted.last()), intptr_t(0));
        // A reply that stops it enables the function list, not the cruise list.
        Answer(panel, FunctionRequest(m_device, PTZ_RUN_TOUR));
        QVERIFY(!panel.ui.btnTourstart->isChecked());
        QVERIFY(panel.ui.comFunlist->isEnabled());
        QVERIFY(!panel.ui.comTour->isEnabled());
    }

    // Preset and dwell are edited with the program's delegates: presets 1 to 128 from a list,
    // dwell whole seconds 5 to 43200; a point read from the device outside that is refused on OK.
    void cruisePointsEditedInRange()
    {
        CDialogSeam::Scope seam;
        CPTZwnd panel(0);
        CToollistdialog *cruise = panel.TourDialog();
        QTableWidget *table = cruise->Table(0);
        // Item editors are created in the table's viewport, so the dialog is shown and exposed
        // before editing starts.
        cruise->show();
        QVERIFY(QTest::qWaitForWindowExposed(cruise));

        // Editing the preset cell opens a combo holding presets 1 through 128.
        table->editItem(table->item(0, 0));
        auto *combo = table->viewport()->findChild<QComboBox *>();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 128);
        QCOMPARE(combo->itemText(0), QStringLiteral("1"));
        QCOMPARE(combo->itemText(127), QStringLiteral("128"));
        combo->setCurrentIndex(127);
        QTest::keyClick(combo, Qt::Key_Return);
        QTRY_COMPARE(table->item(0, 0)->text(), QStringLiteral("128"));

        // Returns an empty string when no line editor opened. Otherwise it returns the cell text
        // after the edit is committed.
        auto typeDwell = [&](const QString &text) {
            table->editItem(table->item(0, 1));
            auto *line = table->viewport()->findChild<QLineEdit *>();
            if (!line)
                return QString();
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, text);
            // The operator leaves the cell: what is typed is written back, as on a focus change.
            QAbstractItemDelegate *delegate = table->itemDelegateForColumn(1);
            emit delegate->commitData(line);
            emit delegate->closeEditor(line);
            // Flushing deferred deletes removes the closed editor, so the next findChild finds the
            // new one and not the old.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the editor goes
            return table->item(0, 1)->text();
        };
        QCOMPARE(typeDwell(QStringLiteral("300")), QStringLiteral("300"));
        QCOMPARE(typeDwell(QStringLiteral("43200")), QStringLiteral("43200"));
        // A key that would go past 43200 is refused, which keeps 4320. A minus is refused, leaving
        // 7. Values under 5 and empty input are written as 5.
        QCOMPARE(typeDwell(QStringLiteral("43201")), QStringLiteral("4320")); // the last key refused
        QCOMPARE(typeDwell(QStringLiteral("-7")), QStringLiteral("7"));
        QCOMPARE(typeDwell(QStringLiteral("3")), QStringLiteral("5"));
        QCOMPARE(typeDwell(QString()), QStringLiteral("5"));

        // Points read from the device: a dwell beyond a byte shows whole; one below 5 is refused.
        const std::string key = CDataCenter::PtzKey(m_device, kChannel);
        CDataCenter::GetInstance()->ClearPtzTours(key);
        for (int dwell : {300, 0}) {
            PtzTourPointRecord r;
            r.tourNo = 1;
            r.point.presetNo = 4;
            // A byte cannot hold 300, so the table's "300" can only come from dwellSeconds, not
            // from dwellTime.
            r.point.dwellTime = uint8_t(dwell);
            r.dwellSeconds = dwell;
            CDataCenter::GetInstance()->AddPtzTourPoint(key, &r);
        }
        CDialogSeam::answerResult(0);
        panel.ui.btnTourCruise->click();
        // Built by hand to match the read the panel would post: same device, channel and window as
        // parkKey.
        Inner_Msg_t tours;
        tours.msgId = MSG_PTZ_GET_TOUR;
        tours.kind = MSG_KIND_REQUEST;
        PtzTour::channel(tours) = kChannel;
        PtzTour::device(tours) = m_device;
        tours.parkKey = kWindow;
        Answer(panel, tours);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("300"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("0"));
        m_host.posted.clear();
        // With a row at dwell 0, OK posts nothing at all, not even the clear, and moves the
        // current cell to that dwell cell (1, 1).
        cruise->SelectTour(0);
        cruise->OkButton()->click();
        QVERIFY(m_host.posted.isEmpty()); // nothing cleared, nothing written as 0
        QCOMPARE(table->currentRow(), 1);
        QCOMPARE(table->currentColumn(), 1);
        // Once the dwell is 5, OK posts the clear and two sets, with dwells 300 and 5.
        table->item(1, 1)->setText(QStringLiteral("5"));
        cruise->OkButton()->click();
        QCOMPARE(m_host.Ids(), (QList<int>{MSG_PTZ_CLEAR_TOUR, MSG_PTZ_SET_TOUR, MSG_PTZ_SET_TOUR}));
        QCOMPARE(PtzTour::dwell(m_host.posted.at(1)), intptr_t(300));
        QCOMPARE(PtzTour::dwell(m_host.posted.at(2)), intptr_t(5));
        CDataCenter::GetInstance()->ClearPtzTours(key);
    }

    void deleteRefusesTheLastRow()
    {
        CDialogSeam::Scope seam;
        // Built directly rather than through a panel. Its first table starts with one row, whose
        // column 2 holds the add and delete buttons.
        CToollistdialog dialog(0);
        QTableWidget *table = dialog.Table(0);
        auto *add = table->cellWidget(0, 2)->findChild<QPushButton *>(QStringLiteral("btnAdd"));
        add->click();
        QCOMPARE(table->rowCount(), 2);
        table->cellWidget(0, 2)->findChild<QPushButton *>(QStringLiteral("btndelete"))->click();
        QCOMPARE(table->rowCount(), 1);
        // Deleting the only row is refused and shows exactly one dialog.
        table->cellWidget(0, 2)->findChild<QPushButton *>(QStringLiteral("btndelete"))->click();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(CDialogSeam::shown().size(), 1);
    }
};

// Supplies main(): creates the application object and runs every private slot of the fixture.
QTEST_MAIN(TestPtzPanel)
#include "TestPtzPanel.moc"
