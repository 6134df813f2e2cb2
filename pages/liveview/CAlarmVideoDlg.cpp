/*
 * Builds the alarm video dialog: a row of labels and two check boxes above a CVideoWnd grid whose
 * frames are registered with the app context. ShowAlarmLinkVideo runs through an alarm's linkage
 * policies. A window already fed by the same source gets a fresh stay time, and any other window
 * is closed and reopened by posting realplay messages; preset moves and decoder links follow. A
 * one-second timer closes alarm windows whose stay has run out. The timer, the destructor, the
 * Stop button and ShowAlarmLinkVideo take AlarmWndMutex around the records, and the open, capture
 * and close helpers expect it held.
 */
#include "pages/liveview/CAlarmVideoDlg.h"

#include "app/CAppContext.h"
#include "app/CPlayWndInfo.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"
#include "engine/CDeviceRef.h"
#include "model/CAlarmLinkEvent.h"
#include "model/CStorageIndex.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "msg/LoginMsgFields.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/videownd/CVideoWnd.h"
#include "video/CChannelGate.h"
#include "video/CRealPlayHandle.h"
#include "video/LiveWindowWalk.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSound>
#include <QVBoxLayout>
#include <QtDebug>
#include <mutex>

namespace {
enum { TICK_MS = 1000, SHOWN_AT_START = 4, P2P_CONNECT = 3 };

// The sound player is set through a static setter from any thread and read in slot_playSound,
// hence its mutex. The clock is atomic for the same reason, with null meaning the system clock.
std::mutex g_soundMutex;
CAlarmVideoDlg::SoundPlayer g_soundPlayer;
std::atomic<CAlarmVideoDlg::Clock> g_clock{nullptr};

QLabel *Label(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

int64_t Now()
{
    const CAlarmVideoDlg::Clock clock = g_clock.load();
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}
} // namespace

CAlarmVideoDlg::CAlarmVideoDlg(QWidget *parent) : CTitleDialog(parent, false)
{
    // The host has no parent of its own; adding it to contentLayout below makes it a child of the
    // title dialog.
    auto *host = new QDialog(nullptr, Qt::WindowFlags());
    host->setObjectName(QStringLiteral("CAlarmVideoDlg"));
    host->resize(819, 548);
    auto *outer = new QVBoxLayout(host);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget(host);
    central->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(central);
    auto *column = new QVBoxLayout(central);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    m_labAlarmStr = Label(central, "labAlarmStr");
    m_labAlarmStr->setMinimumHeight(23);
    m_labAlarmType = Label(central, "labAlarmType");
    m_labAlarmType->setMinimumHeight(23);
    m_labAlarmtime = Label(central, "labAlarmtime");
    m_labAlarmTime = Label(central, "labAlarmTime");
    m_cbkRefresh = new QCheckBox(central);
    m_cbkRefresh->setObjectName(QStringLiteral("cbkRefresh"));
    m_ckbpopup = new QCheckBox(central);
    m_ckbpopup->setObjectName(QStringLiteral("ckbpopup"));
    row->addWidget(m_labAlarmStr);
    row->addStretch();
    row->addWidget(m_labAlarmType);
    row->addStretch();
    row->addWidget(m_labAlarmtime);
    row->addWidget(m_labAlarmTime);
    row->addStretch();
    row->addWidget(m_cbkRefresh);
    row->addWidget(m_ckbpopup);
    column->addLayout(row);
    auto *area = new QWidget(central);
    area->setObjectName(QStringLiteral("widget"));
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(area);
    contentLayout->addWidget(host);

    resize(1024, 768);
    setTitle(Tr("EventCfg.Alarm Link Video"));
    m_labAlarmtime->setText(Tr("EventCfg.Occur Time:"));

    m_pGridLayout = new QGridLayout(area);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pGridLayout->setSpacing(2);
    m_pGridLayout->setSizeConstraint(QLayout::SetMaximumSize);
    m_pVideoWnd = new CVideoWnd(area, WND_TYPE_ALARM, WINDOWS);
    m_pGridLayout->addWidget(m_pVideoWnd, 0, 0);
    m_pVideoWnd->SetShowWndNo(SHOWN_AT_START);

    m_cbkRefresh->setText(Tr("EventCfg.Stop Refresh"));
    m_ckbpopup->setText(Tr("EventCfg.Stop Popup"));
    SyncPopupBox();

    CAppContext *context = CAppContext::GetInstance();
    // Each grid window's frame and handle are registered in the context under its index; a null
    // frame is skipped.
    for (int i = 0; i < WINDOWS; ++i)
        if (FrameWindow *w = m_pVideoWnd->GetHWND(i))
            context->SetAlarmWndWidget(w, w->Handle(), i);

    connect(&m_timer, &QTimer::timeout, this, &CAlarmVideoDlg::slot_timerOut);
    // These self-connections are automatic, so when emitted from the pump thread they reach the
    // GUI thread as queued calls; sig_setWndTitle below is queued explicitly.
    connect(this, &CAlarmVideoDlg::sig_playSound, this, &CAlarmVideoDlg::slot_playSound);
    // The decoder link and its answer (onLinkWallResponse) are connected by the main window.
    connect(m_pVideoWnd, &CVideoWnd::sig_OnWndBtnClick, this, &CAlarmVideoDlg::slot_OnWndBtnClicked);
    // Queued: the title is sent with the alarm-record lock held, often from the pump thread.
    connect(this, &CAlarmVideoDlg::sig_setWndTitle, m_pVideoWnd, &CVideoWnd::SetTitle, Qt::QueuedConnection);
    connect(this, &CAlarmVideoDlg::sig_setShowWndNo, this, &CAlarmVideoDlg::slot_setShowWndNo);
    connect(m_ckbpopup, &QCheckBox::clicked, this, &CAlarmVideoDlg::slot_Popup);
    connect(this, &CAlarmVideoDlg::sig_setAlarmText, this, &CAlarmVideoDlg::slot_setAlarmText);
    connect(m_cbkRefresh, &QCheckBox::toggled, this, &CAlarmVideoDlg::slot_refreshToggled);
    m_timer.start(TICK_MS);
}

// Closes the still-open alarm windows before the frames are unregistered, and stops the timer in
// between so no tick runs over the records. The close and unregister steps each take the lock,
// which CloseAlarmWnd expects to be held.
CAlarmVideoDlg::~CAlarmVideoDlg()
{
    CAppContext *context = CAppContext::GetInstance();
    {
        std::lock_guard<std::mutex> lock(context->AlarmWndMutex());
        for (int i = 0; i < WINDOWS; ++i) {
            const CPlayWndInfo *rec = context->GetAlarmWnd(i);
            if (rec->m_nWndKind == WND_KIND_ALARM && rec->m_nOpenTime != 0)
                CloseAlarmWnd(i);
        }
    }
    StopTimer();
    // The grid's windows go with the dialog: nothing may draw into them afterwards.
    std::lock_guard<std::mutex> lock(context->AlarmWndMutex());
    for (int i = 0; i < WINDOWS; ++i)
        context->SetAlarmWndWidget(nullptr, 0, i);
}

void CAlarmVideoDlg::SetSoundPlayer(SoundPlayer player)
{
    std::lock_guard<std::mutex> lock(g_soundMutex);
    g_soundPlayer = std::move(player);
}

void CAlarmVideoDlg::SetClock(Clock clock)
{
    g_clock = clock;
}

void CAlarmVideoDlg::StopTimer()
{
    if (m_timer.isActive())
        m_timer.stop();
}

// Types without an entry, such as 6, 9, 10 or anything above 12, give an empty string; type 1
// gives "[" + Tr("EventCfg.Motion") + "]".
QString CAlarmVideoDlg::AlarmTypeText(int alarmType)
{
    const char *key = nullptr;
    switch (alarmType) {
    case 0: key = "EventCfg.AlarmSensor"; break;
    case 1: key = "EventCfg.Motion"; break;
    case 2: key = "EventCfg.Shelter"; break;
    case 3: key = "EventCfg.Lost"; break;
    case 4: key = "EventCfg.DiskFull"; break;
    case 5: key = "EventCfg.DiskError"; break;
    case 7: key = "EventCfg.Disconnect"; break;
    case 8: key = "EventCfg.Analyze"; break;
    case 11: key = "EventCfg.Face"; break;
    case 12: key = "EventCfg.Human"; break;
    default: return QString();
    }
    return QStringLiteral("[%1]").arg(Tr(key));
}

// Without a poster the message is dropped, and the poster's result is never looked at.
void CAlarmVideoDlg::Post(Inner_Msg_t &msg)
{
    if (m_poster)
        m_poster(&msg);
}

// Returns -1 before emitting anything. The labels, window count and sound are signalled before the
// record lock is taken, and channels are shown 1-based, so channel 0 reads as "/1".
int CAlarmVideoDlg::ShowAlarmLinkVideo(int, int deviceId, int channel, int alarmType, CAlarmLinkEvent *linkage)
{
    if (!linkage || m_bStopRefresh.load())
        return -1;
    CDeviceRef device(deviceId);
    if (!device)
        return -1;
    const QString name = LiveWindowWalk::DeviceLabel(device.get());
    CAppContext *context = CAppContext::GetInstance();
    emit sig_setShowWndNo(linkage->WndCount);
    if (linkage->Sound != 0 && context->m_bAlarmSound.load())
        emit sig_playSound(alarmType);
    const QString typeText = AlarmTypeText(alarmType);
    emit sig_setAlarmText(name + QLatin1Char('/') + QString::number(channel + 1), typeText,
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")));
    const QString title = name + QLatin1Char(':') + typeText;
    const bool capture = linkage->Capture != 0;

    std::lock_guard<std::mutex> lock(context->AlarmWndMutex());
    // A record in a non-zero mode already fed by the same device and channel only has its stay
    // renewed, with a snapshot when capture is on; any other window is closed and opened anew. The
    // preset move and title follow either way, and the decoder link runs even when the window
    // index has no record.
    for (const AlarmLinkPolicy &policy : linkage->Policies()) {
        const int w = policy.window;
        if (CPlayWndInfo *rec = context->GetAlarmWnd(w)) {
            if (rec->m_nMode != 0 && rec->IsSource(int(policy.DevID), policy.Channel)) {
                // The same video again: it stays, its stay time starts anew.
                rec->m_nOpenTime = int(Now());
                rec->m_nShowSeconds = policy.stayTime;
                if (capture)
                    CaptureAlarmPicture(policy, alarmType);
            } else {
                OpenAlarmVideo(policy, w, capture, alarmType);
            }
            // A non-zero preset posts a PTZ go-to-preset request for the policy's camera.
            if (policy.Prepoint != 0) {
                Inner_Msg_t ptz;
                ptz.msgId = MSG_PTZ_FUNCTION;
                ptz.kind = MSG_KIND_REQUEST;
                PtzControl::channel(ptz) = policy.Channel;
                PtzControl::command(ptz) = PTZ_GOTO_PRESET;
                PtzControl::number(ptz) = policy.Prepoint;
                PtzControl::device(ptz) = int(policy.DevID);
                Post(ptz);
            }
            emit sig_setWndTitle(w, title);
        }
        if (policy.Decoder > 0 && m_decoderLink)
            m_decoderLink(int(policy.DevID), policy.Channel, int(policy.Decoder), policy.DecoderChanner);
    }
    return 0;
}

void CAlarmVideoDlg::OpenAlarmVideo(const AlarmLinkPolicy &policy, int wnd, bool capture, int alarmType)
{
    // code starts at 11 and is passed by reference to IndexToTypeCode with the alarm type;
    // CaptureAlarmPicture starts it at 0 instead.
    int code = 11;
    IndexToTypeCode(unsigned(alarmType), code, true);
    // Closes the window first, whatever it showed. There are three outcomes. A channel the gate
    // refuses is posted as is, with the record left reset. A logged-in device marks the record
    // live and posts the open. A logged-out one parks the open with its stay time and posts a
    // login request carrying the park key.
    CloseAlarmWnd(wnd);
    CPlayWndInfo *rec = CAppContext::GetInstance()->GetAlarmWnd(wnd);
    if (!rec)
        return;
    CDeviceRef device(int(policy.DevID));
    if (!device)
        return;
    // Devices with a connect type of P2P_CONNECT or above always open stream 2, whatever the
    // policy asks.
    const int stream = device->bIp >= P2P_CONNECT ? 2 : policy.Stream;
    Inner_Msg_t open;
    open.msgId = MSG_REALPLAY_OPEN;
    open.kind = MSG_KIND_NOTIFY;
    LiveOpen::channel(open) = policy.Channel;
    LiveOpen::streamType(open) = stream;
    LiveOpen::windowKind(open) = WND_KIND_ALARM;
    LiveOpen::captureType(open) = code;
    LiveOpen::window(open) = reinterpret_cast<intptr_t>(rec->m_pWnd);
    LiveOpen::windowHandle(open) = rec->m_hWnd;
    LiveOpen::device(open) = int(policy.DevID);
    LiveOpen::snapshot(open) = capture ? 1 : 0;
    LiveOpen::windowId(open) = wnd;
    if (!CChannelGate::Allows(open)) {
        // No login for a channel the user may not see: the bus answers the open with its refusal.
        Post(open);
        return;
    }
    if (device->loginHandle != 0) {
        // The stream asked for, so that the same channel in two windows is told apart.
        rec->ShowLive(int(policy.DevID), policy.Channel, stream, WND_KIND_ALARM, policy.stayTime);
        if (capture)
            CStorageIndex::GetInstance()->StartRecycle(true, false);
        Post(open);
        return;
    }
    // Logged out: the open waits for the login; the live controller carries it out then.
    LiveOpen::openParam(open) = policy.stayTime;
    Inner_Msg_t login;
    login.msgId = MSG_LOGIN_DEVICE;
    login.kind = MSG_KIND_REQUEST;
    LoginRequest::device(login) = int(policy.DevID);
    login.parkKey = CRealPlayHandle::GetInstance()->ParkRequest(open);
    Post(login);
}

void CAlarmVideoDlg::CaptureAlarmPicture(const AlarmLinkPolicy &policy, int alarmType)
{
    int code = 0;
    IndexToTypeCode(unsigned(alarmType), code, true);
    Inner_Msg_t snap;
    snap.msgId = MSG_REALPLAY_SNAPSHOT;
    snap.kind = MSG_KIND_NOTIFY;
    LiveSnapshot::channel(snap) = policy.Channel;
    LiveSnapshot::captureType(snap) = code;
    LiveSnapshot::windowKind(snap) = WND_KIND_ALARM;
    LiveSnapshot::device(snap) = int(policy.DevID);
    Post(snap);
}

// Acts only on a record in mode 1 and leaves any other as it is. The close message is filled from
// the record before Reset clears it, and the result is 0 either way.
int CAlarmVideoDlg::CloseAlarmWnd(int wnd)
{
    CPlayWndInfo *rec = CAppContext::GetInstance()->GetAlarmWnd(wnd);
    if (!rec || rec->m_nMode != 1)
        return 0;
    Inner_Msg_t close;
    close.msgId = MSG_REALPLAY_CLOSE;
    close.kind = MSG_KIND_REQUEST;
    LiveClose::channel(close) = rec->m_nChannel;
    LiveClose::windowId(close) = CRealPlayHandle::WindowIdOf(rec);
    LiveClose::windowKind(close) = WND_KIND_ALARM;
    LiveClose::window(close) = reinterpret_cast<intptr_t>(rec->m_pWnd);
    LiveClose::device(close) = rec->m_nDeviceId;
    Post(close);
    rec->Reset();
    return 0;
}

// The unsigned seconds since opening are compared with the stay. A window opened at 1000 with a
// stay of 30 survives the tick at 1030 and closes on the first tick from 1031 on. An open time of
// 0 marks a window as not in use.
void CAlarmVideoDlg::slot_timerOut()
{
    const uint32_t now = uint32_t(Now());
    CAppContext *context = CAppContext::GetInstance();
    std::lock_guard<std::mutex> lock(context->AlarmWndMutex());
    for (int i = 0; i < WINDOWS; ++i) {
        const CPlayWndInfo *rec = context->GetAlarmWnd(i);
        if (rec->m_nWndKind != WND_KIND_ALARM || rec->m_nOpenTime == 0)
            continue;
        if (now - uint32_t(rec->m_nOpenTime) > uint32_t(rec->m_nShowSeconds))
            CloseAlarmWnd(i);
    }
}

void CAlarmVideoDlg::slot_setActiveWnd(int nWndIndex)
{
    if (m_pVideoWnd)
        m_pVideoWnd->SetActiveWnd(nWndIndex);
}

void CAlarmVideoDlg::slot_resetWnd(int nWndIndex)
{
    m_pVideoWnd->ResetWnd(nWndIndex);
}

// Only the Stop button closes a window, and it takes the lock CloseAlarmWnd needs.
void CAlarmVideoDlg::slot_OnWndBtnClicked(int nWndIndex, Btn_type_EX btnType)
{
    if (btnType == Btn_Stop) {
        std::lock_guard<std::mutex> lock(CAppContext::GetInstance()->AlarmWndMutex());
        CloseAlarmWnd(nWndIndex);
    }
}

// Types 0 to 12 index the context's alarm sound files, and an empty name plays nothing. The player
// is copied under its mutex and called after release; without one, QSound plays the file.
void CAlarmVideoDlg::slot_playSound(int nType)
{
    if (nType < 0 || nType >= 13)
        return;
    const QString file = CAppContext::GetInstance()->m_strAlarmSound[nType];
    if (file.isEmpty())
        return;
    SoundPlayer player;
    {
        std::lock_guard<std::mutex> lock(g_soundMutex);
        player = g_soundPlayer;
    }
    if (player)
        player(file);
    else
        QSound::play(file);
}

// Only window type 1 is passed on to the grid.
void CAlarmVideoDlg::slot_SetMessage(int nWndNo, int nWndType, const QString &strMsg)
{
    if (nWndType == 1)
        m_pVideoWnd->SetMessage(nWndNo, strMsg);
}

void CAlarmVideoDlg::slot_SetWindTitle(int nWndNo, int nWndType, const QString &strMsg)
{
    if (nWndType == 1)
        m_pVideoWnd->SetTitle(nWndNo, strMsg);
}

void CAlarmVideoDlg::onLinkWallResponse(bool ok)
{
    qDebug() << (ok ? "Link successfully" : "Link failed");
}

// The box reads "Stop Popup", so a checked box means the flag is false.
void CAlarmVideoDlg::slot_Popup()
{
    CAppContext::GetInstance()->m_bPopDialog = !m_ckbpopup->isChecked();
}

void CAlarmVideoDlg::slot_setShowWndNo(int n)
{
    m_pVideoWnd->SetShowWndNo(n);
}

void CAlarmVideoDlg::SyncPopupBox()
{
    // Only the flag is kept: the box shows it, a click sets it, and the settings may set it too.
    m_ckbpopup->setChecked(!CAppContext::GetInstance()->m_bPopDialog);
}

void CAlarmVideoDlg::showEvent(QShowEvent *event)
{
    SyncPopupBox();
    CTitleDialog::showEvent(event);
}

void CAlarmVideoDlg::slot_setAlarmText(const QString &source, const QString &type, const QString &time)
{
    // The popup box is resynced at each alarm, since the settings may have changed the flag since
    // it was last shown.
    SyncPopupBox();
    m_labAlarmStr->setText(source);
    m_labAlarmType->setText(type);
    m_labAlarmTime->setText(time);
}

// Kept atomic because ShowAlarmLinkVideo reads it in the pump thread.
void CAlarmVideoDlg::slot_refreshToggled(bool checked)
{
    m_bStopRefresh = checked;
}
