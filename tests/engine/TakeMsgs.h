#pragma once
// Takes the messages of one id out of a list that a test host kept, in their order.

#include <QList>

#include "msg/InnerMsg.h"

inline QList<Inner_Msg_t> TakeMsgs(QList<Inner_Msg_t> &kept, int msgId)
{
    QList<Inner_Msg_t> out, rest;
    for (const Inner_Msg_t &m : kept)
        (m.msgId == msgId ? out : rest) << m;
    kept = rest;
    return out;
}
