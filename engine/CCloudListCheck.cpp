#include "engine/CCloudListCheck.h"

bool CCloudListCheck::Page(int count, int asked)
{
    if (count < 0 || count > asked) {
        // A failed page, or one larger than the buffer: what follows cannot be known.
        m_whole = false;
        return false;
    }
    if (count == 0) {
        m_ended = true;
        return false;
    }
    if (m_entries + count >= MAX_ENTRIES) {
        m_whole = false;
        return false;
    }
    // A list that came apart (a repeated id: a service that ignores the start) is read no further.
    return !m_broken;
}

void CCloudListCheck::Once(int count, int capacity)
{
    m_ended = true;
    if (count < 0 || count >= capacity)
        m_whole = false;
}

bool CCloudListCheck::Entry(const QByteArray &cloudId)
{
    ++m_entries;
    // Fewer entries came than the service counted, or the list moved between its pages.
    if (cloudId.isEmpty() || m_ids.contains(cloudId)) {
        m_broken = true;
        return false;
    }
    m_ids.insert(cloudId);
    return true;
}
