#include "mainwindow/CRefusalLog.h"

#include "app/CAppContext.h"
#include "core/ToolFunctions.h"
#include "mainwindow/CTabPages.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"

#include <QDateTime>

void CRefusalLog::Write(const QString &what)
{
    CAppContext *context = CAppContext::GetInstance();
    Inner_Msg_t msg{};
    msg.msgId = MSG_NTF_LOG_RECORD;
    msg.kind = MSG_KIND_NOTIFY;
    LogRecordNotify::logType(msg) = LogRecordNotify::OperationLogType;
    LogRecordNotify::time(msg) = intptr_t(QDateTime::currentSecsSinceEpoch());
    CopyBounded(msg.text[0], sizeof msg.text[0], QStringLiteral("[%1] Refused: %2").arg(context->m_strUserName, what));
    context->PushGuiMessage(&msg);
}

bool CRefusalLog::Allow(int right, const QString &what)
{
    if (right == 0 || (CAppContext::GetInstance()->m_nMenuRights & right) != 0)
        return true;
    Write(what);
    return false;
}

bool CRefusalLog::AllowPage(tab_type type)
{
    return Allow(CTabPages::NeededRight(type), type == TAB_LIVEVIEW ? CTabPages::LivePrefix() : CTabPages::Title(type));
}
