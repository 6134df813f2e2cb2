#pragma once

#include "video/IMonitorProjectHandler.h"

#include <memory>

class CProcessMonitorProject;

// The tour runner's windows: the first live page, through the live-view controller. One per
// process; it owns the runner. Its operations run in the runner's thread.
class CProjectCommandHandler : public IMonitorProjectHandler
{
public:
    // Created with its runner (not started) on first use.
    static CProjectCommandHandler *GetInstance();
    // At shut-down: stops the runner and deletes both.
    static void ReleaseInstance();

    CProcessMonitorProject *Runner() const { return m_runner.get(); }

    bool IsWindowBusy(int index) override;
    int SetWindowCount(int count) override;
    std::string GetWindowContent(int index) override;
    int OpenInWindow(XMLChannel *channel, int index) override;
    int Reserved(int, int, int, int) override { return 0; }
    int CloseTourWindow(int devId, int channel, int index) override;

private:
    CProjectCommandHandler();
    ~CProjectCommandHandler() override;

    std::unique_ptr<CProcessMonitorProject> m_runner;
};
