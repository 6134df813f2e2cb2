#pragma once

#include <map>
#include <mutex>

// Adapter ids 3000..3999 handed to the program for logins and live streams, each paired with
// the vendor handle it stands for. Vendor login and stream handles share one map.
class CPelmarkIdTable
{
public:
    enum { FIRST_ID = 3000, SLOT_COUNT = 1000 };

    int Allocate(); // 0 when all slots are taken
    void Register(int adapterId, int vendorHandle);
    void Release(int adapterId);
    int ToVendor(int adapterId) const;     // -1 when absent
    int ToAdapter(int vendorHandle) const; // -1 when absent

private:
    std::mutex m_slotMutex;
    bool m_used[SLOT_COUNT] = {};
    mutable std::mutex m_vendorToAdapterMutex;
    std::map<int, int> m_vendorToAdapter;
    mutable std::mutex m_adapterToVendorMutex;
    std::map<int, int> m_adapterToVendor;
};
