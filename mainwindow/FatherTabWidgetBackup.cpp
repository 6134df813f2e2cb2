// The main window's record-program operations: the record program's handler sends, the pages hear.
#include "mainwindow/FatherTabWidget.h"

#include "mainwindow/CRecordProgram.h"

void FatherTabWidget::StartBackUpProcess(bool bTimeRecord)
{
    m_pRecord->Start(bTimeRecord);
    emit sig_BackStatusChange();
}

void FatherTabWidget::PauseBackUp()
{
    m_pRecord->Pause();
    emit sig_BackStatusChange();
}

void FatherTabWidget::ResumeBackUp()
{
    m_pRecord->Resume();
    emit sig_BackStatusChange();
}

void FatherTabWidget::BackStatusChange()
{
    emit sig_BackStatusChange();
}

void FatherTabWidget::slot_SendBackUpProgress(int nType)
{
    m_pRecord->Request(nType);
}
