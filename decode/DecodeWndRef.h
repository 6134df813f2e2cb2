#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>

// One window of one decode channel. Reference-counted: the channel's map holds one reference and
// every NewPlayer signal naming the record holds one more (DecodeWndHold) until its event is gone.
struct DecodeWndRef
{
    // Names the window; the window may be destroyed in the GUI thread at any time after it was
    // added, so nothing in another thread reads through this.
    QObject *window = nullptr;
    // The window when it takes the picture size, else null. Set and read in the GUI thread alone,
    // where the window is destroyed: at once when the window is added there, else when the add
    // reaches it and the handle still names a window. Null once the window went.
    QPointer<QObject> sizeTarget;
    // The window's handle, 0 when none was given. Renderers reach the window by it, so a window that
    // went before a queued start reached the GUI thread is found missing instead of touched.
    intptr_t handle = 0;
    int reserved = 0;
    int kind = 0;
    // Set by Create with an atomic store: the record is made on a module thread and handed to the
    // GUI thread through Qt's queue, which the race checker cannot see.
    std::atomic<int> refs;
    // Set when the window leaves its channel. A remove done in the GUI thread runs at once and may
    // overtake an add still queued from a module thread; that add must not bring the window back.
    std::atomic<bool> left{false};

    static DecodeWndRef *Create(QObject *window, int kind, intptr_t handle = 0)
    {
        auto *ref = new DecodeWndRef;
        ref->window = window;
        ref->handle = handle;
        ref->kind = kind;
        ref->refs.store(1, std::memory_order_release);
        return ref;
    }
    // The receiving thread's side of a hand-over: everything written before the sender's reference
    // was taken is visible after this.
    static void Acquire(DecodeWndRef *ref)
    {
        if (ref)
            ref->refs.load(std::memory_order_acquire);
    }
    static void AddRef(DecodeWndRef *ref)
    {
        if (ref)
            ref->refs.fetch_add(1);
    }
    static void Release(DecodeWndRef *ref)
    {
        if (ref && ref->refs.fetch_sub(1) - 1 < 1)
            delete ref;
    }
};
