/*
 * Keeps one process-wide map from handles to shared frame buffers, guarded by a single mutex so
 * renderer threads and the GUI thread can create, find and remove entries at the same time.
 * Handles come from a counter that starts at 1 and only grows.
 */
#include "platform/ddraw/FrameWindowTable.h"

#include <QHash>
#include <mutex>

#include "platform/ddraw/FrameTarget.h"

namespace {
struct Table
{
    std::mutex mutex;
    QHash<intptr_t, std::shared_ptr<FrameTarget>> targets;
    intptr_t lastHandle = 0;
};

Table &table()
{
    static Table t;
    return t;
}
}

std::shared_ptr<FrameTarget> FrameWindowTable::Create()
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto target = std::make_shared<FrameTarget>(++t.lastHandle);
    t.targets.insert(target->Handle(), target);
    return target;
}

void FrameWindowTable::Remove(intptr_t handle)
{
    // Holding the taken pointer until after the unlock means that, when the table held the last
    // reference, the FrameTarget is destroyed outside the table lock.
    std::shared_ptr<FrameTarget> gone;
    Table &t = table();
    std::unique_lock<std::mutex> lock(t.mutex);
    gone = t.targets.take(handle);
    lock.unlock();
}

std::shared_ptr<FrameTarget> FrameWindowTable::Find(intptr_t handle)
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // An absent handle yields an empty pointer.
    return t.targets.value(handle);
}

int FrameWindowTable::Count()
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.targets.size();
}
