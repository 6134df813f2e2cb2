/*
 * Keeps, for one decoding port, the windows that show its pictures, and passes each decoded
 * picture to NewPlayer for every one of them. Windows are added and removed under the mutex. Each
 * map entry owns one DecodeWndRef, which is created on add and released when the window leaves or
 * the channel is destroyed. Size changes are sent to the GUI thread in lambdas that carry a
 * DecodeWndHold of the reference. PlayStreamIn and EndStreamPlay put the play steps in order: add,
 * open, start, then stop, close, remove.
 */
#include "decode/CDecodeChannel.h"

#include <QMetaMethod>
#include <QThread>

#include "decode/DecodeWndHold.h"
#include "decode/DecodeWndRef.h"
#include "decode/DrawBackPair.h"
#include "decode/NewPlayer.h"
#include "platform/ddraw/FrameOverlay.h"
#include "platform/ddraw/FrameWindowTable.h"

namespace {
// This is the normalized signature that indexOfSignal expects: no spaces and no argument names.
const char kResizeSignal[] = "sig_VideoResize(int,int)";
const int kPreviewKind = 4; // the configuration preview sizes itself

// In the GUI thread, with the window alive: the window is kept as the size's target when it takes it.
void AimSizeAt(DecodeWndRef *ref)
{
    // Only a window that declares this signal becomes the size target; any other window is not set
    // as a target.
    if (ref->window && ref->window->metaObject()->indexOfSignal(kResizeSignal) >= 0)
        ref->sizeTarget = ref->window;
}
}

CDecodeChannel::CDecodeChannel(int port) : port(port)
{
}

CDecodeChannel::~CDecodeChannel()
{
    // Unlike RemoveAllWindows, the player is neither stopped nor told here; each reference is only
    // marked left and released.
    std::lock_guard<std::mutex> lock(mutex);
    for (auto &item : windows) {
        item.second->left = true;
        DecodeWndRef::Release(item.second);
    }
    windows.clear();
}

void CDecodeChannel::AddWindow(QObject *window, intptr_t handle, int kind)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A window that is already present is left as it is, with no second reference and no second
    // add or play signal.
    if (windows.count(window))
        return;
    DecodeWndRef *ref = DecodeWndRef::Create(window, kind, handle);
    windows[window] = ref;
    // Zeroing the last size makes the next picture report its size again. If the stream is
    // 1920x1080 before and after the add, the new window is still told 1920x1080.
    lastWidth = lastHeight = 0;
    NewPlayer *player = NewPlayer::GetInstance();
    if (kind != kPreviewKind) {
        // Windows go in the GUI thread: one added there is alive. An add from another thread (a
        // start queued for the window) may come after it went, so the window is read in the GUI
        // thread, and only while its handle still names a window.
        if (QThread::currentThread() == player->thread()) {
            AimSizeAt(ref);
        } else {
            const DecodeWndHold hold(ref);
            QMetaObject::invokeMethod(player, [hold] {
                DecodeWndRef *added = hold.Get();
                // A handle of 0, or one missing from the window table, means the window went
                // before this ran, so the window is not read.
                if (added->handle && FrameWindowTable::Find(added->handle))
                    AimSizeAt(added);
            });
        }
    }
    player->EmitAddWindow(ref);
    player->EmitPlayWindow(ref);
}

void CDecodeChannel::TellWindowSize(DecodeWndRef *ref, int width, int height)
{
    if (ref->kind == kPreviewKind)
        return;
    // The window is reached in the GUI thread, where it cannot go while it is told.
    const DecodeWndHold hold(ref);
    QMetaObject::invokeMethod(NewPlayer::GetInstance(), [hold, width, height] {
        // sizeTarget is read in the GUI thread, the same thread where AimSizeAt writes it.
        // DirectConnection emits the signal right here.
        if (QObject *target = hold.Get()->sizeTarget)
            QMetaObject::invokeMethod(target, "sig_VideoResize", Qt::DirectConnection, Q_ARG(int, width),
                                      Q_ARG(int, height));
    });
}

void CDecodeChannel::LeaveWindow(DecodeWndRef *ref)
{
    ref->left = true;
    NewPlayer *player = NewPlayer::GetInstance();
    player->StopWindow(ref);
    player->EmitRemoveWindow(ref);
    // The leaving window's target is sent a size of 0 by 0.
    TellWindowSize(ref, 0, 0);
    // The reference is released last, after every step that reads it.
    DecodeWndRef::Release(ref);
}

int CDecodeChannel::RemoveWindow(QObject *window, int)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = windows.find(window);
    if (it != windows.end()) {
        DecodeWndRef *ref = it->second;
        windows.erase(it);
        LeaveWindow(ref);
    }
    return int(windows.size());
}

void CDecodeChannel::RemoveAllWindows()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto &item : windows)
        LeaveWindow(item.second);
    windows.clear();
}

bool CDecodeChannel::PlayStreamIn(QObject *window, intptr_t windowHandle, int kind, int adapterFac, bool live)
{
    AddWindow(window, windowHandle, kind);
    // A failed open has started nothing, so only the window is taken off.
    if (!OpenStream(0, adapterFac, live)) {
        RemoveAllWindows();
        return false;
    }
    if (!StartPlay(windowHandle)) {
        // A failed start leaves an open stream, which is closed before the window goes.
        CloseStream(0);
        RemoveAllWindows();
        return false;
    }
    return true;
}

void CDecodeChannel::EndStreamPlay()
{
    StopPlay(0, 1);
    CloseStream(0);
    RemoveAllWindows();
}

bool CDecodeChannel::HasWindow(QObject *window)
{
    std::lock_guard<std::mutex> lock(mutex);
    return windows.count(window) != 0;
}

int CDecodeChannel::GetWindowCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(windows.size());
}

void CDecodeChannel::SetDrawRect(QObject *window, QPoint from, QPoint to)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = windows.find(window);
    if (it != windows.end())
        NewPlayer::GetInstance()->SetDrawRect(it->second, from, to);
}

void CDecodeChannel::SetDrawBack(QObject *window, DrawBackPair *pair)
{
    // The pair is deleted below whether or not the window is found, so the caller gives it up.
    // Only a null pair is left alone.
    if (!pair)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = windows.find(window);
        if (it != windows.end())
            NewPlayer::GetInstance()->EmitSetDrawBack(it->second, reinterpret_cast<void *>(pair->callback),
                                                      long(pair->user));
    }
    delete pair;
}

void CDecodeChannel::SetDisplayRegion(QObject *window, QPoint topLeft, QPoint bottomRight, bool enable)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = windows.find(window);
    if (it != windows.end())
        NewPlayer::GetInstance()->SetDisplayRegion(it->second, topLeft, bottomRight, enable);
}

void CDecodeChannel::EmitForAllWindows(void (*emitFor)(DecodeWndRef *))
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto &item : windows)
        emitFor(item.second);
}

template <class Input>
void CDecodeChannel::HandOn(int width, int height, Input input)
{
    NewPlayer *player = NewPlayer::GetInstance();
    std::lock_guard<std::mutex> lock(mutex);
    for (auto &item : windows) {
        DecodeWndRef *ref = item.second;
        const int resized = player->ResizeWindow(ref, width, height);
        // The size is sent only when it differs from the last one passed on, so a steady stream
        // sends one resize per change, not one per picture.
        if (width != lastWidth || height != lastHeight) {
            lastWidth = width;
            lastHeight = height;
            TellWindowSize(ref, width, height);
        }
        // A window gets the picture only when ResizeWindow returns 0; any other value skips that
        // window for this picture.
        if (resized == 0)
            input(player, ref);
    }
}

void CDecodeChannel::OnDecodedFrame(const uint8_t *bytes, int count, int width, int height)
{
    // The lambda captures by reference. This is sound because it runs inside HandOn, while the
    // lent bytes are still valid.
    HandOn(width, height, [&](NewPlayer *player, DecodeWndRef *ref) { player->InputFrame(ref, bytes, count); });
}

void CDecodeChannel::OnDecodedFrame(const std::shared_ptr<const uint8_t> &picture, int count, int width, int height)
{
    HandOn(width, height, [&](NewPlayer *player, DecodeWndRef *ref) { player->InputFrame(ref, picture, count); });
}
