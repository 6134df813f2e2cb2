/*
 * Hosts the remote configuration plug-in for one device and answers its callbacks. The constructor
 * starts the plug-in with OnGetConfig and OnSetConfig as static entry points that carry this as
 * user data. They forward to GetConfig and SetConfig, which serve the login block, relogin,
 * preview and upgrade commands locally and send every other command to CConfigureHandle. Such a
 * send returns a sequence number. WaitReply then runs a nested event loop until Answer, reached
 * from the acknowledgement callbacks, stores that sequence's result or the wait times out.
 * g_instance names the most recently constructed instance until that instance is destroyed.
 */
#include "pages/devices/CSubRemoteCfg.h"

#include "app/CAppContext.h"
#include "app/CBroadcasts.h"
#include "app/CInitLanguage.h"
#include "app/CPlayWndInfo.h"
#include "engine/CDeviceRef.h"
#include "engine/FieldText.h"
#include "model/UserRights.h"
#include "msg/ConfigureMsgFields.h"
#include "msg/LiveMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "pages/devices/CDevicesPageHost.h"
#include "platform/configure/ConfigureApi.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/os/OsText.h"
#include "video/CChannelGate.h"
#include "video/CConfigureHandle.h"
#include "video/CRealPlayHandle.h"
#include "widgets/InformationBox.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <atomic>
#include <cstring>

namespace {
// Command numbers from the plug-in that are handled here instead of forwarded, and LOGIN_BLOCK,
// the byte size of the block answered to command 0.
enum { CMD_LOGIN_BLOCK = 0, CMD_RELOGIN = -1, CMD_PREVIEW = 150, CMD_UPGRADE = 151, LOGIN_BLOCK = 48 };
// How long WaitReply waits for a reply, in milliseconds; SetWaitMs changes it for every instance
// at once.
std::atomic<int> g_waitMs{30000};
std::atomic<CSubRemoteCfg *> g_instance{nullptr};

// Writes the value's bytes at offset in native byte order; memcpy avoids an unaligned store into
// the byte block.
void putInt(unsigned char *block, int offset, int32_t value)
{
    std::memcpy(block + offset, &value, sizeof value);
}
} // namespace

CSubRemoteCfg *CSubRemoteCfg::Instance()
{
    return g_instance.load();
}

void CSubRemoteCfg::SetWaitMs(int ms)
{
    g_waitMs = ms;
}

CSubRemoteCfg::CSubRemoteCfg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CSubRemoteCfg"));
    resize(400, 300);
    setMinimumSize(300, 300);
    Configure_Language(CInitLanguage::GetInstance()->currentLanguageLabel());
    Configure_Init(this);
    // The callbacks are registered as plain function addresses with this as user data, so the
    // plug-in's calls arrive in the static OnGetConfig and OnSetConfig.
    Configure_SetCallbackFunc(reinterpret_cast<void *>(&CSubRemoteCfg::OnGetConfig),
                              reinterpret_cast<void *>(&CSubRemoteCfg::OnSetConfig), reinterpret_cast<uintptr_t>(this));
    if (const CBroadcasts *b = CDevicesPageHost::Broadcasts())
        connect(b, &CBroadcasts::sig_UpgradeResult, this, &CSubRemoteCfg::slot_UpgradeResult);
    g_instance = this;
}

CSubRemoteCfg::~CSubRemoteCfg()
{
    CSubRemoteCfg *self = this;
    // Clears the global pointer only if it still names this instance, so destroying an older
    // instance leaves a newer one reachable.
    g_instance.compare_exchange_strong(self, nullptr);
    // The preview ends while its window still lives (the close reaches the window's refresh switch),
    // and the record lets the window go with the screens: nothing queued later finds it there.
    ClosePreview();
    Configure_UnInit();
    if (CPlayWndInfo *wnd = CAppContext::GetInstance()->GetConfigWnd())
        wnd->SetWindow(nullptr, 0);
}

void CSubRemoteCfg::ShowConfigWindow(bool show)
{
    // The widget is made visible whatever show says; the flag only goes to Configure_MoveWindow
    // together with the widget's current geometry.
    setVisible(true);
    QRect place = geometry();
    Configure_MoveWindow(&place, show);
}

void CSubRemoteCfg::SetDevice(int deviceId)
{
    m_nDeviceId = deviceId;
    if (const CDeviceRef device{deviceId})
        Configure_IP(device->bIp, QString::fromUtf8(FieldText(device->Adress)));
    Configure_Refresh();
}

int CSubRemoteCfg::OnGetConfig(int command, int channel, int third, void *buffer, void *user, int sixth)
{
    // A null user pointer answers 0 without reaching any instance.
    return user ? static_cast<CSubRemoteCfg *>(user)->GetConfig(command, channel, third, buffer, sixth) : 0;
}

int CSubRemoteCfg::OnSetConfig(int command, int channel, void *buffer, void *user, intptr_t fifth)
{
    return user ? static_cast<CSubRemoteCfg *>(user)->SetConfig(command, channel, buffer, fifth) : 0;
}

int CSubRemoteCfg::GetConfig(int command, int channel, int third, void *buffer, int sixth)
{
    // Command 0 is answered at once from the device record, with no request and no wait.
    if (command == CMD_LOGIN_BLOCK) {
        const CDeviceRef device{m_nDeviceId};
        if (!device || !buffer)
            return -1;
        // The buffer must hold at least LOGIN_BLOCK bytes; bytes 20 to 27 and 33 to 35 are never
        // written and stay zero.
        unsigned char block[LOGIN_BLOCK] = {};
        {
            // Fields are read under the device's field lock so that the block is one consistent
            // snapshot; the copy into buffer comes after the lock is released.
            DEVICE_INFO::FieldLock fields(*device.get());
            putInt(block, 0, device->TotalChannel);
            putInt(block, 4, device->AlarmChannel);
            putInt(block, 8, device->LoginInfo08);
            putInt(block, 12, device->LoginInfo12);
            putInt(block, 16, device->DigitChannel);
            putInt(block, 28, device->DevType);
            // Only the low byte of LoginInfo32 is stored, at offset 32.
            block[32] = uint8_t(device->LoginInfo32);
            putInt(block, 36, device->LoginInfo36);
            putInt(block, 40, device->LoginInfo40);
            putInt(block, 44, device->LoginInfo44);
        }
        std::memcpy(buffer, block, sizeof block);
        return 0;
    }
    // Any other read goes to CConfigureHandle; the result is what OnGetConfigAck later carries for
    // this sequence, or -1.
    return WaitReply(
        CConfigureHandle::GetInstance()->GetDeviceConfig(m_nDeviceId, channel, command, third, buffer, sixth));
}

int CSubRemoteCfg::SetConfig(int command, int channel, void *buffer, intptr_t fifth)
{
    // A relogin logs the device out and back in and returns 0 at once, without waiting for either
    // step.
    if (command == CMD_RELOGIN) {
        CRealPlayHandle::GetInstance()->LogoutDevice(m_nDeviceId);
        CRealPlayHandle::GetInstance()->LoginDevice(m_nDeviceId);
        return 0;
    }
    if (command == CMD_PREVIEW) {
        // For a preview, buffer is the preview widget; a nonzero fifth opens it and also travels
        // on as the draw-back value.
        if (fifth != 0)
            OpenPreview(channel, static_cast<QWidget *>(buffer), fifth);
        else
            ClosePreview();
        return 0;
    }
    if (command == CMD_UPGRADE) {
        CDevicesPageHost *host = CDevicesPageHost::Get();
        Inner_Msg_t msg;
        msg.msgId = MSG_UPGRADE;
        msg.kind = MSG_KIND_REQUEST;
        UpgradeRequest::device(msg) = m_nDeviceId;
        // Here fifth carries a C string path, copied bounded into the message's first text slot; a
        // zero fifth leaves that slot as it is.
        if (const char *file = reinterpret_cast<const char *>(fifth))
            CopyBounded(msg.text[0], sizeof msg.text[0], file);
        UpgradeRequest::callback(msg) = reinterpret_cast<intptr_t>(&CSubRemoteCfg::OnUpgradeProgress);
        UpgradeRequest::user(msg) = reinterpret_cast<intptr_t>(this);
        // Without a page host the request is not posted, yet the SetDeviceConfig call below still
        // goes out.
        if (host)
            host->PostLogicMsg(&msg);
        // fifth has been used as a pointer, so 0 is passed on below instead of the pointer
        // truncated to int.
        fifth = 0;
    }
    return WaitReply(
        CConfigureHandle::GetInstance()->SetDeviceConfig(m_nDeviceId, channel, command, buffer, int(fifth)));
}

namespace {
// Why the preview area stays dark: a line over it, shown while the preview is open; empty hides it.
void SayOnPreview(QWidget *preview, const QString &text)
{
    if (!preview)
        return;
    auto *line = preview->findChild<QLabel *>(QStringLiteral("labNoRight"), Qt::FindDirectChildrenOnly);
    // No label is made just to be hidden: an empty text with no label yet does nothing.
    if (!line && text.isEmpty())
        return;
    if (!line) {
        line = new QLabel(preview);
        line->setObjectName(QStringLiteral("labNoRight"));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }
    // The label is sized to the preview each time, since the preview may have been resized since
    // the last call.
    line->setGeometry(preview->rect());
    line->setText(text);
    line->setVisible(!text.isEmpty());
}
} // namespace

void CSubRemoteCfg::OpenPreview(int channel, QWidget *widget, intptr_t fifth)
{
    CPlayWndInfo *wnd = CAppContext::GetInstance()->GetConfigWnd();
    const CDeviceRef device{m_nDeviceId};
    // A preview opens only when the config window exists, its play state is 0 and the device
    // exists.
    if (!wnd || wnd->m_nPlayState != 0 || !device)
        return;
    // The renderer reaches the window by its handle only.
    const FrameWindow *surface = FrameWindow::FromObject(widget);
    wnd->SetWindow(widget, surface ? surface->Handle() : 0);
    // A channel the user may not view stays closed, and the preview says why.
    const bool allowed = CChannelGate::Allows(m_nDeviceId, channel, UserRights::Preview);
    SayOnPreview(widget, allowed ? QString() : CChannelGate::RefusedText(UserRights::Preview));
    // A device not logged in (loginHandle 0) gets no stream; a refused channel gets only the line
    // over the preview.
    if (device->loginHandle == 0 || !allowed)
        return;
    wnd->ShowLive(m_nDeviceId, channel, 1, CRealPlayHandle::KIND_PREVIEW, 0);
    Inner_Msg_t open;
    open.msgId = MSG_REALPLAY_OPEN;
    open.kind = MSG_KIND_NOTIFY;
    LiveOpen::channel(open) = channel;
    LiveOpen::streamType(open) = 2;
    LiveOpen::windowKind(open) = CRealPlayHandle::KIND_PREVIEW;
    LiveOpen::window(open) = reinterpret_cast<intptr_t>(widget);
    LiveOpen::windowHandle(open) = wnd->m_hWnd;
    LiveOpen::device(open) = m_nDeviceId;
    // A fifth of 1 is sent as draw-back 0; any other nonzero value is sent unchanged.
    LiveOpen::drawBack(open) = fifth == 1 ? 0 : fifth;
    CRealPlayHandle::GetInstance()->PostLogicMsg(&open);
}

void CSubRemoteCfg::ClosePreview()
{
    CPlayWndInfo *wnd = CAppContext::GetInstance()->GetConfigWnd();
    if (wnd)
        SayOnPreview(wnd->m_pWnd, QString());
    // The stream is closed only while the window's play state is 1; the refusal line is hidden
    // either way.
    if (wnd && wnd->m_nPlayState == 1)
        CRealPlayHandle::GetInstance()->CloseWindow(0, CRealPlayHandle::KIND_PREVIEW);
}

int CSubRemoteCfg::WaitReply(int seq)
{
    // A zero sequence means no request went out, so no reply can come.
    if (seq == 0)
        return -1; // nothing went out
    auto take = [this, seq](int *result) {
        auto it = m_answers.find(seq);
        if (it == m_answers.end())
            return false;
        *result = it->second;
        m_answers.erase(it);
        return true;
    };
    int result = -1;
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        if (take(&result)) // the reply was quicker than this wait
            return result;
        // The sequence stays in m_waiting until this wait ends.
        m_waiting.insert(seq);
    }
    // Each wait ends on its own reply, so a nested wait neither takes it over nor is ended by it.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // sig_exit fires for every answer; the loop quits only once this wait's own sequence has an
    // answer.
    connect(this, &CSubRemoteCfg::sig_exit, &loop, [&] {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        if (m_answers.count(seq))
            loop.quit();
    });
    timer.start(g_waitMs.load());
    bool answered = false;
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        // Checked again after connecting: an answer stored between the first check and the connect
        // emitted sig_exit before the loop listened, and would otherwise sit unnoticed until the
        // time-out.
        answered = m_answers.count(seq) != 0;
    }
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::lock_guard<std::mutex> lock(m_waitMutex);
    m_waiting.erase(seq);
    if (take(&result))
        return result;
    // A timed-out sequence is marked abandoned, so Answer drops its late reply instead of leaving
    // it in m_answers.
    m_abandoned.insert(seq); // its reply, should it still come, is dropped
    return -1;
}

void CSubRemoteCfg::Answer(int seq, int result)
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        // An abandoned sequence's reply is discarded and its mark removed, so each mark is cleared
        // by its one reply.
        if (m_abandoned.erase(seq))
            return;
        m_answers[seq] = result;
    }
    // Emitted outside the lock, because the waiting loop's handler takes the same non-recursive
    // mutex.
    emit sig_exit();
}

void CSubRemoteCfg::OnGetConfigAck(int seq, int, intptr_t, int result)
{
    Answer(seq, result);
}

void CSubRemoteCfg::OnSetConfigAck(int seq, int, intptr_t, int result)
{
    Answer(seq, result);
}

void CSubRemoteCfg::OnUpgradeProgress(int loginHandle, int, int first, int second, void *user)
{
    auto *self = static_cast<CSubRemoteCfg *>(user);
    if (!self)
        return;
    const CDeviceRef device{self->m_nDeviceId};
    // Progress reaches the plug-in only while the device's current login handle matches the
    // reported one, so progress tied to another login is ignored.
    if (device && device->loginHandle == loginHandle)
        Configure_UpgradePos(first, second);
}

void CSubRemoteCfg::slot_UpgradeResult(int result)
{
    // Only -1 and -2 show a message; every other result shows nothing here.
    if (result == -1)
        InformationBox::Show(
            CInitLanguage::GetInstance()->translate(QStringLiteral("Config.Device does not support!")));
    else if (result == -2)
        InformationBox::Show(
            CInitLanguage::GetInstance()->translate(QStringLiteral("Config.It is the latest version!")));
}
