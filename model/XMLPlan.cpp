/*
 * Keeps a plan's owned task list and hands each added task an id from a counter that starts at 0,
 * so the first task gets 1. RemoveTask looks a task up by that id and deletes it, and the cursor
 * walks the list for GetFirstTask and GetNextTask. ClearTasks deletes every task and resets the
 * counter, so ids start again at 1.
 */
#include "model/XMLPlan.h"

#include "model/XMLTask.h"
#include "platform/os/OsText.h"

#include <climits>

XMLPlan::XMLPlan(int8_t id, const char *name) : m_id(id)
{
    SetName(name);
}

XMLPlan::~XMLPlan()
{
    ClearTasks();
}

void XMLPlan::SetName(const char *name)
{
    CopyBounded(m_name, sizeof m_name, name);
}

int XMLPlan::AddTask(XMLTask *task)
{
    // An id past INT_MAX would wrap onto ids already held.
    if (!task || m_taskCounter == INT_MAX)
        return -1;
    task->SetId(NextTaskId());
    m_tasks.append(task);
    return 0;
}

int XMLPlan::NextTaskId()
{
    // Saturates at INT_MAX instead of wrapping. AddTask refuses before reaching this point, so
    // only a direct caller can be handed INT_MAX twice.
    if (m_taskCounter < INT_MAX)
        ++m_taskCounter;
    return m_taskCounter;
}

int XMLPlan::RemoveTask(int taskId)
{
    for (int i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks[i]->GetId() == taskId) {
            delete m_tasks.takeAt(i);
            m_cursor.Fit(m_tasks.size());
            return 0;
        }
    }
    return -1;
}

void XMLPlan::SwapTasks(int a, int b)
{
    // Out-of-range positions are ignored with no result; the cursor is not touched.
    if (a < 0 || b < 0 || a >= m_tasks.size() || b >= m_tasks.size())
        return;
    m_tasks.swapItemsAt(a, b);
}

XMLTask *XMLPlan::GetFirstTask()
{
    return m_cursor.First(m_tasks);
}

XMLTask *XMLPlan::GetNextTask()
{
    return m_cursor.Next(m_tasks);
}

void XMLPlan::ClearTasks()
{
    qDeleteAll(m_tasks);
    m_tasks.clear();
    m_cursor.End();
    m_taskCounter = 0;
}

XMLPlan *XMLPlan::Clone() const
{
    auto *copy = new XMLPlan(m_id, m_name);
    for (const XMLTask *t : m_tasks)
        copy->m_tasks.append(t->Clone());
    // Carrying the counter over means AddTask on the copy continues past the copied ids instead of
    // reissuing them.
    copy->m_taskCounter = m_taskCounter;
    return copy;
}
