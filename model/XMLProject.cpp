/*
 * Keeps a project's owned entries, each an id with a begin and an end time, which are looked up
 * and removed by the pair (id, beginTime). FindItemTask and RemoveItemTask search linearly and
 * take the first matching pair. AddItemTask checks nothing, so the same pair can be held twice.
 * Every removal or clear calls the cursor's End before returning.
 */
#include "model/XMLProject.h"

#include "model/XMLItemTask.h"
#include "platform/os/OsText.h"

XMLProject::XMLProject(const char *name)
{
    SetName(name);
}

XMLProject::~XMLProject()
{
    ClearItemTasks();
}

void XMLProject::SetName(const char *name)
{
    CopyBounded(m_name, sizeof m_name, name);
}

XMLItemTask *XMLProject::AddItemTask(int id, uint32_t beginTime, uint32_t endTime)
{
    // No check for an existing (id, beginTime) pair; callers use ItemTaskExists to avoid
    // duplicates.
    auto *item = new XMLItemTask;
    item->id = id;
    item->beginTime = beginTime;
    item->endTime = endTime;
    m_items.append(item);
    return item;
}

XMLItemTask *XMLProject::FindItemTask(int id, uint32_t beginTime) const
{
    for (XMLItemTask *item : m_items) {
        if (item->id == id && item->beginTime == beginTime)
            return item;
    }
    return nullptr;
}

int XMLProject::RemoveItemTask(int id, uint32_t beginTime)
{
    XMLItemTask *item = FindItemTask(id, beginTime);
    if (!item)
        return -1;
    // removeOne drops the first pointer equal to item, which is the entry FindItemTask returned.
    m_items.removeOne(item);
    delete item;
    m_cursor.End();
    return 0;
}

int XMLProject::RemoveItemTasksById(int planId)
{
    // Walking backwards keeps the indices still to be visited valid while takeAt shifts the tail
    // down. The result is 0 even when nothing matched.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i]->id == planId)
            delete m_items.takeAt(i);
    }
    m_cursor.End();
    return 0;
}

void XMLProject::ClearItemTasks()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_cursor.End();
}

XMLItemTask *XMLProject::GetFirstItemTask()
{
    return m_cursor.First(m_items);
}

XMLItemTask *XMLProject::GetNextItemTask()
{
    return m_cursor.Next(m_items);
}

int XMLProject::CopyFrom(const XMLProject *other)
{
    if (!other)
        return -1;
    // This project's own entries are kept, and the cursor is left as it was.
    SetName(other->m_name);
    // Copied by count: copying a project into itself doubles its entries once.
    const int count = other->m_items.size();
    for (int i = 0; i < count; ++i)
        m_items.append(other->m_items[i]->Clone());
    return 0;
}

XMLProject *XMLProject::Clone() const
{
    // Starts with an empty name and no entries, so CopyFrom leaves an exact copy.
    auto *copy = new XMLProject("");
    copy->CopyFrom(this);
    return copy;
}
