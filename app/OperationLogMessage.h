#pragma once

#include "msg/InnerMsg.h"

#include <QString>

// The notification that files a row in the operation log, stamped now; the text is cut at a whole
// character to fit its area.
Inner_Msg_t OperationLogMessage(const QString &text);
// The same handed to the GUI inbox, from any thread.
void PushOperationLog(const QString &text);
