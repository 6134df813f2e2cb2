#pragma once

#include <QString>

#include "msg/InnerMsg.h"

// The current user's channel rights on every road that opens a channel, and the one place the rule
// is read: what a tree lists, a menu offers and a restore opens asks the gate too. Every open of a
// live window (live page, tour, tree, saved and restored views, alarm video, e-map spot,
// configuration preview), every playback or download start and every instant replay passes the
// logic bus, which asks the gate: a road that builds its own message cannot pass round it. A
// refused message goes nowhere; the bus hands the GUI the answer the logic layer gives a failed
// open, with the result NoRight, so that the window says why and its record ends as after any
// failed open. The gate refuses what it cannot place: a channel of a device it does not know, a
// channel number no device has, a playback start without its record.
class CChannelGate
{
public:
    // The result of a refused open, as the logic layer's "no right".
    enum { NoRight = -8 };
    // The current user holds right `kind` on the channel of a known device (the built-in
    // administrator every right).
    static bool Allows(int devId, int channel, int kind);
    // The current user holds right `kind` on every channel of the device the rights name.
    static bool AllowsDevice(int devId, int kind);
    // The message opens no channel, or one the current user may open that way.
    static bool Allows(const Inner_Msg_t &msg);
    // The answer to a refused message: the open result or the reply the logic layer would send.
    static Inner_Msg_t Refusal(const Inner_Msg_t &msg);
    // What a window or a download line says of a channel the user has no right `kind` on.
    static QString RefusedText(int kind);
};
