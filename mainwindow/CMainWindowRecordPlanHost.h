#pragma once

#include "pages/recordplan/CRecordPlanHost.h"

#include <QPointer>

class FatherTabWidget;

// The record plan page's road to the record program: the main window's record-program operations
// on its client, and the state those keep in CAppContext. Nothing once the window is gone.
class CMainWindowRecordPlanHost : public CRecordPlanHost
{
public:
    explicit CMainWindowRecordPlanHost(FatherTabWidget *window);

    int RecordProgramState() const override;
    void StartBackUpProcess(bool byPlan) override;
    void PauseBackUp() override;
    void ResumeBackUp() override;
    void RestartBackUp() override;

private:
    QPointer<FatherTabWidget> m_window;
};
