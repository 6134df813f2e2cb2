#pragma once
// What an adapter's LAN search found, gathered from the vendor's threads: at most
// SEARCH_DEVICE_MAX devices (the program's table holds no more), in the order they answered.
#include "SDK/common/QuvoSdk.h"
#include "platform/os/OsText.h"

#include <cstring>
#include <mutex>

class CSearchResults
{
public:
    // A found device as the family offers it: the user and password to try, the program's
    // device type and the adapter's id; the rest is the adapter's to fill.
    static VG_SEARCH_DEVICE_INFO Entry(const char *user, const char *password, uint32_t type, int adapterId)
    {
        VG_SEARCH_DEVICE_INFO r = VG_SEARCH_DEVICE_INFO();
        CopyBounded(r.szUserName, sizeof r.szUserName, user);
        CopyBounded(r.szPassWord, sizeof r.szPassWord, password);
        r.devcType = type;
        r.devcFac = uint32_t(adapterId);
        return r;
    }

    // A new search: what the last one found is forgotten and answers are taken again.
    void Begin()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_count = 0;
        m_open = true;
    }

    // Answers that come after this are dropped.
    void End()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }

    // Keeps `found` while answers are taken and the table has room; `once` drops a device whose
    // address and port are kept already (devices behind one address differ by port).
    void Add(const VG_SEARCH_DEVICE_INFO &found, bool once)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open || m_count >= SEARCH_DEVICE_MAX)
            return;
        for (int i = 0; once && i < m_count; ++i)
            if (m_found[i].dwPort == found.dwPort && strcmp(m_found[i].szDevIP, found.szDevIP) == 0)
                return;
        m_found[m_count++] = found;
    }

    // Copies what was found into `out` (room for SEARCH_DEVICE_MAX; may be null); their count.
    int CopyTo(VG_SEARCH_DEVICE_INFO *out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (out)
            memcpy(out, m_found, size_t(m_count) * sizeof(VG_SEARCH_DEVICE_INFO));
        return m_count;
    }

private:
    std::mutex m_mutex; // answers come on the vendor's threads
    VG_SEARCH_DEVICE_INFO m_found[SEARCH_DEVICE_MAX] = {};
    int m_count = 0;
    bool m_open = true;
};
