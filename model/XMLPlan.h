#pragma once

#include "model/ListCursor.h"

#include <QList>
#include <cstdint>

class XMLTask;

// A tour plan: tasks in tour order, owned. Task ids are handed out by AddTask from a counter
// that only grows and travel with their tasks, so no two tasks of a plan share an id and the
// task that RemoveTask is given an id of is the one removed.
//
// No lock of its own: a plan held by the scheme is changed only under XMLMonitorScheme::Lock.
class XMLPlan
{
public:
    static constexpr int kNameSize = 67; // bytes with the terminating zero

    XMLPlan(int8_t id, const char *name);
    ~XMLPlan();
    XMLPlan(const XMLPlan &) = delete;
    XMLPlan &operator=(const XMLPlan &) = delete;

    int GetId() const { return m_id; }
    // Keeps the low 8 bits.
    void SetId(int id) { m_id = static_cast<int8_t>(id); }
    const char *GetName() const { return m_name; }
    // Cut to 66 bytes, never inside a UTF-8 sequence.
    void SetName(const char *name);

    // -1 for null, or when the counter has no id left; the task gets the next id.
    int AddTask(XMLTask *task);
    int NextTaskId();
    int RemoveTask(int taskId);
    // Exchanges the tasks at two list positions (from 0); their ids stay with them.
    void SwapTasks(int a, int b);
    XMLTask *GetFirstTask();
    XMLTask *GetNextTask();
    void ClearTasks();
    int GetTaskCount() const { return m_tasks.size(); }
    // The tasks in tour order, for readers that must not move the cursor.
    const QList<XMLTask *> &Tasks() const { return m_tasks; }
    // A copy with copies of the tasks (same ids) and the counter; its cursor at the end.
    XMLPlan *Clone() const;

private:
    int8_t m_id;
    char m_name[kNameSize] = {};
    QList<XMLTask *> m_tasks;
    ListCursor m_cursor;
    int m_taskCounter = 0;
};
