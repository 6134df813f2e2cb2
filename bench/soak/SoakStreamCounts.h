#pragma once
// The simulator's own counts of the live pictures of every channel, kept across the channel's
// streams: each stream's counts go when it closes, so they are asked for twice a second from a
// thread of its own and the last counts of every stream are kept.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "SoakStopFlag.h"
#include "platform/devsim/client/DevsimClient.h"

namespace Soak {

struct ChannelCounts
{
    long sent = 0, skipped = 0, stalled = 0, late = 0;
    // What the window should show: pictures sent, and those not sent because the client fell
    // behind. Pictures held by a stall or late from the simulator itself never left it.
    long Due() const { return sent + skipped; }
};

class StreamCounts
{
public:
    explicit StreamCounts(int servicePort) : m_port(servicePort) {}
    ~StreamCounts() { Stop(); }

    // `afterPoll` runs in the poll thread after each answer, to take what is paired with it.
    void Start(std::function<void()> afterPoll)
    {
        m_thread = std::thread([this, afterPoll] {
            do {
                if (Poll() && afterPoll)
                    afterPoll();
            } while (m_stop.SleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(500)));
        });
    }

    void Stop()
    {
        m_stop.Set();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Asks at once (any thread); false when the simulator did not answer.
    bool Poll()
    {
        std::vector<devsim::DevsimStreamStats> all;
        if (devsim::DevsimClient::streamStatsOnce(std::string(), &all, m_port) != 0) {
            ++m_failedPolls;
            return false;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const devsim::DevsimStreamStats &s : all)
            if (!s.sub)
                m_streams[std::make_tuple(s.device, s.channel, s.stream)] = s;
        return true;
    }

    // The counts of one channel over every stream it had so far.
    ChannelCounts Channel(const std::string &device, int channel) const
    {
        ChannelCounts c;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_streams.lower_bound(std::make_tuple(device, channel, INT32_MIN));
             it != m_streams.end() && std::get<0>(it->first) == device && std::get<1>(it->first) == channel; ++it) {
            c.sent += long(it->second.sent);
            c.skipped += long(it->second.skipped);
            c.stalled += long(it->second.stalled);
            c.late += long(it->second.late);
        }
        return c;
    }

    int Streams(const std::string &device, int channel) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto &entry : m_streams)
            n += std::get<0>(entry.first) == device && std::get<1>(entry.first) == channel;
        return n;
    }

    long FailedPolls() const { return m_failedPolls; }

private:
    const int m_port;
    StopFlag m_stop;
    mutable std::mutex m_mutex;
    std::map<std::tuple<std::string, int, int32_t>, devsim::DevsimStreamStats> m_streams; // under m_mutex
    std::atomic<long> m_failedPolls{0};
    std::thread m_thread;
};

} // namespace Soak
