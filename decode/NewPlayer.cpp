/*
 * Keeps the map from window records to window states and routes two kinds of request to them.
 * Direct calls from decode threads go through WithWindow, which finds the state under the map
 * mutex, locks the state's own mutex and only then lets the map go. Add, remove, play, pause and
 * draw-back requests are emitted as signals that hold a reference on the record, so their slots
 * run in the player's thread, queued when emitted from another thread. A maximise or restore marks
 * every window held and stops its timer; a single-shot timer later sets them all playing again.
 */
#include "decode/NewPlayer.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "decode/CWndInfo.h"
#include "decode/DecodeWndRef.h"
#include "decode/VideoRender.h"

namespace {
// The hold length is shared by all threads and read only when the resume timer is armed.
std::atomic<int> g_holdIntervalMs{1000};
}

void NewPlayer::SetHoldIntervalMs(int ms)
{
    g_holdIntervalMs = ms;
}

NewPlayer::NewPlayer()
{
    // Registration lets queued connections copy a DecodeWndHold into their events.
    qRegisterMetaType<DecodeWndHold>();
    connect(this, &NewPlayer::sig_addWindow, this, &NewPlayer::slot_AddWindow);
    connect(this, &NewPlayer::sig_RemovWindow, this, &NewPlayer::slot_RemWindow);
    connect(this, &NewPlayer::sig_PlayWnd, this, &NewPlayer::slot_PlayWnd);
    connect(this, &NewPlayer::sig_PauseWnd, this, &NewPlayer::slot_PauseWnd);
    connect(this, &NewPlayer::sig_setDrawBack, this, &NewPlayer::slot_setDrawBack);
    connect(this, &NewPlayer::sig_WinMaxPauseWnd, this, &NewPlayer::slot_WinMaxPauseWnd);
}

NewPlayer::~NewPlayer()
{
    // The map is emptied under the lock but its states are deleted after the lock is released, so
    // a destructor waiting on a drawing thread does not block lookups.
    std::unique_lock<std::mutex> lock(mutex);
    const auto all = windows.values();
    windows.clear();
    lock.unlock();
    qDeleteAll(all);
}

NewPlayer *NewPlayer::GetInstance()
{
    // A static local is initialised once, even when several threads ask first at the same time.
    static NewPlayer *player = [] {
        auto *p = new NewPlayer;
        // Its slots must run in the GUI thread, whoever asks first.
        if (QCoreApplication::instance())
            p->moveToThread(QCoreApplication::instance()->thread());
        return p;
    }();
    return player;
}

template <class Fn, class R>
R NewPlayer::WithWindow(DecodeWndRef *hwnd, R absent, Fn fn)
{
    std::unique_lock<std::mutex> mapLock(mutex);
    CWndInfo *info = windows.value(hwnd);
    if (!info)
        return absent;
    // The state is locked before the map lets go. A concurrent remove can still take it out of the
    // map, but its delete waits until fn returns.
    std::lock_guard<std::mutex> infoLock(*info->Mutex());
    mapLock.unlock();
    return fn(info);
}

template <class Fn>
void NewPlayer::ForEachWindow(Fn fn)
{
    std::lock_guard<std::mutex> mapLock(mutex);
    // The map lock is held for the whole walk, so no window is added or removed during it.
    for (CWndInfo *info : qAsConst(windows)) {
        std::lock_guard<std::mutex> infoLock(*info->Mutex());
        fn(info);
    }
}

void NewPlayer::InputFrame(DecodeWndRef *hwnd, const uint8_t *bytes, int count)
{
    if (!bytes)
        return;
    WithWindow(hwnd, 0, [&](CWndInfo *info) { return info->InputFrame(bytes, count); });
}

void NewPlayer::InputFrame(DecodeWndRef *hwnd, const std::shared_ptr<const uint8_t> &picture, int count)
{
    if (!picture)
        return;
    WithWindow(hwnd, 0, [&](CWndInfo *info) { return info->InputFrame(picture, count); });
}

int NewPlayer::ResizeWindow(DecodeWndRef *hwnd, int width, int height)
{
    return WithWindow(hwnd, 0, [&](CWndInfo *info) {
        // A same-size request, or any request to a window that is not playing, returns 0 without
        // resizing.
        if ((info->Width() == width && info->Height() == height) || info->GetState() != CWndInfo::Playing)
            return 0;
        return info->Resize(width, height);
    });
}

int NewPlayer::StopWindow(DecodeWndRef *hwnd)
{
    return WithWindow(hwnd, -1, [](CWndInfo *info) {
        info->Stop();
        return 0;
    });
}

void NewPlayer::SetDrawRect(DecodeWndRef *hwnd, QPoint from, QPoint to)
{
    WithWindow(hwnd, 0, [&](CWndInfo *info) {
        if (info->GetState() != CWndInfo::Stopped) {
            // Equal points switch the rectangle off.
            const bool draw = from != to;
            qDebug("1bDraw: %d", int(draw));
            info->SetDrawRect(draw, from, to);
        }
        return 0;
    });
}

void NewPlayer::SetDisplayRegion(DecodeWndRef *hwnd, QPoint topLeft, QPoint bottomRight, bool enable)
{
    WithWindow(hwnd, 0, [&](CWndInfo *info) {
        if (info->GetState() == CWndInfo::Stopped)
            return 0;
        // Negative bottom-right coordinates are clamped to 0; the top-left is passed unchanged.
        if (enable)
            info->SetDisplayRegion(topLeft.x(), topLeft.y(), std::max(bottomRight.x(), 0),
                                   std::max(bottomRight.y(), 0));
        else
            info->ClearDisplayRegion();
        return 0;
    });
}

void NewPlayer::WinMaxPause()
{
    emit sig_WinMaxPauseWnd();
}

int NewPlayer::WindowState(DecodeWndRef *hwnd)
{
    return WithWindow(hwnd, -1, [](CWndInfo *info) { return info->GetState(); });
}

template <class... Args>
void NewPlayer::EmitHolding(void (NewPlayer::*signal)(const DecodeWndHold &, Args...), DecodeWndRef *hwnd, Args... args)
{
    // The temporary hold takes a reference for the emit. A queued connection copies it into its
    // event, so the record lives until the event is gone.
    emit(this->*signal)(DecodeWndHold(hwnd), args...);
}

void NewPlayer::EmitAddWindow(DecodeWndRef *hwnd)
{
    EmitHolding(&NewPlayer::sig_addWindow, hwnd);
}
void NewPlayer::EmitRemoveWindow(DecodeWndRef *hwnd)
{
    EmitHolding(&NewPlayer::sig_RemovWindow, hwnd);
}
void NewPlayer::EmitPlayWindow(DecodeWndRef *hwnd)
{
    EmitHolding(&NewPlayer::sig_PlayWnd, hwnd);
}
void NewPlayer::EmitPauseWindow(DecodeWndRef *hwnd)
{
    EmitHolding(&NewPlayer::sig_PauseWnd, hwnd);
}

void NewPlayer::EmitSetDrawBack(DecodeWndRef *hwnd, void *callback, long user)
{
    EmitHolding(&NewPlayer::sig_setDrawBack, hwnd, callback, user);
}

void NewPlayer::slot_AddWindow(const DecodeWndHold &hwnd)
{
    DecodeWndRef *ref = hwnd.Get();
    // A record marked as having left is not added again by an add that was queued before its
    // remove.
    if (!ref || ref->left)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // A duplicate add keeps the existing state.
    if (!windows.contains(ref))
        windows.insert(ref, new CWndInfo(ref, this));
}

void NewPlayer::slot_RemWindow(const DecodeWndHold &hwnd)
{
    DecodeWndRef *ref = hwnd.Get();
    std::unique_lock<std::mutex> lock(mutex);
    // An unknown record makes take return null, and deleting null does nothing.
    CWndInfo *info = windows.take(ref);
    lock.unlock();
    // Whoever still draws into it holds its mutex, taken before the map was let go; the
    // destructor waits for it.
    delete info;
}

void NewPlayer::slot_PlayWnd(const DecodeWndHold &hwnd)
{
    DecodeWndRef *ref = hwnd.Get();
    WithWindow(ref, 0, [](CWndInfo *info) {
        // A window that is already playing is not started again.
        if (info->GetState() != CWndInfo::Playing)
            info->Start();
        return 0;
    });
}

void NewPlayer::slot_PauseWnd(const DecodeWndHold &hwnd)
{
    DecodeWndRef *ref = hwnd.Get();
    WithWindow(ref, 0, [](CWndInfo *info) {
        // Pause toggles: playing becomes paused and starts the timer, paused stops the timer and
        // plays again, and any other state is left alone.
        if (info->GetState() == CWndInfo::Playing) {
            info->SetState(CWndInfo::Paused);
            emit info->sig_StartTimer();
        } else if (info->GetState() == CWndInfo::Paused) {
            emit info->sig_StopTimer();
            info->SetState(CWndInfo::Playing);
        }
        return 0;
    });
}

void NewPlayer::slot_setDrawBack(const DecodeWndHold &hwnd, void *callback, long user)
{
    DecodeWndRef *ref = hwnd.Get();
    WithWindow(ref, 0, [&](CWndInfo *info) {
        // Draw-backs are ignored for stopped windows and for windows without a renderer.
        if (info->GetState() != CWndInfo::Stopped && info->Renderer())
            info->Renderer()->SetDrawBack(reinterpret_cast<DrawBackCallback>(callback), user);
        return 0;
    });
}

void NewPlayer::slot_WinMaxPauseWnd()
{
    ForEachWindow([](CWndInfo *info) {
        // Every window in the map is held, whatever its state before.
        info->SetState(CWndInfo::Held);
        emit info->sig_StopTimer();
    });
    // Resume from the event loop rather than stalling the GUI thread for the hold.
    QTimer::singleShot(g_holdIntervalMs.load(), this, &NewPlayer::ResumeHeldWindows);
}

void NewPlayer::ResumeHeldWindows()
{
    // Every window in the map becomes playing, whatever its state before the hold.
    ForEachWindow([](CWndInfo *info) {
        info->SetState(CWndInfo::Playing);
        emit info->sig_StartTimer();
    });
}
