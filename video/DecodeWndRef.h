#pragma once

#include <QObject>
#include <atomic>

// One window of one decode channel. Reference-counted: the channel's map holds one reference and
// every queued NewPlayer signal naming the record holds one more until its slot has run.
struct DecodeWndRef
{
    QObject *window = nullptr;
    int reserved = 0;
    int kind = 0;
    std::atomic<int> refs{1};

    static DecodeWndRef *Create(QObject *window, int kind)
    {
        auto *ref = new DecodeWndRef;
        ref->window = window;
        ref->kind = kind;
        return ref;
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
