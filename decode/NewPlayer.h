#pragma once

#include <QMap>
#include <QObject>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <mutex>

#include "decode/DecodeWndHold.h"
#include "platform/ddraw/I420Picture.h"

struct DecodeWndRef;
class CWndInfo;

// The software player: hands decoded pictures to the window states (CWndInfo) of the decode
// channels' windows. Lives in the GUI thread; pictures arrive by direct call in decode threads.
//
// Locking: `mutex` guards `windows`. A caller takes it, then the window's own mutex, then lets the
// map go, so a window cannot be deleted while it is drawn and decode threads do not serialise on
// each other's drawing.
class NewPlayer : public QObject
{
    Q_OBJECT
public:
    NewPlayer();
    ~NewPlayer() override;

    static NewPlayer *GetInstance();

    // Direct calls, any thread.
    void InputFrame(DecodeWndRef *hwnd, const uint8_t *bytes, int count);
    // The window keeps the shared picture itself rather than a copy.
    void InputFrame(DecodeWndRef *hwnd, const std::shared_ptr<const uint8_t> &picture, int count);
    int ResizeWindow(DecodeWndRef *hwnd, int width, int height);
    int StopWindow(DecodeWndRef *hwnd);
    void SetDrawRect(DecodeWndRef *hwnd, QPoint from, QPoint to);
    void SetDisplayRegion(DecodeWndRef *hwnd, QPoint topLeft, QPoint bottomRight, bool enable);
    void WinMaxPause();
    // -1 when the window is not known.
    int WindowState(DecodeWndRef *hwnd);

    // Emit a signal holding one reference on the record until its slot has run or its queued event
    // is dropped.
    void EmitAddWindow(DecodeWndRef *hwnd);
    void EmitRemoveWindow(DecodeWndRef *hwnd);
    void EmitPlayWindow(DecodeWndRef *hwnd);
    void EmitPauseWindow(DecodeWndRef *hwnd);
    void EmitSetDrawBack(DecodeWndRef *hwnd, void *callback, long user);

    // How long windows are held after a maximise or restore; tests shorten it.
    static void SetHoldIntervalMs(int ms);

signals:
    void sig_addWindow(const DecodeWndHold &hwnd);
    void sig_RemovWindow(const DecodeWndHold &hwnd);
    void sig_PlayWnd(const DecodeWndHold &hwnd);
    void sig_PauseWnd(const DecodeWndHold &hwnd);
    void sig_setDrawBack(const DecodeWndHold &hwnd, void *callback, long user);
    void sig_WinMaxPauseWnd();

public slots:
    void slot_AddWindow(const DecodeWndHold &hwnd);
    void slot_RemWindow(const DecodeWndHold &hwnd);
    void slot_PlayWnd(const DecodeWndHold &hwnd);
    void slot_PauseWnd(const DecodeWndHold &hwnd);
    void slot_setDrawBack(const DecodeWndHold &hwnd, void *callback, long user);
    void slot_WinMaxPauseWnd();

private:
    // Runs fn(info) with the window's mutex held; `absent` when the window is not known.
    template <class Fn, class R>
    R WithWindow(DecodeWndRef *hwnd, R absent, Fn fn);
    template <class Fn>
    void ForEachWindow(Fn fn);
    template <class... Args>
    void EmitHolding(void (NewPlayer::*signal)(const DecodeWndHold &, Args...), DecodeWndRef *hwnd, Args... args);
    void ResumeHeldWindows();

    std::mutex mutex;
    QMap<DecodeWndRef *, CWndInfo *> windows;
};
