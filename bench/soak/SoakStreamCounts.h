#pragma once
// The simulator's own counts of the live pictures of every channel, over every stream the channel
// had: the simulator keeps a closed stream's counts with its channel, and one answer gives the open
// streams and the closed ones at one moment.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

    // Runs `sample` in a thread of its own twice a second; it polls when it needs to.
    void Start(std::function<void()> sample)
    {
        m_thread = std::thread([this, sample] {
            do
                sample();
            while (m_stop.SleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(500)));
        });
    }

    void Stop()
    {
        m_stop.Set();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Asks at once (any thread); false when the simulator did not answer, the last counts kept.
    bool Poll()
    {
        std::vector<devsim::DevsimStreamStats> open, closed;
        if (devsim::DevsimClient::streamStatsOnce(std::string(), &open, m_port, &closed) != 0) {
            ++m_failedPolls;
            return false;
        }
        std::map<std::pair<std::string, int>, ChannelCounts> channels;
        for (const std::vector<devsim::DevsimStreamStats> *list : {&open, &closed})
            for (const devsim::DevsimStreamStats &s : *list) {
                if (s.sub)
                    continue;
                ChannelCounts &c = channels[std::make_pair(s.device, s.channel)];
                c.sent += long(s.sent);
                c.skipped += long(s.skipped);
                c.stalled += long(s.stalled);
                c.late += long(s.late);
            }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_channels = std::move(channels);
        return true;
    }

    // The counts of one channel over every stream it had, at the last poll.
    ChannelCounts Channel(const std::string &device, int channel) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_channels.find(std::make_pair(device, channel));
        return it == m_channels.end() ? ChannelCounts() : it->second;
    }

    long FailedPolls() const { return m_failedPolls; }

private:
    const int m_port;
    StopFlag m_stop;
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, int>, ChannelCounts> m_channels; // under m_mutex
    std::atomic<long> m_failedPolls{0};
    std::thread m_thread;
};

} // namespace Soak
