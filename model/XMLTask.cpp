/*
 * Manages a task's fixed table of 64 window slots together with its name, display time and window
 * count. The constructor fills every slot, and SetWindowCount and InitWindows move the count and
 * fill empty slots below it. SetWindow places a window by its own index, and CopyFrom and Clone
 * rebuild the slots from clones of the source's windows. Slots at or above the count can still
 * hold windows, so walks below the count check each slot for null.
 */
#include "model/XMLTask.h"

#include "model/XMLWindow.h"
#include "platform/os/OsText.h"

#include <QtGlobal>

namespace {
bool isSlot(int index)
{
    return index >= 0 && index < XMLTask::kMaxWindows;
}
} // namespace

XMLTask::XMLTask(int id, const char *name, int windows, int time)
    : m_time(time), m_windows(qBound(0, windows, kMaxWindows)), m_id(id)
{
    SetName(name);
    for (int i = 0; i < kMaxWindows; ++i)
        m_slots[i] = new XMLWindow(i);
}

XMLTask::~XMLTask()
{
    for (XMLWindow *&w : m_slots) {
        delete w;
        w = nullptr;
    }
}

void XMLTask::SetName(const char *name)
{
    CopyBounded(m_name, sizeof m_name, name);
}

XMLWindow *XMLTask::GetWindow(int index) const
{
    return isSlot(index) ? m_slots[index] : nullptr;
}

int XMLTask::SetWindowCount(int n)
{
    if (n < 0 || n > kMaxWindows)
        return -1;
    // Only windows between n and the old count are destroyed. Slots at and above the old count
    // keep whatever they hold, such as the constructor's windows.
    for (int i = n; i < m_windows; ++i) {
        delete m_slots[i];
        m_slots[i] = nullptr;
    }
    for (int i = m_windows; i < n; ++i) {
        if (!m_slots[i])
            m_slots[i] = new XMLWindow(i);
    }
    m_windows = n;
    return 0;
}

int XMLTask::InitWindows(int n)
{
    if (n < 0 || n > kMaxWindows)
        return -1;
    m_windows = n;
    for (int i = 0; i < n; ++i) {
        if (!m_slots[i])
            m_slots[i] = new XMLWindow(i);
    }
    return 0;
}

int XMLTask::SetWindow(XMLWindow *window)
{
    if (!window || !isSlot(window->GetIndex()))
        return -1;
    XMLWindow *&slot = m_slots[window->GetIndex()];
    // Handing in the window already in its slot keeps it alive instead of deleting it and storing
    // a dangling pointer.
    if (slot != window)
        delete slot;
    slot = window;
    return 0;
}

void XMLTask::ClearWindows()
{
    for (XMLWindow *&w : m_slots) {
        delete w;
        w = nullptr;
    }
    m_windows = 0;
}

int XMLTask::CopyFrom(const XMLTask *src)
{
    if (!src)
        return -1;
    if (src == this)
        return 0; // clearing first would destroy the source
    // With a count of 0, as in a fresh Clone target, the slots keep their existing windows, and
    // each is replaced only where a source window lands.
    if (m_windows != 0)
        ClearWindows();
    for (int i = 0; i < src->m_windows; ++i) {
        if (src->m_slots[i])
            SetWindow(src->m_slots[i]->Clone());
    }
    m_id = src->m_id;
    CopyBounded(m_name, sizeof m_name, src->m_name);
    m_windows = src->m_windows;
    m_time = src->m_time;
    return 0;
}

XMLTask *XMLTask::Clone() const
{
    // Every value given here is overwritten by CopyFrom.
    auto *copy = new XMLTask(0, "", 0, 10);
    copy->CopyFrom(this);
    return copy;
}

void XMLTask::SwapWindows(int a, int b)
{
    if (!isSlot(a) || !isSlot(b) || !m_slots[a] || !m_slots[b])
        return;
    qSwap(m_slots[a], m_slots[b]);
    // The indices are rewritten so that slot i still holds the window with index i.
    m_slots[a]->SetIndex(a);
    m_slots[b]->SetIndex(b);
}
