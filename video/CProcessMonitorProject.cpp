/*
 * Runs a tour plan on its own thread: each tick, under one mutex, AdvanceTask moves to the plan's
 * next task once the current task's time has run out, and UpdateWindows moves each window of that
 * task to its next tour channel once the channel's span has passed. SetProject only records the
 * plan id and raises the restart flag, so the next tick enters the plan's first task. Stop wakes
 * and joins the thread before it closes the tour's windows, so windows are never driven from two
 * threads at once. The length of a tour second is shared by every runner in the process.
 */
#include "video/CProcessMonitorProject.h"

#include "model/CDataCenter.h"
#include "model/XMLChannel.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLPlan.h"
#include "model/XMLTask.h"
#include "model/XMLWindow.h"
#include "video/IMonitorProjectHandler.h"

#include <QByteArray>
#include <chrono>

namespace {
// Shared by all runners; SetSecondMs turns zero or negative values back into 1000.
std::atomic<int> g_secondMs{1000};
} // namespace

CProcessMonitorProject::CProcessMonitorProject(IMonitorProjectHandler *handler, XMLMonitorScheme *scheme)
    : m_pHandler(handler), m_scheme(scheme)
{
}

CProcessMonitorProject::~CProcessMonitorProject()
{
    {
        // Setting the flag under the mutex before notifying means the loop either sees it before
        // waiting or is woken out of the wait; wait() then joins the thread.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_wake.notify_all();
    }
    wait();
}

XMLMonitorScheme *CProcessMonitorProject::Scheme() const
{
    if (m_scheme)
        return m_scheme;
    CDataCenter *center = CDataCenter::GetInstance();
    return center ? center->GetMonitorScheme() : nullptr;
}

void CProcessMonitorProject::SetSecondMs(int ms)
{
    g_secondMs = ms > 0 ? ms : 1000;
}

int CProcessMonitorProject::SecondMs()
{
    return g_secondMs;
}

qint64 CProcessMonitorProject::NowMs()
{
    using namespace std::chrono;
    // A steady clock, so changes of the wall clock neither shorten nor stretch the dwell times.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CProcessMonitorProject::SetProject(XMLPlan *plan, bool applyWindowCount)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_planId = plan ? plan->GetId() : NO_PLAN;
    m_bApplyWindowCount = applyWindowCount;
    m_bTaskChanged = true;
    m_bRestart = true;
}

bool CProcessMonitorProject::Start()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bStop = false;
        m_runningPlanId = m_planId;
    }
    // Called while the thread already runs, Start only clears the stop flag and updates the
    // running plan id.
    if (!isRunning())
        start(QThread::InheritPriority);
    return true;
}

bool CProcessMonitorProject::Stop()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_wake.notify_all();
    }
    wait();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_pTask) {
        CloseTaskWindows();
        m_pTask.reset();
    }
    ClearWindowTimers();
    m_runningPlanId = NO_PLAN;
    return true;
}

void CProcessMonitorProject::run()
{
    for (;;) {
        // Tick takes the mutex itself and releases it before the wait below takes it again.
        Tick(NowMs());
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_bStop)
            m_wake.wait_for(lock, std::chrono::milliseconds(SecondMs()));
        if (m_bStop)
            break;
    }
}

void CProcessMonitorProject::Tick(qint64 nowMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_planId != NO_PLAN)
        AdvanceTask(nowMs);
    if (m_pTask)
        UpdateWindows(nowMs);
}

void CProcessMonitorProject::SetTask(const XMLTask *task, bool applyWindowCount)
{
    m_pTask.reset(task->Clone());
    m_taskId = task->GetId();
    m_bApplyWindowCount = applyWindowCount;
    m_bTaskChanged = true;
}

void CProcessMonitorProject::ClearWindowTimers()
{
    std::fill(std::begin(m_lastSwitch), std::end(m_lastSwitch), 0);
    std::fill(std::begin(m_tourChannel), std::end(m_tourChannel), nullptr);
}

void CProcessMonitorProject::AdvanceTask(qint64 now)
{
    XMLMonitorScheme *scheme = Scheme();
    if (!scheme)
        return;
    if (!m_bRestart) {
        // The task's time is in tour seconds, for example 30 with a 1000 ms second gives 30000 ms;
        // the cast through unsigned turns a negative time into a very long one.
        const qint64 dwell = static_cast<qint64>(static_cast<unsigned>(m_pTask ? m_pTask->GetTime() : 0)) * SecondMs();
        if (m_pTask && now - m_taskStart < dwell)
            return;
    }
    // The plan is read under the scheme's lock: the GUI may be editing it.
    auto guard = scheme->Lock();
    XMLPlan *plan = scheme->FindPlanById(m_planId);
    const QList<XMLTask *> none;
    const QList<XMLTask *> &tasks = plan ? plan->Tasks() : none;
    // Entering the first task closes no windows; with an empty or vanished plan the task is
    // dropped and m_bRestart stays set, so every tick tries again.
    if (m_bRestart) {
        m_taskStart = now;
        if (tasks.isEmpty()) {
            m_pTask.reset();
            return;
        }
        m_taskPos = 0;
        SetTask(tasks.first(), true);
        m_bRestart = false;
        return;
    }
    const bool hadTask = m_pTask != nullptr;
    if (hadTask)
        CloseTaskWindows();
    ClearWindowTimers();
    m_taskStart = now;
    if (tasks.isEmpty()) {
        m_pTask.reset();
        m_bRestart = true;
        return;
    }
    // The task after the one shown; when that one was removed meanwhile, the one now at its place.
    int next = m_taskPos;
    for (int i = 0; i < tasks.size(); ++i) {
        if (tasks[i]->GetId() == m_taskId) {
            next = i + 1;
            break;
        }
    }
    if (next >= tasks.size() || next < 0)
        next = 0;
    m_taskPos = next;
    SetTask(tasks[next], true);
}

void CProcessMonitorProject::UpdateWindows(qint64 now)
{
    const int count = qBound(0, m_pTask->GetWindowCount(), int(XMLTask::kMaxWindows));
    if (m_bTaskChanged) {
        if (m_bApplyWindowCount)
            m_pHandler->SetWindowCount(count);
        m_bTaskChanged = false;
        // Every window's timer is zeroed, so each window is switched on this tick.
        ClearWindowTimers();
    }
    for (int i = 0; i < count; ++i) {
        if (m_pHandler->IsWindowBusy(i))
            continue;
        const qint64 elapsed = now - m_lastSwitch[i];
        const qint64 dwell =
            m_tourChannel[i] ? static_cast<qint64>(static_cast<unsigned>(m_tourChannel[i]->timeSpan)) * SecondMs() : 0;
        if (elapsed < dwell)
            continue;
        XMLWindow *window = m_pTask->GetWindow(i);
        XMLChannel *next = window ? window->GetTourChannel(true) : nullptr;
        if (!next)
            continue;
        // A new channel is opened and its timer restarted; the same channel again only restarts
        // the timer while the window still shows "id:no", otherwise the check repeats on the next
        // tick.
        if (next != m_tourChannel[i]) {
            m_pHandler->OpenInWindow(next, i);
            m_tourChannel[i] = next;
            m_lastSwitch[i] = now;
        } else if (m_pHandler->GetWindowContent(i)
                   == QByteArray::number(next->id).append(':').append(QByteArray::number(next->no)).toStdString()) {
            m_lastSwitch[i] = now;
        }
    }
}

void CProcessMonitorProject::CloseTaskWindows()
{
    const int count = qBound(0, m_pTask->GetWindowCount(), int(XMLTask::kMaxWindows));
    for (int i = 0; i < count; ++i) {
        XMLWindow *window = m_pTask->GetWindow(i);
        // Busy windows are left open.
        if (!window || m_pHandler->IsWindowBusy(i))
            continue;
        for (const XMLChannel *channel : window->Channels())
            m_pHandler->CloseTourWindow(channel->id, channel->no, i);
    }
}
