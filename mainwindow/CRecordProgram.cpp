/*
 * Wraps the record program's client and sends each main window command only in a record state that
 * takes it. Request sends the record plan page's commands without checking the state.
 */
#include "mainwindow/CRecordProgram.h"

#include "app/CAppContext.h"

CRecordProgram::CRecordProgram(QObject *parent) : QObject(parent)
{
}

void CRecordProgram::Start(bool timeRecord)
{
    // Starts only at state 0.
    if (CAppContext::GetInstance()->m_nRecordProcState == 0)
        m_client.StartBackupProgram(timeRecord);
}

void CRecordProgram::Pause()
{
    // Pauses only at state 2.
    if (CAppContext::GetInstance()->m_nRecordProcState == 2)
        m_client.SendPause();
}

void CRecordProgram::Resume()
{
    const int state = CAppContext::GetInstance()->m_nRecordProcState;
    // Resumes in any state except 0 and 2, the states in which Start and Pause would act.
    if (state != 0 && state != 2)
        m_client.SendStart();
}

void CRecordProgram::Request(int type)
{
    switch (type) {
    case 0:
    // Both codes start the program with timeRecord true.
    case 2: m_client.StartBackupProgram(true); break;
    case 1: m_client.SendPause(); break;
    case 3: m_client.SendQuit(); break;
    case 4: m_client.SendRestart(); break;
    default: break;
    }
}
