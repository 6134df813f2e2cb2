/*
 * The playback page. It builds two query panels (device and local) on a stacked widget, a results
 * dialog, a grid of CPlaybackHandle::Windows video windows and, on first need, a download list,
 * and wires their signals to its own slots. Window records come from the app context and are read
 * and changed under m_wndMutex, a recursive mutex, so a slot that holds it may call another that
 * locks again. Playing, seeking, sound and closing all go through the CPlaybackHandle singleton.
 * Several signals are connected to this widget's own slots so that an emit from another thread
 * runs in the GUI thread.
 */
#include "pages/playback/CPlayBackWidget.h"

#include "app/AppMetaTypes.h"
#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/Tr.h"
#include "model/CPlaybackStore.h"
#include "model/DownloadTask.h"
#include "model/RecordResultCopy.h"
#include "model/TimePlaybackInfo.h"
#include "pages/playback/CDownloadDialog.h"
#include "pages/playback/CPlaybackMenuwnd.h"
#include "pages/playback/CPlaybackPageRules.h"
#include "pages/playback/CSeachResultsDialog.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CPlaybackHandle.h"
#include "widgets/CInformation.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QThread>
#include <QUrl>
#include <cstring>

namespace {
// Shorthand for the playback handle singleton that every play, seek, sound and close call below
// goes through.
CPlaybackHandle *Handle()
{
    return CPlaybackHandle::GetInstance();
}

// Builds a tab button's sheet: the border image is resourceDir/Playback/picture, then the text
// colour and the hover colour; for example ("checktab.png", "#000000", "#000000") gives a checked
// tab whose text keeps its colour under the mouse.
QString TabSheet(const QString &resourceDir, const char *picture, const QString &colour, const QString &hover)
{
    return QStringLiteral("QPushButton{border-image: url(%1/Playback/%2);color:%3;}QPushButton:hover{color:%4;}")
        .arg(resourceDir, QString::fromLatin1(picture), colour, hover);
}
} // namespace

// The timeline starts as TimeBarPixels zero cells. The steps run in order: meta types, context,
// sheet, form, tabs, panels, grid, window registration, and connections last.
CPlayBackWidget::CPlayBackWidget(QWidget *parent) : QWidget(parent), timeline(CPlaybackHandle::TimeBarPixels, 0u)
{
    // Crossing into the GUI thread queued: a type the meta system does not know is dropped there.
    qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
    RegisterAppMetaTypes();
    m_pContext = CAppContext::GetInstance();
    // The sheet before the form: set after it, it would style every widget of the form once more.
    setStyleSheet(AppStartup::LoadSheet(m_pContext->m_strQssDir, QStringLiteral("/playbacksheet.qss"),
                                        m_pContext->m_strResourceDir));
    ui.setupUi(this);
    ui.stackedWidget->setCurrentIndex(0);

    // Starts on the device tab. ApplyTab reads both colours, so they must be set before it runs.
    bDeviceTab = true;
    ui.btnDevice->setText(Tr("PlayBack.Device"));
    ui.btnLocal->setText(Tr("PlayBack.Local"));
    // Style 1 gets light text for checked tabs; every other style gets black.
    strCheckedColor = m_pContext->m_nStyle == 1 ? QStringLiteral("#ebebeb") : QStringLiteral("#000000");
    strUncheckedColor = QStringLiteral("#7e7e7e");
    ApplyTab();

    m_pDeviceLayout = new QGridLayout(ui.DevicePage);
    m_pDeviceLayout->setContentsMargins(0, 0, 0, 0);
    m_pLocalLayout = new QGridLayout(ui.LocalPage);
    m_pLocalLayout->setContentsMargins(0, 0, 0, 0);
    m_pDeviceMenu = new CPlaybackMenuwnd(this, CPlaybackMenuwnd::ModeDevice);
    m_pDeviceLayout->addWidget(m_pDeviceMenu, 0, 0);
    m_pLocalMenu = new CPlaybackMenuwnd(this, CPlaybackMenuwnd::ModeLocal);
    m_pLocalLayout->addWidget(m_pLocalMenu, 0, 0);

    m_pResultsDialog = new CSeachResultsDialog(this);
    m_pResultsDialog->resize(600, 400);

    m_pGridLayout = new QGridLayout(ui.widget_2);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pGridLayout->setSpacing(2);
    m_pGridLayout->setSizeConstraint(QLayout::SetMaximumSize);
    // The grid is created with one window per playback window of the handle, and shows that many
    // at first.
    m_pVideoWnd = new CVideoWnd(this, WND_TYPE_PLAYBACK, CPlaybackHandle::Windows);
    m_pGridLayout->addWidget(m_pVideoWnd, 0, 0);
    m_pVideoWnd->SetShowWndNo(CPlaybackHandle::Windows);
    connect(this, &CPlayBackWidget::sig_ShowwndNo, m_pDeviceMenu, &CPlaybackMenuwnd::slot_ShowWndNo);
    // Emitted only after the connection just above, so the device menu learns the starting window
    // count.
    emit sig_ShowwndNo(CPlaybackHandle::Windows);

    // Hands the context each grid window's widget and handle under its index; a window without a
    // widget is skipped.
    for (int i = 0; i < CPlaybackHandle::Windows; ++i)
        if (QWidget *sub = m_pVideoWnd->GetHWND(i))
            m_pContext->SetPlaybackWndWidget(sub, m_pVideoWnd->GetWndHandle(i), i);

    ClearTimeline();
    m_pVideoWnd->ResetWnd(0);
    // The results dialog reads the same query cursor as the device panel.
    m_pResultsDialog->SetQueryCursor(m_pDeviceMenu->GetQueryCursor());
    // A task from the results dialog goes to the download list. False means the list did not take
    // it, and the dialog keeps it.
    m_pResultsDialog->SetTaskReceiver([this](DownloadTask *task) { return AddDownloadTask(task); });

    CVideoWnd *grid = m_pVideoWnd;
    using P = CPlayBackWidget;
    connect(grid, &CVideoWnd::sig_activeWnd, this, &P::slot_onActiveWnd);
    connect(grid, &CVideoWnd::sig_SliderMoved, this, &P::slot_SliderMoved);
    connect(grid, &CVideoWnd::sig_VoiceChanged, this, &P::slot_VoiceChange);
    connect(grid, &CVideoWnd::sig_OnWndBtnClick, this, &P::slot_BtnClicked);
    connect(grid, &CVideoWnd::sig_OnRightMouseClick, this, &P::slot_OnRBtnWnd);
    connect(grid, &CVideoWnd::sig_RectanglePoint, this, &P::slot_RectanglePoint);
    connect(grid, &CVideoWnd::sig_SelectRegion, this, &P::slot_PlaybackRange);
    // A double click on the time bar starts time playback for the active window; the index the
    // signal carries is not used.
    connect(grid, &CVideoWnd::sig_TimerSliderdbClicked, this, [this](int) { slot_StartTimePlayback(); });
    connect(grid, &CVideoWnd::sig_TimerSliderReleased, this, &P::slot_SeekTimePlayback);
    connect(grid, &CVideoWnd::sig_DbClickWnd, this, &P::slot_DbClickWnd);

    connect(ui.btnDevice, &QPushButton::clicked, this, &P::btnDeviceOrbtnLocal_click);
    connect(ui.btnLocal, &QPushButton::clicked, this, &P::btnDeviceOrbtnLocal_click);

    using M = CPlaybackMenuwnd;
    using D = CSeachResultsDialog;
    CPlaybackMenuwnd *device = m_pDeviceMenu;
    CPlaybackMenuwnd *local = m_pLocalMenu;
    CSeachResultsDialog *results = m_pResultsDialog;
    connect(device, &M::sig_Searched, results, &D::slot_onSearched);
    connect(device, &M::sig_Searched, this, &P::slot_onSearched);
    connect(device, &M::sig_ShowSearchResults, this, &P::slot_ShowSearchResult);
    connect(device, &M::sig_MultiChecked, results, &D::slot_onMultiChecked);
    connect(device, &M::sig_chanelListChange, results, &D::slot_chanelListChange);
    connect(device, &M::sig_chanelListChange, this, &P::slot_chanelListChange);
    connect(local, &M::sig_ShowSearchResults, this, &P::slot_ShowSearchResult);
    connect(local, &M::sig_setWndPose, this, &P::slot_SetWndPose);
    connect(local, &M::sig_ClearResult, this, &P::sig_ClearSearchResult);
    connect(local, &M::sig_Searched, results, &D::slot_onSearched);
    connect(local, &M::sig_InsertRecords, results, &D::slot_InsertRecords);
    // Direct: the slot runs at once in the emitter's thread and takes m_wndMutex itself.
    connect(results, &D::sig_startfilePlayback, this, &P::slot_StartFilePlayback, Qt::DirectConnection);
    connect(results, &D::sig_ShowDevQueryResult, device, &M::slot_ShowLastQueryResult);
    connect(results, &D::sig_btnDownload_click, this, &P::slo_btnDownload_click);
    connect(this, &P::sig_ShowDevRecords, results, &D::slot_InsertRecords);
    connect(this, &P::sig_ClearSearchResult, results, &D::slot_ClearResult);

    // These connect the widget to itself. Under the default connection an emit from another thread
    // is queued into the GUI thread, and an emit in the GUI thread runs at once.
    connect(this, &P::sig_btnDownload_click, this, &P::slo_btnDownload_click);
    connect(this, &P::sig_wndPose, this, &P::slot_SetWndPose);
    connect(this, &P::sig_Messagebox, this, &P::slot_Messagebox);
    connect(this, &P::sig_SetSpeedInfo, this, &P::slot_SetSpeedInfo);
    connect(this, &P::sig_SetWndBtnStatus, this, &P::slot_SetWndBtnStatus);
    connect(this, &P::sig_ResetWndBtnStatus, this, &P::slot_ResetWndBtnStatus);
    connect(this, &P::sig_SetWndMessage, this, &P::slot_SetWndMessage);
    connect(this, &P::sig_FlushDownLoadStatus, this, &P::slot_FlushDownLoadStatus);
}

CPlayBackWidget::~CPlayBackWidget() = default;

// Created on first call and cached through a const_cast, so a const caller can reach it. It has no
// parent and is a top-level window of its own.
CDownloadDialog *CPlayBackWidget::DownloadDialog() const
{
    if (!m_pDownloadDialog) {
        auto *self = const_cast<CPlayBackWidget *>(this);
        auto *dialog = new CDownloadDialog(nullptr);
        dialog->resize(750, 500);
        connect(dialog, &CDownloadDialog::sig_OpenDownFile, self, &CPlayBackWidget::slot_OpenDownFile);
        self->m_pDownloadDialog = dialog;
    }
    return m_pDownloadDialog;
}

// Returns null for any index outside 0..Windows-1, such as -1 or Windows; callers read null as no
// window.
CPlayWndInfo *CPlayBackWidget::Wnd(int nWndNo) const
{
    if (nWndNo < 0 || nWndNo >= CPlaybackHandle::Windows)
        return nullptr;
    return m_pContext->GetPlaybackWnd(nWndNo);
}

// Reads the context's active index without taking the lock.
int CPlayBackWidget::ActiveWnd() const
{
    return m_pContext->m_nActivePlaybackWnd;
}

// ---- Tabs ----

void CPlayBackWidget::TabButtonLook(bool device, bool shown)
{
    // The icon ends in _n when its page is shown and _d when hidden. A shown tab uses the checked
    // colour in both states; a hidden one uses the unchecked colour and turns to the checked
    // colour under the mouse.
    CIconButton *button = device ? ui.btnDevice : ui.btnLocal;
    const QString r = m_pContext->m_strResourceDir;
    const QString icon = QStringLiteral("%1/Playback/%2_%3.png")
                             .arg(r, device ? QStringLiteral("TreeDevice") : QStringLiteral("TreeLocal"),
                                  shown ? QStringLiteral("n") : QStringLiteral("d"));
    button->setIcon(QIcon(icon));
    button->setStyleSheet(shown ? TabSheet(r, "checktab.png", strCheckedColor, strCheckedColor)
                                : TabSheet(r, "unchecktab.png", strUncheckedColor, strCheckedColor));
}

void CPlayBackWidget::ApplyTab()
{
    // Switches the page and restyles both buttons, so exactly one looks checked.
    ui.stackedWidget->setCurrentWidget(bDeviceTab ? ui.DevicePage : ui.LocalPage);
    TabButtonLook(true, bDeviceTab);
    TabButtonLook(false, !bDeviceTab);
}

void CPlayBackWidget::btnDeviceOrbtnLocal_click()
{
    // Both tab buttons reach this slot, so a click on either one switches to the other page, even
    // if its own page is already shown.
    bDeviceTab = !bDeviceTab;
    ApplyTab();
}

void CPlayBackWidget::slo_btnDevice_enter()
{
    // Entering always lights the icon. Leaving dims it only when its page is hidden, so the shown
    // tab stays lit.
    ui.btnDevice->setIcon(QIcon(m_pContext->m_strResourceDir + QStringLiteral("/Playback/TreeDevice_n.png")));
}

void CPlayBackWidget::slo_btnDevice_leave()
{
    if (!bDeviceTab)
        ui.btnDevice->setIcon(QIcon(m_pContext->m_strResourceDir + QStringLiteral("/Playback/TreeDevice_d.png")));
}

void CPlayBackWidget::slo_btnLocal_enter()
{
    ui.btnLocal->setIcon(QIcon(m_pContext->m_strResourceDir + QStringLiteral("/Playback/TreeLocal_n.png")));
}

void CPlayBackWidget::slo_btnLocal_leave()
{
    if (bDeviceTab)
        ui.btnLocal->setIcon(QIcon(m_pContext->m_strResourceDir + QStringLiteral("/Playback/TreeLocal_d.png")));
}

// ---- Forwards to the grid ----

void CPlayBackWidget::slot_OnRefreshWnd(int nWnd, bool bEnable)
{
    {
        // The inner block lets go of the lock before the grid call.
        Lock lock(m_wndMutex);
        const CPlayWndInfo *wnd = Wnd(nWnd);
        // A paused window keeps its last picture on screen.
        if (!wnd || wnd->m_nPlayState == 2)
            return;
    }
    m_pVideoWnd->EnableRefresh(nWnd, bEnable);
}

void CPlayBackWidget::slot_SetSpeedInfo(int nWndNo, int nSpeed)
{
    m_pVideoWnd->SetSpeedInfo(nWndNo, nSpeed);
}

void CPlayBackWidget::slot_SetWndBtnStatus(int nWndNo, Btn_type_EX type, int nState)
{
    m_pVideoWnd->SetWndBtnState(nWndNo, type, nState);
}

void CPlayBackWidget::slot_ResetWndBtnStatus(int nWndNo)
{
    m_pVideoWnd->ResetWnd(nWndNo);
}

void CPlayBackWidget::slot_SetWndMessage(int nWndIndex, QString msg)
{
    m_pVideoWnd->SetMessage(nWndIndex, msg);
}

void CPlayBackWidget::slot_SetToolBtnEnable(bool enable, bool bAudio)
{
    m_pVideoWnd->SetToolBtnEnable(enable, bAudio);
}

void CPlayBackWidget::slot_SetWndPose(int nWndNo, ulong nPose, bool bTime)
{
    // Without bTime, nPose is the file progress value. With it, nPose is seconds since the epoch,
    // shown as local time of day; for example, 3661 seconds past a local midnight puts the slider
    // at 1:01:01.
    if (!bTime) {
        m_pVideoWnd->SetProgressValue(nWndNo, int(nPose));
        return;
    }
    const QTime at = QDateTime::fromSecsSinceEpoch(qint64(nPose)).time();
    short hour = short(at.hour()), minute = short(at.minute()), second = short(at.second());
    m_pVideoWnd->SetTimerSliderPose(hour, minute, second);
}

void CPlayBackWidget::WithWindowLock(const std::function<void()> &work)
{
    Lock lock(m_wndMutex);
    work();
}

void CPlayBackWidget::SetWndButton(int nWndNo, Btn_type_EX type, int state)
{
    // Out-of-range windows are ignored, as is -1 for "none active".
    if (nWndNo >= 0 && nWndNo < CPlaybackHandle::Windows)
        m_pVideoWnd->SetWndBtnState(nWndNo, type, state);
}

void CPlayBackWidget::slot_Messagebox(QString strMsg)
{
    CInformation box;
    box.setModal(true);
    box.setText(strMsg);
    // A result of 1 (accepted) brings this page back to the front.
    if (box.exec() == 1) {
        setWindowState(windowState() | Qt::WindowActive);
        activateWindow();
    }
}

void CPlayBackWidget::slot_RectanglePoint(int nWndIndex, QPoint start, QPoint end)
{
    Lock lock(m_wndMutex);
    Handle()->SetDrawRect(nWndIndex, start.x(), start.y(), end.x(), end.y());
}

void CPlayBackWidget::slot_PlaybackRange(int nWndIndex, QPoint start, QPoint end)
{
    Lock lock(m_wndMutex);
    Handle()->SetZoomRegion(nWndIndex, start, end);
}

void CPlayBackWidget::slot_SliderMoved(int nWndNo, int nValue)
{
    Lock lock(m_wndMutex);
    // In sync playback every window seeks to the same slider value; otherwise only the moved
    // window seeks.
    if (!Handle()->syncPlayback) {
        Handle()->SeekTime(nWndNo, nValue);
        return;
    }
    for (int i = 0; i < CPlaybackHandle::Windows; ++i)
        Handle()->SeekTime(i, nValue);
}

void CPlayBackWidget::slot_VoiceChange(int nWndNo, int nValue)
{
    Lock lock(m_wndMutex);
    Handle()->SetVolume(nWndNo, nValue);
}

// ---- Active window and the bar under the windows ----

void CPlayBackWidget::slot_onActiveWnd(int nIndex)
{
    Lock lock(m_wndMutex);
    // The previous index is kept so its sound can be switched off after the focus moves.
    const int previous = m_pContext->m_nActivePlaybackWnd;
    m_pContext->m_nActivePlaybackWnd = nIndex;
    if (CPlayWndInfo *wnd = Wnd(nIndex)) {
        CPlaybackHandle *handle = Handle();
        // An idle window is muted and its buttons reset.
        if (wnd->m_nMode == CPlaybackHandle::StatusIdle) {
            handle->SetSound(nIndex, false);
            SetWndButton(nIndex, Btn_Sound, 0);
            m_pVideoWnd->ResetWnd(nIndex);
        } else {
            // The sound follows the focus unless a two-way talk holds the sound card.
            if (m_pContext->m_nTalkDevice == 0) {
                // Mutes the previous window and clears the new window's sound button, then turns
                // both on again if the new window had sound.
                handle->SetSound(previous, false);
                SetWndButton(nIndex, Btn_Sound, 0);
                if (wnd->m_bSound) {
                    handle->SetSound(nIndex, true);
                    SetWndButton(nIndex, Btn_Sound, 1);
                    m_pVideoWnd->SetVoiceValue(nIndex, handle->GetVolume(nIndex));
                }
            }
            // The bar's kind follows in UpdateViewType.
            if (wnd->m_nMode == CPlaybackHandle::StatusDevice && wnd->m_pFrame)
                m_pVideoWnd->SetTimerPeriod(reinterpret_cast<const unsigned int *>(wnd->m_pFrame));
            // The pause button shows state 1 for every play state but 1.
            SetWndButton(nIndex, Btn_Pause, wnd->m_nPlayState != 1 ? 1 : 0);
            SetWndButton(nIndex, Btn_Clip, wnd->m_bRecording ? 1 : 0);
            m_pVideoWnd->SetToolBtnEnable(true, wnd->m_bBelowChannelCount);
            // Clips are refused for a file request decoded by a library that cannot cut them.
            CPlaybackStore::FileBrief request;
            if (CPlaybackStore::GetInstance()->GetFilePlaybackBrief(wnd->m_nPlaybackId, &request)
                && !CPlaybackPageRules::ClipOffered(request.nFac))
                SetWndButton(nIndex, Btn_Clip, -1);
        }
    }
    // Still under the lock; UpdateViewType locks again, which the recursive mutex allows.
    UpdateViewType();
}

void CPlayBackWidget::UpdateViewType()
{
    bool local = false;
    PlaybackViewType type = PlaybackView_Time;
    {
        Lock lock(m_wndMutex);
        const CPlayWndInfo *wnd = Wnd(ActiveWnd());
        // The rules choose the bar's kind and, through local, whether results come from local
        // records; the Local tab counts as local.
        type = CPlaybackPageRules::ViewType(wnd != nullptr, wnd ? wnd->m_nMode : 0, wnd && wnd->m_bTimePlayback,
                                            !bDeviceTab, &local);
    }
    m_pVideoWnd->ChangePlaybackViewType(type);
    // Source 1 is local records, 0 device records.
    m_pResultsDialog->SetRecordSource(local ? 1 : 0);
}

void CPlayBackWidget::ClearTimeline()
{
    // An empty list paints a timeline with no recordings on it.
    RepaintTimeline({});
}

void CPlayBackWidget::RepaintTimeline(const std::vector<VG_Record_File_Info> &files)
{
    // Paints the files into the timeline buffer in place; the grid reads that buffer through
    // SetTimerPeriod.
    CPlaybackHandle::PaintTimeline(timeline.data(), int(timeline.size()), files);
}

// ---- Playing ----

void CPlayBackWidget::SetLayout(int n)
{
    // The grid count changes first, then the device panel is told.
    m_pVideoWnd->SetShowWndNo(n);
    emit sig_ShowwndNo(n);
}

void CPlayBackWidget::slot_StartTimePlayback()
{
    const int w = ActiveWnd();
    bool known = false;
    {
        Lock lock(m_wndMutex);
        const CPlayWndInfo *wnd = Wnd(w);
        known = wnd != nullptr;
        CPlaybackHandle *handle = Handle();
        // A window counts as playing if it plays from a device or by time.
        const bool playing = wnd && (wnd->m_nMode == CPlaybackHandle::StatusDevice || wnd->m_bTimePlayback);
        // In sync playback a playing window seeks every window, and anything else closes all
        // windows; nothing new starts.
        if (known && handle->syncPlayback) {
            if (playing) {
                slot_SeekTimePlayback(w);
                m_pVideoWnd->SetToolBtnEnable(true, true);
            } else {
                handle->CloseAllWindows();
            }
            return;
        }
        if (playing) {
            slot_SeekTimePlayback(w);
            return;
        }
    }
    // The message box runs only after the lock is released.
    if (!known) {
        slot_Messagebox(Tr("PlayBack.Please select one Window!"));
        return;
    }
    // Time playback starts only from the Device tab.
    if (!bDeviceTab)
        return;
    // Only the first three times are used; r1 to r3 take the remaining outputs.
    short hour = 0, minute = 0, second = 0, r1 = 0, r2 = 0, r3 = 0;
    m_pVideoWnd->GetSelectedTime(hour, minute, second, r1, r2, r3);
    std::vector<TimePlaybackInfo> records(CPlaybackHandle::Windows);
    bool multi = false;
    // The Device panel's checked channels at that time of its searched day. It reads no window
    // record and may run a modal box: the pump thread's answers need the lock meanwhile.
    const int n = TimePlayList(records, hour, minute, second, &multi);
    if (n <= 0)
        return;
    Lock lock(m_wndMutex);
    CPlaybackHandle *handle = Handle();
    // A single channel plays in the active window, and the grid goes to one window.
    if (!multi) {
        const CPlayWndInfo *wnd = Wnd(w);
        TimePlaybackInfo &first = records[0];
        first.windowIndex = w;
        first.window = reinterpret_cast<intptr_t>(wnd->m_pWnd);
        first.windowHandle = wnd->m_hWnd;
        handle->StartTimePlayback(&first, false);
        SetLayout(1);
        return;
    }
    std::vector<TimePlaybackInfo> list;
    // At most Windows records are started, even if the panel reports more.
    for (int i = 0; i < n && i < CPlaybackHandle::Windows; ++i) {
        const CPlayWndInfo *target = Wnd(i);
        TimePlaybackInfo record = records[size_t(i)];
        record.windowIndex = i;
        record.window = reinterpret_cast<intptr_t>(target->m_pWnd);
        record.windowHandle = target->m_hWnd;
        list.push_back(record);
    }
    handle->StartTimePlaybackList(list);
    // The grid shows the windows around its active one: window 0 brings windows 0 to n-1 into view.
    m_pVideoWnd->SetActiveWnd(0);
    // The layout is chosen from n, the number of channels.
    SetLayout(CPlaybackPageRules::SyncLayout(n));
    m_pVideoWnd->ChangePlaybackViewType(PlaybackView_Time);
    m_pVideoWnd->SetToolBtnEnable(true, true);
}

void CPlayBackWidget::slot_SeekTimePlayback(int nWndIndex)
{
    Lock lock(m_wndMutex);
    const CPlayWndInfo *wnd = Wnd(nWndIndex);
    // Only a device window has a stored time record to seek in.
    if (!wnd || wnd->m_nMode != CPlaybackHandle::StatusDevice)
        return;
    TimePlaybackInfo record;
    if (!CPlaybackStore::GetInstance()->GetTimePlayback(wnd->m_nPlaybackId, &record))
        return;
    short hour = 0, minute = 0, second = 0, r1 = 0, r2 = 0, r3 = 0;
    m_pVideoWnd->GetSelectedTime(hour, minute, second, r1, r2, r3);
    // The bar shows a time of day; a span that runs past midnight has two days to put it on.
    record.playFrom =
        int32_t(CPlaybackPageRules::SeekTimeInSpan(record.rangeStart, record.rangeEnd, hour, minute, second));
    Handle()->SeekAllTime(&record);
}

// Closes all synced windows first, then branches on device or local and video or picture.
void CPlayBackWidget::slot_StartFilePlayback(Series_Play_Info_t playinfo)
{
    std::unique_lock<std::recursive_mutex> lock(m_wndMutex);
    CPlaybackHandle *handle = Handle();
    if (handle->syncPlayback)
        handle->CloseAllWindows();
    const int w = ActiveWnd();
    CPlayWndInfo *wnd = Wnd(w);
    if (!wnd) {
        // Unlocks before the modal box, so the pump thread can take the lock while the box is
        // open.
        lock.unlock();
        slot_Messagebox(Tr("PlayBack.Please select one Window!"));
        return;
    }
    playinfo.pWnd = wnd->m_pWnd;
    playinfo.nWndNo = w;
    playinfo.hWnd = wnd->m_hWnd;
    const bool local = playinfo.bLocal != 0;
    const bool picture = playinfo.bPicture != 0;
    // Device video plays as file playback.
    if (!local && !picture) {
        m_pVideoWnd->ChangePlaybackViewType(PlaybackView_File);
        handle->StartFilePlayback(&playinfo);
        m_pVideoWnd->SetToolBtnEnable(true, true);
    } else if (!local) {
        // A device picture is downloaded to tmp.jpg.
        handle->StartFileDownload(&playinfo, QStringLiteral("tmp.jpg"));
    } else if (!picture) {
        // Local video plays in the active window.
        m_pVideoWnd->ChangePlaybackViewType(PlaybackView_File);
        handle->StartLocalPlayback(playinfo, true);
    } else if (!playinfo.vecFiles.empty()) {
        const VG_Record_File_Info &first = playinfo.vecFiles.front();
        // qstrnlen stops at the end of the array, so a name with no terminator does not run past
        // it.
        const QString name =
            QString::fromUtf8(first.szFileName, int(qstrnlen(first.szFileName, sizeof first.szFileName)));
        // The lock is released before the desktop opens the file with its default application.
        lock.unlock();
        QDesktopServices::openUrl(QUrl::fromLocalFile(name));
    }
}

// Takes no lock; it does nothing when the window index is out of range.
void CPlayBackWidget::StartLocal(int nWndNo, const QString &path)
{
    CPlayWndInfo *wnd = Wnd(nWndNo);
    if (!wnd)
        return;
    Series_Play_Info_t info;
    VG_Record_File_Info entry;
    // The entry is zeroed first. qstrncpy then cuts the path to the buffer's size minus one and
    // always ends it with a terminator.
    std::memset(&entry, 0, sizeof entry);
    const QByteArray bytes = path.toUtf8();
    qstrncpy(entry.szFileName, bytes.constData(), sizeof entry.szFileName);
    info.vecFiles.push_back(entry);
    info.nFac = 0;
    info.nWndNo = nWndNo;
    info.pWnd = wnd->m_pWnd;
    info.hWnd = wnd->m_hWnd;
    Handle()->StartLocalPlayback(info, true);
}

void CPlayBackWidget::slot_OpenDownFile(QString path)
{
    std::unique_lock<std::recursive_mutex> lock(m_wndMutex);
    // Uses the grid's own active window, not the context's index.
    const int w = m_pVideoWnd->activeWndNo();
    if (!Wnd(w))
        return;
    if (Handle()->syncPlayback) {
        lock.unlock();
        // sig_Messagebox runs slot_Messagebox directly when emitted in the GUI thread, so the lock
        // is released first.
        emit sig_Messagebox(Tr("PlayBack.Multiplaying now,please first close multiplay!"));
        return;
    }
    // An empty path is checked only after the window and sync checks pass.
    if (path.isEmpty())
        return;
    m_pVideoWnd->ChangePlaybackViewType(PlaybackView_File);
    StartLocal(w, path);
    m_pVideoWnd->SetToolBtnEnable(true, true);
}

void CPlayBackWidget::DelDeviceFromDevWidget(long lDevID, long lOrgID)
{
    // The device leaves the panel first; then every window playing from it closes.
    m_pDeviceMenu->slot_DelDevice(lDevID, lOrgID);
    Lock lock(m_wndMutex);
    CPlaybackHandle *handle = Handle();
    for (int i = 0; i < CPlaybackHandle::Windows; ++i) {
        const CPlayWndInfo *wnd = Wnd(i);
        if (!wnd || wnd->m_nMode != CPlaybackHandle::StatusDevice || wnd->m_nDeviceId != lDevID)
            continue;
        // In sync playback a single close-all ends every window, so the loop stops.
        if (handle->syncPlayback) {
            handle->CloseAllWindows();
            return;
        }
        handle->CloseWindow(i);
    }
}

void CPlayBackWidget::ShowDeviceRecords(const RecordResultCopy &result)
{
    // The pump thread hands its own copy of the rows over to the GUI thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, result] { ShowDeviceRecords(result); }, Qt::QueuedConnection);
        return;
    }
    // The results dialog takes over a copy of its own: the stored list goes with the next search.
    emit sig_ShowDevRecords(CSeachResultsDialog::HandOver(result.files));
    Lock lock(m_wndMutex);
    CPlayWndInfo *wnd = Wnd(ActiveWnd());
    const bool byTime = wnd && wnd->m_nMode == CPlaybackHandle::StatusDevice && wnd->m_bTimePlayback;
    // A time playback of another device or channel keeps its own timeline, and these rows are not
    // drawn.
    if (byTime && (wnd->m_nDeviceId != lLastDevID || wnd->m_nChannel != nLastChannel))
        return;
    RepaintTimeline(result.files);
    // Saves the bar in the window, so slot_onActiveWnd can restore it later.
    if (byTime)
        wnd->SaveFrame(reinterpret_cast<const uint8_t *>(timeline.data()));
    m_pVideoWnd->SetTimerPeriod(timeline.data());
}

void CPlayBackWidget::slot_chanelListChange(long, int, QDateTime, QDateTime, int nQueryId)
{
    RecordResultCopy found;
    // Reads the stored result of that query id and shows it as a fresh search result.
    CPlaybackStore::GetInstance()->GetRecordResult(nQueryId, &found);
    ShowDeviceRecords(found);
}

void CPlayBackWidget::slot_onSearched(long, int, QString, int)
{
    // Any search switches the bar to the time view.
    m_pVideoWnd->ChangePlaybackViewType(PlaybackView_Time);
}

void CPlayBackWidget::slot_ShowSearchResult()
{
    m_pResultsDialog->show();
    m_pResultsDialog->setWindowState(m_pResultsDialog->windowState() | Qt::WindowActive);
    m_pResultsDialog->activateWindow();
}

void CPlayBackWidget::slo_btnDownload_click()
{
    // The first click creates the list.
    CDownloadDialog *dialog = DownloadDialog();
    dialog->show();
    dialog->setWindowState(dialog->windowState() | Qt::WindowActive);
    dialog->activateWindow();
}

void CPlayBackWidget::slot_FlushDownLoadStatus(ulong lPlayID, int nType, QString strinfo)
{
    // Creates the list if needed; the list itself handles the status type and text.
    DownloadDialog()->FlushDownLoadStatus(lPlayID, nType, strinfo);
}

// ---- The query panels and the download list ----

bool CPlayBackWidget::IsCurrentDeviceQuery(int id) const
{
    // True only for the device panel's most recent request id.
    return m_pDeviceMenu->LastRequestId() == id;
}

bool CPlayBackWidget::IsFirstDeviceQuery(int id) const
{
    // Compares with the panel's first request id.
    return m_pDeviceMenu->GetQueryRequestId(0, false) == id;
}

void CPlayBackWidget::EnableDeviceSearch()
{
    m_pDeviceMenu->EmitEnableSearch(true);
}

void CPlayBackWidget::QueryNextDevice()
{
    m_pDeviceMenu->QueryNext();
}

// Never creates the list. Negative ints wrap when cast to ulong.
void CPlayBackWidget::DownloadPosition(int playId, int position, int total)
{
    // A download's position can only be for a task of the list, so the list exists.
    if (CDownloadDialog *dialog = m_pDownloadDialog)
        dialog->DownLoadPose(ulong(playId), position, ulong(total));
}

int CPlayBackWidget::TimePlayList(std::vector<TimePlaybackInfo> &records, int hour, int minute, int second, bool *multi)
{
    // Returns the count written into records; zero or less means nothing to play.
    return m_pDeviceMenu->GetTimePlayList(records.data(), hour, minute, second, multi);
}

bool CPlayBackWidget::AddDownloadTask(DownloadTask *task)
{
    // On true the list owns the task; on false the caller keeps it.
    return DownloadDialog()->AddDownloadTask(task);
}

bool CPlayBackWidget::AddTimeSpanTask(const VG_Record_File_Info &clip)
{
    // On success the list owns the task; when the list refuses it, the task is deleted here.
    DownloadTask *task = DownloadTask::FromEntry(clip, DownloadTask::KindTimeSpan);
    if (AddDownloadTask(task))
        return true;
    delete task;
    return false;
}
