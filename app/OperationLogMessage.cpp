/*
 * Builds the notification that files one operation-log row, stamped with the current time in
 * seconds since the epoch, and pushes it into the GUI message queue through the application
 * context.
 */
#include "app/OperationLogMessage.h"

#include "app/CAppContext.h"
#include "core/ToolFunctions.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"

#include <QDateTime>

Inner_Msg_t OperationLogMessage(const QString &text)
{
    Inner_Msg_t msg; // zeroed by its constructor
    msg.msgId = MSG_NTF_LOG_RECORD;
    msg.kind = MSG_KIND_NOTIFY;
    LogRecordNotify::logType(msg) = LogRecordNotify::OperationLogType;
    LogRecordNotify::time(msg) = static_cast<intptr_t>(QDateTime::currentSecsSinceEpoch());
    CopyBounded(msg.text[0], sizeof msg.text[0], text);
    return msg;
}

void PushOperationLog(const QString &text)
{
    // The message is built first and only its address is handed on.
    const Inner_Msg_t msg = OperationLogMessage(text);
    CAppContext::GetInstance()->PushGuiMessage(&msg);
}
