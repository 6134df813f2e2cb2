#pragma once

#include "model/ListCursor.h"

#include <QList>
#include <cstdint>

class XMLItemTask;

// A named daily schedule: entries naming a plan and the minute it begins. Read from the file
// and written back; no page edits it.
class XMLProject
{
public:
    static constexpr int kNameSize = 64; // bytes with the terminating zero

    explicit XMLProject(const char *name);
    virtual ~XMLProject();
    XMLProject(const XMLProject &) = delete;
    XMLProject &operator=(const XMLProject &) = delete;

    const char *GetName() const { return m_name; }
    // Cut to 63 bytes, never inside a UTF-8 sequence.
    void SetName(const char *name);

    XMLItemTask *AddItemTask(int id, uint32_t beginTime, uint32_t endTime);
    XMLItemTask *FindItemTask(int id, uint32_t beginTime) const;
    bool ItemTaskExists(int id, uint32_t beginTime) const { return FindItemTask(id, beginTime); }
    int RemoveItemTask(int id, uint32_t beginTime);
    int RemoveItemTasksById(int planId);
    void ClearItemTasks();
    XMLItemTask *GetFirstItemTask();
    XMLItemTask *GetNextItemTask();
    const QList<XMLItemTask *> &ItemTasks() const { return m_items; }
    // Takes the other's name and appends copies of its entries after this project's own.
    int CopyFrom(const XMLProject *other);
    XMLProject *Clone() const;

private:
    char m_name[kNameSize] = {};
    QList<XMLItemTask *> m_items;
    ListCursor m_cursor;
};
