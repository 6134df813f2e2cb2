#include "mainwindow/FatherTabWidget.h"

#include "app/OperationLogMessage.h"
#include "mainwindow/CMainWindowCloudSink.h"

#include "app/AlarmEventRecord.h"
#include "app/AlarmPopupRecord.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "core/ToolFunctions.h"
#include "decode/CDecodeChannelMgr.h"
#include "decode/NewPlayer.h"
#include "mainwindow/CDeviceChanges.h"
#include "mainwindow/CGuiCenter.h"
#include "mainwindow/CLocalRecordStopper.h"
#include "mainwindow/CMainWindowLiveHost.h"
#include "mainwindow/CMainWindowLogicSink.h"
#include "mainwindow/CMainWindowPageHost.h"
#include "mainwindow/CMainWindowPlaybackHost.h"
#include "mainwindow/CMainWindowTitle.h"
#include "mainwindow/CRecordProgram.h"
#include "mainwindow/CTabFamily.h"
#include "mainwindow/LogTroubleText.h"
#include "mainwindow/MainWindowPages.h"
#include "mainwindow/MainWindowPlaybackPage.h"
#include "mainwindow/ReleaseTrace.h"
#include "mainwindow/SaveTroubleText.h"
#include "model/CDataCenter.h"
#include "model/CProcessInfoDb.h"
#include "model/CStorageIndex.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLViewInfo.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/emap/CEMapDlg.h"
#include "pages/emap/CMapStore.h"
#include "pages/events/CAlarmEventDialog.h"
#include "pages/liveview/CAlarmVideoDlg.h"
#include "platform/videownd/CVideoWnd.h"
#include "sdkhost/CNetSdkWrapper.h"
#include "sdkhost/CSdkInfoReader.h"
#include "sdkhost/CSdkManager.h"
#include "video/CAlarmHandle.h"
#include "video/CConfigureHandle.h"
#include "video/CEventLogWriter.h"
#include "video/CLogicBus.h"
#include "video/CPlaybackHandle.h"
#include "video/CProcessMonitorProject.h"
#include "video/CProjectCommandHandler.h"
#include "video/CRealPlayHandle.h"
#include "widgets/CHintDialog.h"
#include "widgets/CInformation.h"
#include "widgets/CPUandRAM.h"
#include "widgets/MyMimeData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QMap>
#include <QMetaMethod>
#include <QStringList>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QtDebug>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

FatherTabWidget *g_pFatherTabWidget = nullptr;

namespace {
enum { DECODE_CHANNELS = 90 };

// Held across the post of a toast from another thread and taken again before the window reads it:
// the event loop's own hand-over goes through Qt's mutexes, which the thread sanitizer does not see.
std::mutex g_toastHandOver;

// Shows `text` as a toast of `window`, from any thread.
void TellFromAnyThread(FatherTabWidget *window, const QString &text)
{
    std::lock_guard<std::mutex> posting(g_toastHandOver);
    QMetaObject::invokeMethod(
        window,
        [window, text] {
            {
                std::lock_guard<std::mutex> posted(g_toastHandOver);
            }
            emit window->sig_showTipMessage(text, 0);
        },
        Qt::QueuedConnection);
}

// The adapter list of "SDKInfo.xml" goes into the data center's adapter table.
void ReportSdkInfo(int fac, const char *text)
{
    SdkInfo info;
    info.fac = fac;
    CopyBounded(info.info, sizeof info.info, text);
    CDataCenter::GetInstance()->SetSdkInfo(fac, info);
}

// An adapter listed without a library that loads keeps its name for the devices of its kind but is
// marked not valid: nothing can be asked of it, a LAN search included.
void MarkUnloadedAdapters(const CSdkManager &manager)
{
    CDataCenter *center = CDataCenter::GetInstance();
    std::vector<SdkInfo> unloaded;
    SdkInfo info;
    for (int more = center->GetFirstSdkInfo(&info); more == 0; more = center->GetNextSdkInfo(&info))
        if (!manager.GetNetSdk(info.fac))
            unloaded.push_back(info);
    for (SdkInfo &entry : unloaded) {
        entry.valid = 0;
        center->SetSdkInfo(entry.fac, entry);
    }
}

P2PServerSettings P2PSettingsOf(const CAppContext &context)
{
    P2PServerSettings p2p;
    p2p.serverIp = context.m_strP2pServerIp.toUtf8();
    p2p.serverPort = context.m_nP2pServerPort;
    p2p.loginName = context.m_strP2pLoginName.toUtf8();
    p2p.loginPwd = context.m_strP2pLoginPwd.toUtf8();
    p2p.type = context.m_nP2pType;
    return p2p;
}

// The item a tree's drag carries: the payload looks it up again, so an item deleted during the drag
// (its device gone offline) is dropped as nothing rather than as the tree's next current item.
QTreeWidgetItem *DraggedTreeItem(const QMimeData *data, QObject *source)
{
    if (const auto *payload = qobject_cast<const MyMimeData *>(data))
        return payload->getItem();
    auto *tree = qobject_cast<QTreeWidget *>(source);
    return tree ? tree->currentItem() : nullptr;
}

// Every store of the data folder: a page may tell that its change was not saved, but not why
// (a file larger than the start reads), and the device list's writer, its logins' findings and
// the tour runner save with no page at all.
void SetSaveListeners(const SaveTroubleNotice::Listener &listener)
{
    CDataCenter *center = CDataCenter::GetInstance();
    center->GetDeviceStore()->SetSaveListener(listener);
    center->GetMonitorScheme()->SetSaveListener(listener);
    center->GetAlarmLinkConfig()->SetSaveListener(listener);
    center->GetBackupManager()->SetSaveListener(listener);
    center->GetBackupPeriodManager()->SetSaveListener(listener);
    center->GetUserList()->SetSaveListener(listener);
    XMLViewInfo::SetSaveListener(listener);
    XMLUserInfo::SetSaveListener(listener);
    XMLRoleInfo::SetSaveListener(listener);
    CMapStore::SetSaveListener(listener);
}
} // namespace

FatherTabWidget::FatherTabWidget(QWidget *parent, StoresReadInPart *readInPart)
    : CTabWindowBase(MAIN_WINDOW, parent), m_pLogicSink(std::make_unique<CMainWindowLogicSink>(this)),
      m_pBus(std::make_unique<CLogicBus>(m_pLogicSink.get(), this)), m_pRecord(std::make_unique<CRecordProgram>(this)),
      m_pRecordStop(std::make_unique<CLocalRecordStopper>(this, [this](Inner_Msg_t *msg) { return PostLogicMsg(msg); }))
{
    g_pFatherTabWidget = this;
    CAppContext *context = CAppContext::GetInstance();
    // Before any grid of the pages exists.
    CVideoWnd::SetLanguageFile(CInitLanguage::GetInstance()->currentLanguage());
    CVideoWnd::SetSkin(context->m_nStyle);
    CVideoWnd::SetTreeItemReader(&DraggedTreeItem);
    // Still to come here, once it exists: the e-map dialog before the images.
    context->LoadImages();
    // Pages are made in this thread from now on.
    CGuiCenter::GetInstance();
    // Created here, in the GUI thread, before any decode thread can ask for it.
    m_pNewPlayer = NewPlayer::GetInstance();
    InitLogic();

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    setMouseTracking(true);

    m_pClockTimer = new QTimer(this);
    connect(m_pClockTimer, &QTimer::timeout, this, &FatherTabWidget::TimerUpdate);
    m_pClockTimer->start(1000);
    InitTitleStrip();

    // The live-view controller tells this window of its windows and hears its replies and notifications.
    m_pLiveHost = std::make_unique<CMainWindowLiveHost>(this);
    CRealPlayHandle::GetInstance()->SetHost(m_pLiveHost.get());
    CConfigureHandle::GetInstance()->SetHost(m_pLiveHost.get());
    // The controllers post to the logic layer through the bus, not through this window.
    CRealPlayHandle::GetInstance()->SetBus(m_pBus.get());
    CConfigureHandle::GetInstance()->SetBus(m_pBus.get());
    LogicMsgRoutes routes;
    // The live controller's window records are the pages' on the GUI thread (a stream switch's reply
    // sets the type the window menu reads; a stream notice reads the device a page opens into): its
    // replies and notifications are handed there, in the order the pump took them.
    routes.liveReply = [this](const Inner_Msg_t &request, const Inner_Msg_t &reply) {
        QMetaObject::invokeMethod(
            this, [request, reply] { CRealPlayHandle::GetInstance()->OnLogicReply(&request, &reply); },
            Qt::QueuedConnection);
    };
    routes.liveNotify = [this](const Inner_Msg_t &msg) {
        QMetaObject::invokeMethod(
            this, [msg] { CRealPlayHandle::GetInstance()->OnLogicNotify(&msg); }, Qt::QueuedConnection);
    };
    routes.configureReply = [](const Inner_Msg_t &request, const Inner_Msg_t &reply) {
        CConfigureHandle::GetInstance()->OnLogicReply(&request, &reply);
    };
    // The linkage thread writes an alarm's log row itself; the window hears of it from the writer.
    m_pEventLog = new CEventLogWriter(this);
    // Log messages in their order, their rows written at once.
    m_pLogicSink->SetEventLog(m_pEventLog);
    connect(m_pEventLog, &CEventLogWriter::sig_AlarmLogged, this, &FatherTabWidget::sig_InsertAlarmInfo);
    connect(m_pEventLog, &CEventLogWriter::sig_OperationLogged, this, [this](long recordId, const QString &text) {
        emit sig_InsertOperateInfo(recordId, text);
        // No page lists operations as they come: a record nothing took would stay for as long as
        // the program runs, one for every operation.
        if (!isSignalConnected(QMetaMethod::fromSignal(&FatherTabWidget::sig_InsertOperateInfo)))
            CAppContext::GetInstance()->FreeEventRecord(int(recordId));
    });
    routes.alarmPush = [writer = m_pEventLog](const Inner_Msg_t &msg) {
        CAlarmHandle *linkage = CAlarmHandle::GetInstance();
        linkage->SetEventLog(writer);
        linkage->PushMessage(msg);
    };
    // The playback controller tells this window of its windows; its answers go to the playback page.
    m_pPlaybackHost = std::make_unique<CMainWindowPlaybackHost>(this);
    CPlaybackHandle::GetInstance()->SetHost(m_pPlaybackHost.get());
    CPlaybackHandle::GetInstance()->SetBus(m_pBus.get());
    AddPlaybackRoutes(routes);
    AddDeviceConfigRoutes(routes);
    m_pBus->SetRoutes(routes);
    // Before the pump: the live controller hands it alarms from there.
    CreateAlarmVideoDlg();
    // Alarms reach the map from the pump as well.
    m_pEMapDlg = new CEMapDlg(this, readInPart);
    m_pEMapDlg->hide();
    connect(this, &FatherTabWidget::sig_DelDevice, m_pEMapDlg, &CEMapDlg::slot_DelDevice);
    connect(this, &FatherTabWidget::sig_DelGroupOrg, m_pEMapDlg, &CEMapDlg::slot_DelGroupOrg);
    m_pLiveHost->SetDialogs(m_pAlarmVideoDlg, m_pEMapDlg);

    // Messages that arrived since the callback was registered wait in the inbox until now.
    m_pBus->StartPump();

    m_pTabFamily = std::make_unique<CTabFamily>(this, this);
    // The pop-up's double click opens the event tab. A child window: it stays above this window.
    m_pAlarmEventDialog = new CAlarmEventDialog(this);
    connect(m_pAlarmEventDialog, &CAlarmEventDialog::sig_TabOpen, this,
            [this](int tabType, int type) { slot_TabOpen(static_cast<tab_type>(tabType), type); });
    UpdateEventDialogVisible();
    AddResourceGauge();
    // A store whose file cannot be written is told once as its saves start failing and once as
    // one is written again, from whichever thread saved. The close tells its own failure: no
    // toast is seen once the windows have closed.
    SetSaveListeners(
        [this](int trouble, const QString &path) { TellFromAnyThread(this, SaveTroubleText::Text(trouble, path)); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { SetSaveListeners(nullptr); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &FatherTabWidget::SavePreview);
    CStorageIndex::GetInstance();
    connect(this, &FatherTabWidget::sig_showTipMessage, this, &FatherTabWidget::slot_showTipMessage);
    InitPageServices();
    // Log rows that cannot be written are told as it happens, from whichever thread met it, and a
    // log that did not open at the login at once.
    CProcessInfoDb *log = CDataCenter::GetInstance()->GetProcessInfoDb();
    log->SetTroubleListener([this, path = log->DatabasePath()](int trouble, int rows, int lost) {
        TellFromAnyThread(this, LogTroubleText::Text(trouble, rows, lost, path));
    });

    InsertOperateInfo(OperationLogMessage(QStringLiteral("[%1]").arg(CDataCenter::GetInstance()->m_strCurrentUser)
                                          + CInitLanguage::GetInstance()->translate(QStringLiteral("Login System"))));
    connect(&m_pRecord->Client(), &CClient::sig_StateChanged, this, &FatherTabWidget::BackStatusChange);
    connect(&m_pRecord->Client(), &CClient::sig_QuitCompleted, this,
            [this] { on_closeBtn_clicked(CAppContext::GetInstance()->m_bRecordProcQuit, false); });
    if (CAppContext::GetInstance()->m_bStartRecordPlan)
        StartBackUpProcess(true);
    // Still to come here, once they exist: the connections to the e-map dialog.
}

FatherTabWidget::~FatherTabWidget()
{
    CDataCenter::GetInstance()->GetProcessInfoDb()->SetTroubleListener(nullptr);
    SetSaveListeners(nullptr);
    // The clock label goes first too once it exists, the resource gauge after the release.
    StopAllLocalRecord();
    // The pump calls pages directly (the playback page's answers), and a detached window may hold
    // one: the routes stop before any window goes, and the playback windows close while their
    // page still exists.
    ReleaseTrace::Step("routes");
    m_pBus->StopPump();
    CPlaybackHandle::GetInstance()->CloseAllWindows();
    m_pTabFamily.reset();
    ReleaseAll();
    // Its windows' videos were closed with the logic layer; the records forget its windows.
    m_pLiveHost->SetDialogs(nullptr, nullptr);
    delete m_pAlarmVideoDlg;
    m_pAlarmVideoDlg = nullptr;
    delete m_pEMapDlg;
    m_pEMapDlg = nullptr;
    delete m_pAlarmEventDialog;
    m_pAlarmEventDialog = nullptr;
    delete m_pTitle;
    m_pTitle = nullptr;
}

void FatherTabWidget::CreateAlarmVideoDlg()
{
    m_pAlarmVideoDlg = new CAlarmVideoDlg(this);
    m_pAlarmVideoDlg->hide();
    m_pAlarmVideoDlg->SetPoster([this](Inner_Msg_t *msg) { return PostLogicMsg(msg); });
    // A linkage with a decoder asks the video wall from the linkage thread; the controller exists
    // from here on (made in this thread), and its answer is logged by the dialog.
    CConfigureHandle *configure = CConfigureHandle::GetInstance();
    m_pAlarmVideoDlg->SetDecoderLink([configure](int device, int channel, int decoder, int decoderChannel) {
        configure->SetChannelSource(device, channel, decoder, decoderChannel);
    });
    connect(configure, &CConfigureHandle::linkWallResponse, m_pAlarmVideoDlg, &CAlarmVideoDlg::onLinkWallResponse);
    connect(this, &FatherTabWidget::sig_SetWndMessage, m_pAlarmVideoDlg, &CAlarmVideoDlg::slot_SetMessage);
    connect(this, &FatherTabWidget::sig_SetWndTitle, m_pAlarmVideoDlg, &CAlarmVideoDlg::slot_SetWindTitle);
    connect(this, &FatherTabWidget::sig_resetAlarmWnd, m_pAlarmVideoDlg, &CAlarmVideoDlg::slot_resetWnd);
    CVideoWnd *grid = m_pAlarmVideoDlg->Grid();
    connect(this, &FatherTabWidget::sig_AlarmEnableRefresWnd, grid,
            [grid](int wnd, bool enable) { grid->EnableRefresh(wnd, enable); });
}

void FatherTabWidget::slot_ShowAlarmvideoWnd(bool show)
{
    if (!m_pAlarmVideoDlg)
        return;
    if (!show) {
        m_pAlarmVideoDlg->hide();
        return;
    }
    m_pAlarmVideoDlg->show();
    m_pAlarmVideoDlg->raise();
}

void FatherTabWidget::RefreshAlarmCount()
{
    if (m_pAlarmEventDialog)
        m_pAlarmEventDialog->UpdateAlarmCount();
    // Only the count: the whole window would repaint every video window and tool strip with each
    // alarm, and a storm of them would keep the GUI thread painting.
    update(m_pTitle->Strip().AlarmRect());
}

void FatherTabWidget::UpdateEventDialogVisible()
{
    if (!m_pAlarmEventDialog)
        return;
    if (CAppContext::GetInstance()->m_bEventDialog)
        m_pAlarmEventDialog->show();
    else
        m_pAlarmEventDialog->hide();
}

void FatherTabWidget::ShowMainTabList()
{
    const int titleWidth = CAppContext::GetInstance()->m_imgTitle.width();
    ShowTabListMenu(QPoint(x() + tabBar()->width() + titleWidth, y() + tabBar()->geometry().bottom() - 15));
}

void FatherTabWidget::InitLogic()
{
    CAppContext *context = CAppContext::GetInstance();
    // Every adapter gets the P2P server when it is bound, so the settings go first.
    CNetSdkWrapper::SetP2PServerSettings(P2PSettingsOf(*context));
    CSdkInfoReader::SetSdkInfoSink(ReportSdkInfo);
    CSdkManager::GetInstance()->LoadAll();
    MarkUnloadedAdapters(*CSdkManager::GetInstance());
    CDecodeChannelMgr::GetInstance()->CreateChannels(DECODE_CHANNELS);
    m_pBus->SetRouter(context->GetLogicMdl());
}

// ---- Logic-message hub ----

int FatherTabWidget::PostLogicMsg(Inner_Msg_t *msg)
{
    return m_pBus->Post(msg);
}

void FatherTabWidget::SettleGuiInbox()
{
    CAppContext *context = CAppContext::GetInstance();
    // Decides, as the linkage thread would have, whether an alarm start is logged; that thread has
    // ended, and this one is never started.
    CAlarmHandle linkage(false);
    QMap<int, int> dropped; // by message id
    int total = 0;
    // The log messages that wait one after another go into the file together: one by one, each
    // its own transaction, tens of thousands left by a large import held the close for seconds.
    std::vector<Inner_Msg_t> logs;
    const auto storeLogs = [&logs] {
        if (!logs.empty())
            CEventLogWriter::StoreAll(std::exchange(logs, {}));
    };
    Inner_Msg_t msg;
    while (context->PopGuiMessage(&msg) == 0) {
        if (msg.kind == MSG_KIND_NOTIFY && msg.msgId == MSG_NTF_LOG_RECORD) {
            logs.push_back(msg);
            if (logs.size() >= CLogicBus::LogRecordsAtOnce)
                storeLogs();
            continue;
        }
        storeLogs();
        if (msg.kind == MSG_KIND_NOTIFY && msg.msgId == MSG_NTF_DEVICE_ALARM) {
            // Its log record, when it gets one, comes into the inbox (this linkage has no writer,
            // as no page is left to tell) and is written as above.
            linkage.HandleAlarmMessage(msg);
            continue;
        }
        if (msg.kind == MSG_KIND_NOTIFY && msg.msgId == MSG_NTF_ALARM_LINK) {
            // Nothing is shown any more; the linkage copy goes with its record.
            AlarmPopupRecord record;
            context->TakeAlarmRecord(int(AlarmLinkNotify::recordKey(msg)), &record);
        }
        ++dropped[msg.msgId];
        ++total;
    }
    storeLogs();
    if (total == 0)
        return;
    QStringList counts;
    for (auto it = dropped.cbegin(); it != dropped.cend(); ++it)
        counts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    qWarning("%d message(s) left in the GUI inbox at the close were not dispatched (id x count: %s)", total,
             qPrintable(counts.join(QStringLiteral(", "))));
}

// ---- Close and shut-down ----

void FatherTabWidget::on_closeBtn_clicked(bool bExit, bool bShowTip)
{
    if (bShowTip) {
        CInformation box;
        box.setText(CInitLanguage::GetInstance()->translate(QStringLiteral("Main.Are you sure to exit application?")));
        box.showCancelButton();
        if (box.exec() != 1)
            return;
    }
    CAppContext *context = CAppContext::GetInstance();
    context->m_bRecordProcQuit = bExit;
    StopAllLocalRecord();
    if (context->m_nRecordProcState != 0) {
        // The record program runs: it is asked to quit first; when it cannot be, the window stays.
        context->m_bRecordProcClosing = true;
        if (!m_pRecord->Client().SendQuit())
            return;
    }
    QApplication::closeAllWindows();
    if (bExit)
        QCoreApplication::exit(EXIT_CODE_USER);
}

void FatherTabWidget::closeEvent(QCloseEvent *event)
{
    QApplication::closeAllWindows();
    event->accept();
}

void FatherTabWidget::StopAllLocalRecord()
{
    m_pRecordStop->StopAll();
}

void FatherTabWidget::ReleaseAll()
{
    // A running tour ends before the windows it drives and the router it posts to; the resource
    // gauge stops sampling.
    CProjectCommandHandler::GetInstance()->Runner()->Stop();
    if (CPUandRAM *gauge = m_pTitle->ResourceGauge())
        gauge->stopSampling();
    CPlaybackHandle::GetInstance()->CloseAllWindows();
    if (m_pAlarmVideoDlg)
        m_pAlarmVideoDlg->StopTimer();
    ReleaseTrace::Step("router");
    // Later posts find no router instead of creating a new one.
    if (m_pBus->TakeRouter())
        CAppContext::GetInstance()->ReleaseLogicMdl();
    // No module runs now that could still import cloud devices.
    CMainWindowCloudSink::Install(nullptr);
    ReleaseTrace::Step("pump");
    m_pBus->StopPump();
    // The pump is the linkage thread's only feeder, so it goes once the pump has stopped. The alarms
    // it has not taken yet are decided with the rest of the inbox instead of going with it.
    ReleaseTrace::Step("alarm handle");
    Inner_Msg_t queued;
    CAlarmHandle *linkage = CAlarmHandle::PeekInstance();
    while (linkage && linkage->PopMessage(&queued) == 0)
        CAppContext::GetInstance()->PushGuiMessage(&queued);
    CAlarmHandle::ReleaseInstance();
    CPlaybackHandle::GetInstance()->SetHost(nullptr);
    CPlaybackHandle::ReleaseInstance();
    CRealPlayHandle::ReleaseInstance();
    ReleaseTrace::Step("decode channels");
    CDecodeChannelMgr::ReleaseInstance();
    CConfigureHandle::ReleaseInstance();
    CStorageIndex::ReleaseInstance();
    // Every feeder of the inbox has stopped; the log database is still open.
    SettleGuiInbox();
    ReleaseTrace::Step("data center");
    CSdkInfoReader::SetSdkInfoSink(nullptr);
    CDataCenter::ReleaseInstance();
    ReleaseTrace::Step("sdk manager");
    CSdkManager::ReleaseInstance();
}

// ---- Services ----

void FatherTabWidget::InsertAlarmInfo(Inner_Msg_t msg)
{
    m_pEventLog->WriteAlarm(CEventLogWriter::RecordOf(msg, true));
}

void FatherTabWidget::InsertOperateInfo(Inner_Msg_t msg)
{
    m_pEventLog->WriteOperation(msg);
}

void FatherTabWidget::showTipMessage(QString text, bool bShow, int type)
{
    if (bShow)
        emit sig_showTipMessage(text, type);
}

void FatherTabWidget::slot_showTipMessage(QString text, int type)
{
    // A toast per call; it destroys itself. A text that is no translation key shows as it is.
    auto *hint = new CHintDialog(this);
    hint->setContent(CInitLanguage::GetInstance()->translate(text), type);
    hint->showHint();
}

void FatherTabWidget::SetWndMessage(int nWnd, int nWndType, QString text)
{
    emit sig_SetWndMessage(nWnd, nWndType, text);
}

void FatherTabWidget::SetWndTitle(int nWnd, int nWndType, QString title)
{
    emit sig_SetWndTitle(nWnd, nWndType, title);
}
