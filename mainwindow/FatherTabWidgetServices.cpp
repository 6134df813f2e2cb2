// The main window's services to the pages: forwarders that emit one signal each, the device and group
// operations, and the device time check of the 60 s timer.
#include "mainwindow/FatherTabWidget.h"

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "mainwindow/CDeviceChanges.h"
#include "mainwindow/CDeviceTimeCheck.h"
#include "mainwindow/CMainWindowCloudSink.h"
#include "mainwindow/CMainWindowDevicesHost.h"
#include "mainwindow/CMainWindowPageHost.h"
#include "mainwindow/MainWindowLivePages.h"
#include "mainwindow/MainWindowPages.h"
#include "mainwindow/MainWindowPlaybackPage.h"
#include "model/CDataCenter.h"
#include "msg/LogicMsgIds.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CViewDialog.h"
#include "pages/liveview/CLiveViewWidget.h"
#include "platform/ddraw/FrameWindow.h"
#include "video/CRealPlayHandle.h"

#include <QDateTime>
#include <QTimerEvent>
#include <QTreeWidgetItem>

// Declaring these pointer types lets them be carried in QVariant and in queued signal arguments;
// InitPageServices also registers them at run time, which queued connections across threads need.
Q_DECLARE_METATYPE(QTreeWidgetItem *)
Q_DECLARE_METATYPE(CPlayWndInfo *)

namespace {
// 60000 ms, so timerEvent runs the device time check once a minute.
enum { TIME_CHECK_MS = 60000 };
}

namespace {
// The window's broadcasts reach the pages and trees through its broadcasts object, signal to signal.
void ForwardBroadcasts(FatherTabWidget *window, CBroadcasts *broadcasts)
{
    using W = FatherTabWidget;
    using B = CBroadcasts;
    // Each connection re-emits a window signal as the same-named signal of the broadcasts object,
    // so whatever is connected to the broadcasts object receives it; the signatures on both sides
    // must match for the connect to compile.
    QObject::connect(window, &W::sig_AddDevice, broadcasts, &B::sig_AddDevice);
    QObject::connect(window, &W::sig_DelDevice, broadcasts, &B::sig_DelDevice);
    QObject::connect(window, &W::sig_DeletingDevices, broadcasts, &B::sig_DeletingDevices);
    QObject::connect(window, &W::sig_UpdateDevice, broadcasts, &B::sig_UpdateDevice);
    QObject::connect(window, &W::sig_LoginDevice, broadcasts, &B::sig_LoginDevice);
    QObject::connect(window, &W::sig_LogoutDevice, broadcasts, &B::sig_LogoutDevice);
    QObject::connect(window, &W::sig_DropDevice, broadcasts, &B::sig_DropDevice);
    QObject::connect(window, &W::sig_AddGroupOrg, broadcasts, &B::sig_AddGroupOrg);
    QObject::connect(window, &W::sig_EditGroupOrg, broadcasts, &B::sig_EditGroupOrg);
    QObject::connect(window, &W::sig_DelGroupOrg, broadcasts, &B::sig_DelGroupOrg);
    QObject::connect(window, &W::sig_DropGroup, broadcasts, &B::sig_DropGroup);
    QObject::connect(window, &W::sig_SetWndTitle, broadcasts, &B::sig_SetWndTitle);
    QObject::connect(window, &W::sig_SetWndMessage, broadcasts, &B::sig_SetWndMessage);
    QObject::connect(window, &W::sig_setColor, broadcasts, &B::sig_setColor);
    QObject::connect(window, &W::sig_setActiceWnd, broadcasts, &B::sig_setActiceWnd);
    QObject::connect(window, &W::sig_SetFunctionParam, broadcasts, &B::sig_SetFunctionParam);
    QObject::connect(window, &W::sig_resetWnd, broadcasts, &B::sig_resetWnd);
    QObject::connect(window, &W::sig_EnableRefresWnd, broadcasts, &B::sig_EnableRefresWnd);
    QObject::connect(window, &W::sig_startReconnectTimer, broadcasts, &B::sig_startReconnectTimer);
    QObject::connect(window, &W::sig_ChangeShowWnd, broadcasts, &B::sig_ChangeShowWnd);
    QObject::connect(window, &W::sig_setVoice, broadcasts, &B::sig_setVoice);
    QObject::connect(window, &W::sig_changePageNo, broadcasts, &B::sig_changePageNo);
    QObject::connect(window, &W::sig_updateCmbTourPlan, broadcasts, &B::sig_updateCmbTourPlan);
    QObject::connect(window, &W::sig_ReplayChange, broadcasts, &B::sig_ReplayChange);
    QObject::connect(window, &W::sig_ReplayPos, broadcasts, &B::sig_ReplayPos);
    QObject::connect(window, &W::sig_updateView, broadcasts, &B::sig_updateView);
    QObject::connect(window, &W::sig_searchResult, broadcasts, &B::sig_searchResult);
    QObject::connect(window, &W::sig_ChangeOverNetDevInfoResult, broadcasts, &B::sig_ChangeOverNetDevInfoResult);
    QObject::connect(window, &W::sig_UpgradeResult, broadcasts, &B::sig_UpgradeResult);
    QObject::connect(window, &W::sig_VennResult, broadcasts, &B::sig_VennResult);
    QObject::connect(window, &W::sig_OlvarLoginResult, broadcasts, &B::sig_OlvarLoginResult);
    QObject::connect(window, &W::sig_InsertAlarmInfo, broadcasts, &B::sig_InsertAlarmInfo);
    QObject::connect(window, &W::sig_BackStatusChange, broadcasts, &B::sig_BackStatusChange);
}
} // namespace

// The order matters: m_pRemoval is made before m_pChanges, which takes its raw pointer, and
// m_pChanges before the page host and the installers that take it. The pages are registered after
// that, and the timer starts last, once m_pTimeCheck exists.
void FatherTabWidget::InitPageServices()
{
    // The controllers emit these from the pump thread.
    qRegisterMetaType<QTreeWidgetItem *>("QTreeWidgetItem*");
    qRegisterMetaType<CPlayWndInfo *>("CPlayWndInfo*");
    qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
    // The broadcasts object has the window as its parent, so Qt deletes it with the window; no
    // pointer to it is kept here.
    ForwardBroadcasts(this, new CBroadcasts(this));
    m_pRemoval = std::make_unique<CDeviceRemoval>(this);
    m_pChanges = std::make_unique<CDeviceChanges>(this, m_pRemoval.get());
    m_pPageHost = std::make_unique<CMainWindowPageHost>(this, m_pChanges.get());
    CLiveViewWidget::SetPageHost(m_pPageHost.get());
    CMainWindowDevicesHost::Install(this, m_pChanges.get());
    CMainWindowCloudSink::Install(m_pChanges.get());
    RegisterMainWindowLivePages(this);
    RegisterMainWindowPages(this);
    RegisterMainWindowPlaybackPage(this);
    connect(this, &FatherTabWidget::sig_showAlarmVideoDlg, this, &FatherTabWidget::slot_ShowAlarmvideoWnd);
    connect(this, &FatherTabWidget::sig_ShowEmap, this, &FatherTabWidget::slot_ShowEmap);
    connect(this, &FatherTabWidget::sig_CFGEnableRefresWnd, this, &FatherTabWidget::slot_CFGEnableRefresWnd);
    connect(this, &FatherTabWidget::sig_EmapEnableRefresWnd, this, &FatherTabWidget::slot_EmapEnableRefresWnd);
    connect(this, &FatherTabWidget::sig_SetWndMessage, this, &FatherTabWidget::slot_EmapSetWndMessage);
    // timerEvent calls Check on this without a null test, so it must exist before the timer is
    // started.
    m_pTimeCheck = new CDeviceTimeCheck(this, m_pBus.get());
    m_nTimeCheckTimer = startTimer(TIME_CHECK_MS);
}

// ---- Forwarders ----

void FatherTabWidget::LoginDevice(long devId)
{
    emit sig_LoginDevice(devId);
}

// All IDs are gathered first and the auto-logins requested after the walk ends, so AddAutoLogin
// never runs inside the data center's GetFirstDevice/GetNextDevice iteration.
void FatherTabWidget::LoginAllDevices()
{
    CDataCenter *center = CDataCenter::GetInstance();
    QList<int> ids;
    for (DEVICE_INFO *device = center->GetFirstDevice(); device; device = center->GetNextDevice()) {
        ids << device->ID;
        // Each device handed out by the iteration is released once its ID has been read.
        device->Release();
    }
    for (int id : ids)
        CRealPlayHandle::GetInstance()->AddAutoLogin(id);
}

// When notify is false nothing is emitted and both IDs go unused.
void FatherTabWidget::LogoutDevice(long devId, long orgId, bool notify)
{
    if (notify)
        emit sig_LogoutDevice(devId, orgId);
}

void FatherTabWidget::DropDevice(long devId, long groupId)
{
    emit sig_DropDevice(devId, groupId);
}

void FatherTabWidget::DropGroup(long childId, long fatherId)
{
    emit sig_DropGroup(childId, fatherId);
}

void FatherTabWidget::startReconnectTimer()
{
    emit sig_startReconnectTimer();
}

void FatherTabWidget::OnLogicMsgNotify(Inner_Msg_t &msg)
{
    emit sig_OnLogicMsgNotify(msg);
}

void FatherTabWidget::setActiceWnd(int nWnd)
{
    emit sig_setActiceWnd(nWnd);
}

void FatherTabWidget::SetFunctionParam(int nWnd, int param)
{
    emit sig_SetFunctionParam(nWnd, param);
}

void FatherTabWidget::SetDevImage(long devId, int state, bool flag)
{
    emit sig_SetDevImage(devId, state, flag);
}

void FatherTabWidget::SetChannelImage(long devId, int channel, int state, bool bIpc, bool bAlarm)
{
    emit sig_SetChannelImage(devId, channel, state, bIpc, bAlarm);
}

void FatherTabWidget::CreateDevChannelItem(QTreeWidgetItem *item, long devId, int channel, int type, bool flag)
{
    emit sig_CreateDevChannelItem(item, devId, channel, type, flag);
}

// Only live and alarm windows have a reset signal; any other window type is ignored.
void FatherTabWidget::ResetWnd(int nWnd, int nWndType)
{
    if (nWndType == CRealPlayHandle::TYPE_LIVE)
        emit sig_resetWnd(nWnd);
    else if (nWndType == CRealPlayHandle::TYPE_ALARM)
        emit sig_resetAlarmWnd(nWnd);
}

// The signal is chosen by window type, and an unknown type emits nothing. The live signal reaches
// the broadcasts object, while the preview and e-map signals come back to this window's own slots,
// as connected in InitPageServices.
void FatherTabWidget::EnableRefresWnd(int nWnd, bool bEnable, int nWndType)
{
    switch (nWndType) {
    case CRealPlayHandle::TYPE_LIVE: emit sig_EnableRefresWnd(nWnd, bEnable); break;
    case CRealPlayHandle::TYPE_ALARM:
        // Pictures are drawn by the window itself here, so the alarm grid stops painting over them.
        emit sig_AlarmEnableRefresWnd(nWnd, bEnable);
        break;
    case CRealPlayHandle::TYPE_PLAYBACK: emit sig_PlaybackEnableRefresWnd(nWnd, bEnable); break;
    case CRealPlayHandle::TYPE_PREVIEW: emit sig_CFGEnableRefresWnd(nWnd, bEnable); break;
    case CRealPlayHandle::TYPE_EMAP: emit sig_EmapEnableRefresWnd(nWnd, bEnable); break;
    default: break;
    }
}

void FatherTabWidget::ChangeShowWnd(int n)
{
    emit sig_ChangeShowWnd(n);
}

void FatherTabWidget::showAlarmVideoDlg()
{
    emit sig_showAlarmVideoDlg(true);
}

void FatherTabWidget::ShowEmap()
{
    emit sig_ShowEmap();
}

void FatherTabWidget::SetToolBtnEnable(bool a, bool b)
{
    emit sig_SetToolBtnEnable(a, b);
}

void FatherTabWidget::updateCmbTourPlan()
{
    emit sig_updateCmbTourPlan();
}

void FatherTabWidget::updateView()
{
    emit sig_updateView();
}

void FatherTabWidget::freshRtMonitor(int value)
{
    emit sig_freshRtMonitor(value);
}

void FatherTabWidget::RefreshWndBtnStatus(CPlayWndInfo *wnd)
{
    emit sig_RefreshWndBtnStatus(wnd);
}

void FatherTabWidget::SetWndBtnState(int nWnd, Btn_type_EX type, int state)
{
    emit sig_SetWndBtnState(nWnd, type, state);
}

// ---- Devices and groups ----

int FatherTabWidget::AddDevice(DEVICE_INFO info)
{
    // Device and group edits all go through m_pChanges, tagged with the OPERATOR source.
    return m_pChanges->AddDevice(info, CDeviceChanges::OPERATOR);
}

int FatherTabWidget::DelDevice(DEVICE_INFO info)
{
    // A one-element list is deleted. A negative result is passed on as an error, and any count of
    // removed devices becomes 0, so 1 removed returns 0.
    const int removed = m_pChanges->DeleteDevices({info.ID}, CDeviceChanges::OPERATOR);
    return removed < 0 ? removed : 0;
}

int FatherTabWidget::UpdateDevice(DEVICE_INFO info)
{
    return m_pChanges->UpdateDevice(info, CDeviceChanges::OPERATOR);
}

int FatherTabWidget::AddGroupOrg(GroupOrgRecord *group)
{
    return m_pChanges->AddGroup(group, CDeviceChanges::OPERATOR);
}

int FatherTabWidget::DelGroupOrg(const GroupOrgRecord &group)
{
    return m_pChanges->DeleteGroup(group.nId, CDeviceChanges::OPERATOR);
}

int FatherTabWidget::EditGroupOrg(const GroupOrgRecord &group)
{
    return m_pChanges->RenameGroup(group, CDeviceChanges::OPERATOR);
}

// ---- Further services ----

void FatherTabWidget::slot_ShowRemoteConfigure(DEVICE_INFO *pInfo)
{
    if (pInfo)
        OpenDeviceConfigPage(pInfo->ID);
}

// The Device CFG tab is opened or activated on the device, and its configuration window is shown
// if the user's rights allow it.
void FatherTabWidget::OpenDeviceConfigPage(long devId)
{
    OpenDeviceConfig(this, devId);
}

// Nothing happens until the map dialog has been made; raise brings it above the other windows.
void FatherTabWidget::slot_ShowEmap()
{
    if (!m_pEMapDlg)
        return;
    m_pEMapDlg->show();
    m_pEMapDlg->raise();
}

// A window drawn on a video surface paints each picture through Qt itself: stopping its updates
// would freeze the picture, so only a window without a surface stops painting over the video.
static void EnableWindowRefresh(const CPlayWndInfo *wnd, bool enable)
{
    // A null record or a record without a widget is skipped.
    if (wnd && wnd->m_pWnd && !FrameWindow::FromObject(wnd->m_pWnd))
        wnd->m_pWnd->setUpdatesEnabled(enable);
}

// The window index is ignored because the configuration preview has a single window record.
void FatherTabWidget::slot_CFGEnableRefresWnd(int, bool bEnable)
{
    EnableWindowRefresh(CAppContext::GetInstance()->GetConfigWnd(), bEnable);
}

void FatherTabWidget::slot_EmapEnableRefresWnd(int nWnd, bool bEnable)
{
    EnableWindowRefresh(CAppContext::GetInstance()->GetEmapWnd(nWnd), bEnable);
}

void FatherTabWidget::slot_EmapSetWndMessage(int nWnd, int nWndType, const QString &text)
{
    // Only e-map windows with an index from 0 to EMAP_WINDOWS - 1 are handled.
    if (nWndType != CRealPlayHandle::TYPE_EMAP || nWnd < 0 || nWnd >= CPlayWndRegistry::EMAP_WINDOWS)
        return;
    // The pop-up the record was last given, whichever map view (the editor's, the dialog's) owns it.
    if (auto *popup = qobject_cast<CViewDialog *>(CAppContext::GetInstance()->GetEmapWnd(nWnd)->m_pWnd))
        popup->setMessage(text);
}

// ---- Device time check ----

void FatherTabWidget::timerEvent(QTimerEvent *event)
{
    // Any other timer goes on to the base class.
    if (event->timerId() == m_nTimeCheckTimer)
        m_pTimeCheck->Check(QDateTime::currentDateTime());
    else
        QTabWidget::timerEvent(event);
}
