/*
 * Checks the current user's menu rights and records each refusal as an operation log entry, with a
 * toast on the main window when one exists.
 */
#include "mainwindow/CRefusalLog.h"

#include "app/CAppContext.h"
#include "app/OperationLogMessage.h"
#include "app/Tr.h"
#include "core/ToolFunctions.h"
#include "mainwindow/CTabPages.h"
#include "mainwindow/FatherTabWidget.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"

#include <QDateTime>

void CRefusalLog::Write(const QString &what)
{
    // The user name comes from CAppContext at the time of writing, for example "[admin] Refused:
    // Playback".
    PushOperationLog(QStringLiteral("[%1] Refused: %2").arg(CAppContext::GetInstance()->m_strUserName, what));
}

void CRefusalLog::Refuse(const QString &what)
{
    Write(what);
    // Without the global main window the refusal is only logged.
    if (g_pFatherTabWidget)
        g_pFatherTabWidget->showTipMessage(Tr("Main.Refused: %1. This user does not have the right to it.").arg(what),
                                           true, 0);
}

bool CRefusalLog::Allow(int right, const QString &what)
{
    // Right 0 always passes; otherwise any shared bit is enough. Right 0x4000 passes with rights
    // 0x4100 and is refused with 0x0100.
    if (right == 0 || (CAppContext::GetInstance()->m_nMenuRights & right) != 0)
        return true;
    Refuse(what);
    return false;
}

bool CRefusalLog::AllowPage(tab_type type)
{
    // Live view pages are numbered, so their refusal names the live prefix rather than one page's
    // title.
    return Allow(CTabPages::NeededRight(type), type == TAB_LIVEVIEW ? CTabPages::LivePrefix() : CTabPages::Title(type));
}
