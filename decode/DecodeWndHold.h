#pragma once

#include <QMetaType>

#include "decode/DecodeWndRef.h"

// The reference on a window record that a NewPlayer signal carries. A queued signal's event keeps
// its own copy, so the reference goes back when the event goes, whether its slot ran or the event
// was dropped undelivered (an application ending with events still queued).
class DecodeWndHold
{
public:
    DecodeWndHold() = default;
    explicit DecodeWndHold(DecodeWndRef *ref) : ref(ref) { DecodeWndRef::AddRef(ref); }
    DecodeWndHold(const DecodeWndHold &other) : ref(other.ref) { DecodeWndRef::AddRef(ref); }
    DecodeWndHold &operator=(const DecodeWndHold &) = delete;
    ~DecodeWndHold() { DecodeWndRef::Release(ref); }

    // The receiving thread's side: what the sender wrote before the signal is visible.
    DecodeWndRef *Get() const
    {
        DecodeWndRef::Acquire(ref);
        return ref;
    }

private:
    DecodeWndRef *ref = nullptr;
};

Q_DECLARE_METATYPE(DecodeWndHold)
