/*
 * Gives the record plan page the record program's state from CAppContext and forwards its commands
 * to the main window. The window is held by QPointer, so a command after the window is destroyed
 * does nothing.
 */
#include "mainwindow/CMainWindowRecordPlanHost.h"

#include "app/CAppContext.h"
#include "mainwindow/FatherTabWidget.h"

namespace {
// The progress code that RestartBackUp hands to slot_SendBackUpProgress.
const int kRestart = 4;
} // namespace

CMainWindowRecordPlanHost::CMainWindowRecordPlanHost(FatherTabWidget *window) : m_window(window)
{
}

int CMainWindowRecordPlanHost::RecordProgramState() const
{
    return CAppContext::GetInstance()->m_nRecordProcState;
}

void CMainWindowRecordPlanHost::StartBackUpProcess(bool byPlan)
{
    if (m_window)
        m_window->StartBackUpProcess(byPlan);
}

void CMainWindowRecordPlanHost::PauseBackUp()
{
    if (m_window)
        m_window->PauseBackUp();
}

void CMainWindowRecordPlanHost::ResumeBackUp()
{
    if (m_window)
        m_window->ResumeBackUp();
}

void CMainWindowRecordPlanHost::RestartBackUp()
{
    if (m_window)
        m_window->slot_SendBackUpProgress(kRestart);
}
