#pragma once

// The record plan page's road to the external record program, which the main window's client of
// that program serves: its state (0 not running, 2 recording, 3 running but paused), start by the
// plan, pause, resume and the restart that makes it read the saved plan. GUI thread only.
class CRecordPlanHost
{
public:
    virtual ~CRecordPlanHost() = default;
    virtual int RecordProgramState() const = 0;
    virtual void StartBackUpProcess(bool byPlan) = 0;
    virtual void PauseBackUp() = 0;
    virtual void ResumeBackUp() = 0;
    virtual void RestartBackUp() = 0;
};
