/*
 * Hands out adapter ids from a fixed slot array and keeps two maps between each id and its vendor
 * handle, each behind its own mutex so a lookup in one direction never waits on the other.
 * Allocate reserves an id, Register fills both maps, and Release clears both maps before freeing
 * the slot.
 */
#include "SDK/Pelmark/CPelmarkIdTable.h"

#include <QDebug>

int CPelmarkIdTable::Allocate()
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (!m_used[i]) {
            m_used[i] = true;
            // Slot i maps to id FIRST_ID + i, so slot 0 is 3000 and slot 999 is 3999; the lowest
            // free slot is taken first.
            return FIRST_ID + i;
        }
    }
    qDebug("freeport error-------------\n");
    return 0;
}

void CPelmarkIdTable::Register(int adapterId, int vendorHandle)
{
    {
        std::lock_guard<std::mutex> lock(m_vendorToAdapterMutex);
        m_vendorToAdapter[vendorHandle] = adapterId;
    }
    std::lock_guard<std::mutex> lock(m_adapterToVendorMutex);
    m_adapterToVendor[adapterId] = vendorHandle;
}

void CPelmarkIdTable::Release(int adapterId)
{
    int vendorHandle = -1;
    {
        std::lock_guard<std::mutex> lock(m_adapterToVendorMutex);
        auto it = m_adapterToVendor.find(adapterId);
        if (it != m_adapterToVendor.end()) {
            vendorHandle = it->second;
            m_adapterToVendor.erase(it);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_vendorToAdapterMutex);
        auto it = m_vendorToAdapter.find(vendorHandle);
        // The reverse entry is dropped only while it still points at this id, so a vendor handle
        // already registered under a newer id keeps that mapping.
        if (it != m_vendorToAdapter.end() && it->second == adapterId)
            m_vendorToAdapter.erase(it);
    }
    const int slot = adapterId - FIRST_ID;
    // Ids outside the range, such as 0 from a failed Allocate, free no slot.
    if (slot >= 0 && slot < SLOT_COUNT) {
        std::lock_guard<std::mutex> lock(m_slotMutex);
        m_used[slot] = false;
    }
}

int CPelmarkIdTable::ToVendor(int adapterId) const
{
    std::lock_guard<std::mutex> lock(m_adapterToVendorMutex);
    auto it = m_adapterToVendor.find(adapterId);
    return it == m_adapterToVendor.end() ? -1 : it->second;
}

int CPelmarkIdTable::ToAdapter(int vendorHandle) const
{
    std::lock_guard<std::mutex> lock(m_vendorToAdapterMutex);
    auto it = m_vendorToAdapter.find(vendorHandle);
    return it == m_vendorToAdapter.end() ? -1 : it->second;
}
