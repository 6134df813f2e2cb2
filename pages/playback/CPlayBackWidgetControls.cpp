// The controls of one playback window: its buttons, its context menu, leaving the region
// selection, the names of snapshots and clips and the download of a time span.
#include "pages/playback/CPlayBackWidget.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/Tr.h"
#include "decode/CDecodeChannel.h"
#include "model/CPlaybackStore.h"
#include "pages/playback/CPlaybackPageRules.h"
#include "pages/playback/CTimeClipDialog.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CPlaybackHandle.h"
#include "widgets/CDialogSeam.h"
#include "widgets/CHintDialog.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <cstring>

namespace {
// Mouse modes handed to the grid by SetFunctionParam and kept in the record's m_nMouseMode.
enum { RegionSelection = 2, PlainMouse = 0 };
// Action data of the window menu. The scale entries use 12 to 22, so slot_OnMenuTriggered can tell
// every entry apart by its data alone.
enum { MenuRegion = 3, MenuFull = 10, MenuQuitFull = 11 };

// When translated is set, text is a translation key; otherwise it is shown as written. data tags
// the menu action, and scale is what the grid receives.
struct ScaleEntry
{
    const char *text;
    bool translated;
    int data;
    WndScase scale;
};
const ScaleEntry kScales[] = {{"LiveView.Original", true, 12, Scase_Original},
                              {"LiveView.Full-Win", true, 13, Scase_Full},
                              {"4:3", false, 15, Scase_4_3},
                              {"3:4", false, 16, Scase_3_4},
                              {"5:4", false, 17, Scase_5_4},
                              {"4:5", false, 18, Scase_4_5},
                              {"16:9", false, 19, Scase_16_9},
                              {"9:16", false, 20, Scase_9_16},
                              {"64:9", false, 21, Scase_64_9},
                              {"9:64", false, 22, Scase_9_64}};
} // namespace

// A window without a decode channel passes 0 to the rule as its play library.
bool CPlayBackWidget::ClipOffered(int nWnd)
{
    const CDecodeChannel *decode = CPlaybackHandle::Channel(nWnd);
    return CPlaybackPageRules::ClipOffered(decode ? decode->PlayFac() : 0);
}

// Split buttons change the layout without the lock. Otherwise a window with no record, or an idle
// one, is first reset in the grid. Zoom works in any mode. The open-file and download paths drop
// the lock before their modal dialogs. The remaining tools need a device or local playback.
void CPlayBackWidget::slot_BtnClicked(int nWndNo, Btn_type_EX nType)
{
    if (const int n = CPlaybackPageRules::SplitCount(nType)) {
        SetLayout(n);
        return;
    }
    // A unique_lock rather than a guard, so it can be released before a modal dialog.
    std::unique_lock<std::recursive_mutex> lock(m_wndMutex);
    CPlayWndInfo *wnd = Wnd(nWndNo);
    if (!wnd || wnd->m_nMode == CPlaybackHandle::StatusIdle)
        m_pVideoWnd->ResetWnd(nWndNo);
    if (!wnd)
        return;
    if (nType == Btn_Zoom) {
        SwitchRegionSelection(nWndNo, wnd);
        return;
    }
    if (nType == Btn_OpenFile) {
        lock.unlock();
        OpenLocalFile(nWndNo);
        return;
    }
    if (wnd->m_nMode != CPlaybackHandle::StatusDevice && wnd->m_nMode != CPlaybackHandle::StatusLocal)
        return;
    if (nType == Btn_Download) {
        lock.unlock();
        DownloadTimeSpan(nWndNo, wnd);
        return;
    }
    OnWndTool(nWndNo, nType, wnd);
}

// Called with the window lock held. With synchronized playback, pause, stop, fast and slow act on
// every window; otherwise they act on nWndNo alone.
void CPlayBackWidget::OnWndTool(int nWndNo, Btn_type_EX type, CPlayWndInfo *wnd)
{
    CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
    const bool sync = handle->syncPlayback;
    switch (type) {
    case Btn_Pause:
        if (sync) {
            for (int i = 0; i < CPlaybackHandle::Windows; ++i) {
                handle->Pause(i);
                // In sync mode the button follows the play state read after Pause. The
                // single-window branch reads it before Pause.
                const CPlayWndInfo *other = Wnd(i);
                if (other && other->m_nMode != CPlaybackHandle::StatusIdle)
                    SetWndButton(i, Btn_Pause, other->m_nPlayState != 1 ? 1 : 0);
            }
        } else {
            SetWndButton(nWndNo, Btn_Pause, wnd->m_nPlayState == 1 ? 1 : 0);
            handle->Pause(nWndNo);
        }
        break;
    case Btn_Stop:
        if (sync) {
            handle->CloseAllWindows();
            for (int i = 0; i < CPlaybackHandle::Windows; ++i)
                ResetWndBtnStatus(i);
            break;
        }
        Q_FALLTHROUGH();
    case Btn_Close:
        handle->CloseWindow(nWndNo);
        ResetWndBtnStatus(nWndNo);
        break;
    case Btn_Fast:
    case Btn_Slow:
        // With sync off and nWndNo 4, the loop runs for i = 4 only; with sync on, it runs for 0 to
        // Windows-1. A speed label changes only where the handle reports a change.
        for (int i = sync ? 0 : nWndNo; i < (sync ? CPlaybackHandle::Windows : nWndNo + 1); ++i) {
            const bool changed = type == Btn_Fast ? handle->Faster(i) : handle->Slower(i);
            if (changed)
                emit sig_SetSpeedInfo(i, Wnd(i)->m_nSpeed);
        }
        break;
    case Btn_Snapshot: {
        const int format = m_pContext->m_nPictureFormat;
        QString path;
        // The path toast appears only when a name could be made and the capture succeeded.
        if (MakeMediaFileName(CPlaybackPageRules::MediaSnapshot, nWndNo, path, format)
            && handle->CapturePicture(nWndNo, path.toUtf8().constData(), format))
            ShowPathToast(path, 1);
        break;
    }
    case Btn_Clip:
        // Stopping resets the clip button whatever the handle returns, and shows the path stored
        // when the clip began. Starting keeps that path on the record and checks the button only
        // on success.
        if (wnd->m_bRecording) {
            const bool stopped = handle->SetClipRecord(nWndNo, nullptr, 0, false);
            SetWndButton(nWndNo, Btn_Clip, 0);
            if (stopped)
                ShowPathToast(wnd->m_strRecordFile, 1);
        } else {
            const int format = m_pContext->m_nRecordFormat;
            QString path;
            if (!MakeMediaFileName(CPlaybackPageRules::MediaClip, nWndNo, path, format))
                break;
            if (handle->SetClipRecord(nWndNo, path.toUtf8().constData(), format, true)) {
                wnd->m_strRecordFile = path;
                SetWndButton(nWndNo, Btn_Clip, 1);
            }
        }
        break;
    case Btn_Sound: {
        const bool on = !wnd->m_bSound;
        handle->SetSound(nWndNo, on);
        SetWndButton(nWndNo, Btn_Sound, on ? 1 : 0);
        // The volume goes to the slider only when the record shows sound on after SetSound.
        if (wnd->m_bSound)
            m_pVideoWnd->SetVoiceValue(nWndNo, handle->GetVolume(nWndNo));
        break;
    }
    default: break;
    }
}

// The hint is parented to the page. Callers here pass 1 with a file path and 0 with the download
// notice.
void CPlayBackWidget::ShowPathToast(const QString &text, int type)
{
    auto *toast = new CHintDialog(this);
    toast->setContent(text, type);
    toast->showHint();
}

// Refused while synchronized playback runs. The file dialog runs without the window lock, and an
// empty path means it was cancelled. The lock is taken only for StartLocal and the view change.
void CPlayBackWidget::OpenLocalFile(int nWndNo)
{
    if (CPlaybackHandle::GetInstance()->syncPlayback) {
        emit sig_Messagebox(Tr("PlayBack.Multiplaying now,please first close multiplay!"));
        return;
    }
    const QString path =
        CDialogSeam::getOpenFileName(this, Tr("PlayBack.Select Files"), m_pContext->m_strHandleRecordPath,
                                     QStringLiteral("records (*.dav *.h264 *.264 *.h265 *.265 *.avi *.mp4)"));
    if (path.isEmpty())
        return;
    Lock lock(m_wndMutex);
    StartLocal(nWndNo, path);
    m_pVideoWnd->ChangePlaybackViewType(PlaybackView_File);
}

// Toggles: a window already in region selection leaves it, and any other mouse mode enters it.
void CPlayBackWidget::SwitchRegionSelection(int nWndNo, CPlayWndInfo *wnd)
{
    if (wnd->m_nMouseMode == RegionSelection) {
        LeaveRegionSelection(nWndNo, wnd);
        return;
    }
    m_pVideoWnd->SetFunctionParam(nWndNo, RegionSelection);
    wnd->m_nMouseMode = RegionSelection;
}

void CPlayBackWidget::LeaveRegionSelection(int nWndNo, CPlayWndInfo *wnd)
{
    // An empty range, both points at 0,0, goes to slot_PlaybackRange before the mouse returns to
    // plain mode.
    slot_PlaybackRange(nWndNo, QPoint(0, 0), QPoint(0, 0));
    m_pVideoWnd->SetFunctionParam(nWndNo, PlainMouse);
    wnd->m_nMouseMode = PlainMouse;
}

// A double click acts only while region selection is on. It sets the zoom button as the menu path
// does, then leaves selection.
void CPlayBackWidget::slot_DbClickWnd(int nWndIndex)
{
    Lock lock(m_wndMutex);
    CPlayWndInfo *wnd = Wnd(nWndIndex);
    if (!wnd || wnd->m_nMouseMode != RegionSelection)
        return;
    m_pVideoWnd->setBtnCheck(nWndIndex, Btn_Zoom);
    LeaveRegionSelection(nWndIndex, wnd);
}

// The region entry appears only for a non-idle window whose decode channel offers it, and is
// checked while selection is on. The lock is released before the scale submenu, which needs only
// the grid. The full-screen entry's text and data follow the grid's current state.
QMenu *CPlayBackWidget::BuildWndMenu(int nWnd)
{
    auto *menu = new QMenu(this);
    connect(menu, &QMenu::triggered, this, &CPlayBackWidget::slot_OnMenuTriggered);
    {
        Lock lock(m_wndMutex);
        const CPlayWndInfo *wnd = Wnd(nWnd);
        if (wnd && wnd->m_nMode != CPlaybackHandle::StatusIdle && ClipOffered(nWnd)) {
            QAction *region = menu->addAction(Tr("PlayBack.Region enlarge"));
            region->setCheckable(true);
            region->setChecked(wnd->m_nMouseMode == RegionSelection);
            region->setData(MenuRegion);
        }
    }
    QMenu *scales = menu->addMenu(Tr("LiveView.Window Scale"));
    connect(scales, &QMenu::triggered, this, &CPlayBackWidget::slot_OnMenuTriggered);
    const WndScase current = m_pVideoWnd->getScaseType(nWnd);
    for (const ScaleEntry &entry : kScales) {
        QAction *action = scales->addAction(entry.translated ? Tr(entry.text) : QString::fromLatin1(entry.text));
        action->setCheckable(true);
        action->setChecked(entry.scale == current);
        action->setData(entry.data);
    }
    const bool full = m_pVideoWnd->isFull();
    menu->addAction(Tr(full ? "LiveView.Quit Full Screen" : "LiveView.Full Screen"))
        ->setData(full ? MenuQuitFull : MenuFull);
    return menu;
}

void CPlayBackWidget::slot_OnRBtnWnd(int nWnd)
{
    // exec blocks until the menu closes, so the choice has been handled through triggered before
    // the menu is deleted.
    QMenu *menu = BuildWndMenu(nWnd);
    menu->exec(QCursor::pos());
    delete menu;
}

void CPlayBackWidget::slot_OnMenuTriggered(QAction *action)
{
    if (!action)
        return;
    // The entries act on the active window, whichever window was clicked.
    const int w = ActiveWnd();
    // MenuRegion acts only on a non-idle window. 10 turns full screen on and 11 turns it off. Any
    // other value is looked up in the scale table, and an unknown value does nothing.
    const int data = action->data().toInt();
    if (data == MenuRegion) {
        Lock lock(m_wndMutex);
        CPlayWndInfo *wnd = Wnd(w);
        if (wnd && wnd->m_nMode != CPlaybackHandle::StatusIdle) {
            m_pVideoWnd->setBtnCheck(w, Btn_Zoom);
            SwitchRegionSelection(w, wnd);
        }
    } else if (data == MenuFull || data == MenuQuitFull) {
        m_pVideoWnd->ChangeFull(data == MenuFull);
    } else {
        for (const ScaleEntry &entry : kScales)
            if (entry.data == data)
                m_pVideoWnd->setScaseType(entry.scale, w);
    }
}

// A device window needs its device name; a local window uses an empty one. The play library is
// known only for a clip of a file playback, and is -1 otherwise. The folder is created when
// missing, then MediaFileName builds the name from the mode, channel, window, time stamp and
// format.
bool CPlayBackWidget::MakeMediaFileName(int kind, int nWndNo, QString &path, int format)
{
    Lock lock(m_wndMutex);
    const CPlayWndInfo *wnd = Wnd(nWndNo);
    if (!wnd || (kind != CPlaybackPageRules::MediaSnapshot && kind != CPlaybackPageRules::MediaClip))
        return false;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString name;
    if (wnd->m_nMode == CPlaybackHandle::StatusDevice && !wnd->GetDeviceName(&name))
        return false;
    int fileFac = -1;
    CPlaybackStore::FileBrief request;
    if (kind == CPlaybackPageRules::MediaClip
        && CPlaybackStore::GetInstance()->GetFilePlaybackBrief(wnd->m_nPlaybackId, &request))
        fileFac = request.nFac;
    const QString folder =
        kind == CPlaybackPageRules::MediaSnapshot ? m_pContext->m_strPicturePath : m_pContext->m_strHandleRecordPath;
    QDir().mkpath(folder);
    path = folder + QLatin1Char('/')
        + CPlaybackPageRules::MediaFileName(kind, wnd->m_nMode, name, wnd->m_nChannel, nWndNo, stamp, format, fileFac);
    return true;
}

// Only a device window in time playback can download. The dialog opens with start and end both at
// the window's begin time and size 0, and runs without the lock. When exec returns 1, the window
// is closed and its buttons reset before the task is added. The toast and the list's opening
// follow only when the list took the task.
void CPlayBackWidget::DownloadTimeSpan(int nWndNo, CPlayWndInfo *wnd)
{
    CTimeClipDialog dialog;
    {
        Lock lock(m_wndMutex);
        if (wnd->m_nMode != CPlaybackHandle::StatusDevice || !wnd->m_bTimePlayback)
            return;
        dialog.clipFile.dwDeviceId = uint32_t(wnd->m_nDeviceId);
        dialog.clipFile.bChannel = uint8_t(wnd->m_nChannel);
        dialog.clipFile.tStart = wnd->m_nBeginTime;
        dialog.clipFile.tEnd = wnd->m_nBeginTime;
        dialog.clipFile.dwFileSize = 0;
    }
    if (dialog.exec() != 1)
        return;
    {
        Lock lock(m_wndMutex);
        CPlaybackHandle::GetInstance()->CloseWindow(nWndNo);
    }
    ResetWndBtnStatus(nWndNo);
    if (!AddTimeSpanTask(dialog.clipFile))
        return;
    ShowPathToast(Tr("PlayBack.Insert to the download list!"), 0);
    emit sig_btnDownload_click();
}
