#pragma once

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class IMonitorProjectHandler;
class XMLChannel;
class XMLMonitorScheme;
class XMLPlan;
class XMLTask;

// Runs a tour plan: shows the plan's tasks one after the other on the first live page, each for
// its time, and cycles every window of a task through its channels, each for its time span. The
// thread ticks once a tour second; the windows are reached only through the handler.
//
// The plan stays in the scheme, where the GUI edits it: the runner keeps the plan's id and takes
// a copy of the task it enters under the scheme's lock, so an edit shows from the next task on and
// a plan removed meanwhile simply ends the tour's windows.
class CProcessMonitorProject : public QThread
{
public:
    enum { MAX_WINDOWS = 75, NO_PLAN = -1000 };

    // scheme null: the data center's.
    explicit CProcessMonitorProject(IMonitorProjectHandler *handler, XMLMonitorScheme *scheme = nullptr);
    ~CProcessMonitorProject() override;

    // The plan to run from its first task on (plan null: none); applyWindowCount: each task sets
    // the page's layout to its window count.
    void SetProject(XMLPlan *plan, bool applyWindowCount);
    bool Start();
    // Ends the loop, then closes the windows the tour opened.
    bool Stop();
    // The id of the plan given to SetProject while the thread runs, NO_PLAN otherwise.
    int RunningPlanId() const { return m_runningPlanId; }

    // One tick at `nowMs` (a steady clock in milliseconds); the thread calls it once a tour second.
    void Tick(qint64 nowMs);
    static qint64 NowMs();
    // Length of a tour second in milliseconds (1000); tests and benchmarks shorten it.
    static void SetSecondMs(int ms);
    static int SecondMs();

protected:
    void run() override;

private:
    void AdvanceTask(qint64 now);
    void UpdateWindows(qint64 now);
    void CloseTaskWindows();
    void SetTask(const XMLTask *task, bool applyWindowCount);
    void ClearWindowTimers();
    XMLMonitorScheme *Scheme() const;

    IMonitorProjectHandler *m_pHandler;
    XMLMonitorScheme *m_scheme;
    // Held by each tick and by SetProject. Standard types: the thread sanitizer sees them.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_planId = NO_PLAN;
    std::atomic<int> m_runningPlanId{NO_PLAN};
    std::unique_ptr<XMLTask> m_pTask;
    int m_taskId = 0;  // id of the task shown, in its plan
    int m_taskPos = 0; // its position when it was entered, for a task removed meanwhile
    qint64 m_taskStart = 0;
    qint64 m_lastSwitch[MAX_WINDOWS] = {};
    XMLChannel *m_tourChannel[MAX_WINDOWS] = {};
    bool m_bTaskChanged = true;
    bool m_bRestart = true;
    bool m_bStop = false;
    bool m_bApplyWindowCount = true;
};
