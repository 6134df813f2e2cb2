#pragma once

#include <QString>

struct Inner_Msg_t;

// Texts shown for failed video operations (translated keys of the context "toolFuction").
QString GetOperationErrorText(const Inner_Msg_t &msg);
QString GetOpenChannelErrorText(const Inner_Msg_t &msg);
// The text of a live open's result (the open-result notification's), for a window that tells why it
// shows nothing without asking the logic layer.
QString OpenResultText(int result);

// What a live window says when its device's connection is lost: the text of an open refused
// because the device is not online.
QString DeviceOfflineText();
// What a live window waiting for its device's return says while it tries again.
QString ReconnectingText();
// The text a live window shows for a failed open (3) or a closed stream (6); other messages as
// GetOperationErrorText. A window that waits for its lost device tells of the loss and of the
// reconnection rather than the attempt's error, which says nothing more ("Unknown error!").
QString LiveWindowText(const Inner_Msg_t &msg, bool awaitingDevice);
