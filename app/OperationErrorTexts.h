#pragma once

#include <QString>

struct Inner_Msg_t;

// Texts shown for failed video operations (translated keys of the context "toolFuction").
QString GetOperationErrorText(const Inner_Msg_t &msg);
QString GetOpenChannelErrorText(const Inner_Msg_t &msg);
