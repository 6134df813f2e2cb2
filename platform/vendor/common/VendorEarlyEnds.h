#pragma once
// The ends of recordings read before their open has returned. The device sends an open's answer,
// the frames and the end in one go: the reader may reach the end before the opener has tied the
// stream to its playback or download. Ends of streams no medium has are kept while an open waits,
// as they may be its own. Not locked itself: the owner guards it with the same lock under which it
// looks its media up, so that no end falls between the look-up and the keeping.
#include <cstddef>
#include <cstdint>
#include <set>

class VendorEarlyEnds
{
public:
    void BeginOpen() { ++m_opening; }

    // An end that no medium of the login has.
    void KeepUnknown(int32_t stream)
    {
        if (m_opening > 0 && m_ends.size() < MAX_ENDS)
            m_ends.insert(stream);
    }

    // The open has tied `stream` to its medium: whether its end came before.
    bool Opened(int32_t stream)
    {
        const bool ended = m_ends.erase(stream) > 0;
        EndOpen();
        return ended;
    }

    void OpenFailed() { EndOpen(); }

private:
    static constexpr size_t MAX_ENDS = 64; // stray ends of a device that lies are not kept forever
    void EndOpen()
    {
        if (--m_opening == 0)
            m_ends.clear();
    }

    int m_opening = 0;
    std::set<int32_t> m_ends;
};
