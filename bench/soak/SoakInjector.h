#pragma once
// Carries out a soak plan on the simulator from threads of its own (control commands block on their
// answer, and the GUI thread is what the soak watches): each fault starts and ends at its time, an
// alarm storm sends its starts and ends from a thread of its own. What was done, and when, is
// kept for the watch and the report.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SoakPlan.h"
#include "SoakStopFlag.h"
#include "platform/devsim/client/DevsimClient.h"

namespace Soak {

using Clock = std::chrono::steady_clock;

inline int64_t MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A fault as it happened: its plan, when it began and ended, and (storms) the alarms it raised.
struct Done
{
    Fault fault;
    int64_t beganMs = -1, endedMs = -1;
    long alarmsSent = 0, commandsFailed = 0;
};

class Injector
{
public:
    enum { StormLanes = 4 };

    Injector(std::vector<Fault> plan, std::vector<std::string> deviceNames, std::string password, int servicePort,
             int channelsPerDevice)
        : m_plan(std::move(plan)), m_names(std::move(deviceNames)), m_password(std::move(password)),
          m_port(servicePort), m_channels(channelsPerDevice)
    {
        m_done.resize(m_plan.size());
        for (size_t i = 0; i < m_plan.size(); ++i)
            m_done[i].fault = m_plan[i];
    }
    ~Injector() { Stop(); }

    void Start(Clock::time_point zero)
    {
        m_zero = zero;
        m_thread = std::thread([this] { Run(); });
    }

    // Ends what is under way (a held stall or password is undone) and waits for every thread.
    void Stop()
    {
        m_stop.Set();
        if (m_thread.joinable())
            m_thread.join();
        for (std::thread &storm : m_storms)
            if (storm.joinable())
                storm.join();
        m_storms.clear();
    }

    std::vector<Done> Log() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }

private:
    bool Control(const std::string &command)
    {
        return devsim::DevsimClient::controlOnce(command, nullptr, m_port) == 0;
    }

    // A command of a fault; one the simulator did not take is counted with the fault.
    void Command(size_t index, const std::string &command)
    {
        if (Control(command))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_done[index].commandsFailed;
    }

    // The end of a held fault is sent until the simulator takes it, stopped or not: a password
    // left changed would keep the device out for the rest of the soak, and every later loss of it
    // would be counted against the program.
    void Undo(size_t index, const std::string &command)
    {
        for (int tries = 0; tries < UndoTries; ++tries) {
            if (Control(command))
                return;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_done[index].commandsFailed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(UndoPauseMs));
        }
    }
    enum { UndoTries = 50, UndoPauseMs = 100 };

    // Sleeps until `atMs`; false when stopped meanwhile.
    bool WaitUntil(int64_t atMs) { return m_stop.SleepUntil(m_zero + std::chrono::milliseconds(atMs)); }

    void Mark(size_t index, bool began)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (began ? m_done[index].beganMs : m_done[index].endedMs) = MsSince(m_zero);
    }

    void Begin(size_t index)
    {
        const Fault &f = m_plan[index];
        const std::string device = " device=" + m_names.at(size_t(f.device));
        switch (f.kind) {
        case FaultKind::Disconnect:
            Mark(index, true);
            Command(index, "disconnect" + device);
            Mark(index, false);
            break;
        case FaultKind::Stall:
            Command(index,
                    "stall" + device + (f.channel >= 0 ? " channel=" + std::to_string(f.channel) : "") + " state=1");
            Mark(index, true);
            break;
        case FaultKind::WrongPassword:
            // The sessions go, and the program's next logins meet the changed password.
            Command(index, "password" + device + " password=" + m_password + "-changed");
            Mark(index, true);
            Command(index, "disconnect" + device);
            break;
        case FaultKind::AlarmStorm:
            Mark(index, true);
            m_storms.emplace_back([this, index] { Storm(index); });
            break;
        }
    }

    void End(size_t index)
    {
        const Fault &f = m_plan[index];
        const std::string device = " device=" + m_names.at(size_t(f.device));
        if (f.kind == FaultKind::Stall) {
            Undo(index,
                 "stall" + device + (f.channel >= 0 ? " channel=" + std::to_string(f.channel) : "") + " state=0");
            Mark(index, false);
        } else if (f.kind == FaultKind::WrongPassword) {
            Undo(index, "password" + device + " password=" + m_password);
            Mark(index, false);
        }
    }

    // Video loss or blind on the device's channels: each lane of the storm takes its own channels in
    // turn, their starts then their ends, at its share of the planned rate of starts (one lane alone
    // is held back by the answer to each command); whatever is still on at the end is ended. These
    // kinds end when the device says so, so every start is an alarm of its own.
    void Storm(size_t index)
    {
        const Fault f = m_plan[index];
        const std::string prefix =
            "alarm device=" + m_names.at(size_t(f.device)) + " kind=" + std::to_string(f.alarmKind) + " index=";
        const int64_t began = MsSince(m_zero);
        std::vector<long> sent(StormLanes, 0), failed(StormLanes, 0);
        auto lane = [&](int number) {
            std::vector<int> channels;
            for (int c = number; c < m_channels; c += StormLanes)
                channels.push_back(c);
            std::vector<bool> on(channels.size(), false);
            const int n = int(channels.size());
            for (long step = 0; MsSince(m_zero) < f.endMs && !m_stop.IsSet();) {
                // Starts due by now at the lane's rate; the ends between them go as fast as they can.
                const long due = long((MsSince(m_zero) - began) * f.alarmsPerSecond / 1000 / StormLanes) + 1;
                const bool start = (step / n) % 2 == 0;
                if (start && sent[size_t(number)] >= due) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                const size_t i = size_t(step % n);
                ++step;
                if (Control(prefix + std::to_string(channels[i]) + " state=" + (start ? "1" : "0"))) {
                    on[i] = start;
                    sent[size_t(number)] += start ? 1 : 0;
                } else {
                    ++failed[size_t(number)];
                }
            }
            for (size_t i = 0; i < channels.size(); ++i)
                if (on[i] && !Control(prefix + std::to_string(channels[i]) + " state=0"))
                    ++failed[size_t(number)];
        };
        std::vector<std::thread> lanes;
        for (int number = 0; number < StormLanes; ++number)
            lanes.emplace_back(lane, number);
        for (std::thread &t : lanes)
            t.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int number = 0; number < StormLanes; ++number) {
            m_done[index].alarmsSent += sent[size_t(number)];
            m_done[index].commandsFailed += failed[size_t(number)];
        }
        m_done[index].endedMs = MsSince(m_zero);
    }

    void Run()
    {
        // Starts and ends in time order; an end comes after the start of the same fault.
        struct Step
        {
            int64_t atMs;
            size_t index;
            bool begin;
        };
        std::vector<Step> steps;
        for (size_t i = 0; i < m_plan.size(); ++i) {
            steps.push_back({m_plan[i].startMs, i, true});
            if (m_plan[i].kind == FaultKind::Stall || m_plan[i].kind == FaultKind::WrongPassword)
                steps.push_back({m_plan[i].endMs, i, false});
        }
        std::stable_sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.atMs < b.atMs; });
        std::vector<bool> begun(m_plan.size(), false);
        for (const Step &s : steps) {
            if (!WaitUntil(s.atMs))
                break;
            if (s.begin) {
                Begin(s.index);
                begun[s.index] = true;
            } else {
                End(s.index);
            }
        }
        // Stopped early: a held fault is undone, so the simulator is as it was.
        for (size_t i = 0; i < m_plan.size(); ++i) {
            const Done d = Log()[i];
            if (begun[i] && d.endedMs < 0 && m_plan[i].kind != FaultKind::AlarmStorm)
                End(i);
        }
    }

    const std::vector<Fault> m_plan;
    const std::vector<std::string> m_names;
    const std::string m_password;
    const int m_port;
    const int m_channels;
    Clock::time_point m_zero;
    StopFlag m_stop;
    mutable std::mutex m_mutex;
    std::vector<Done> m_done; // under m_mutex
    std::thread m_thread;
    std::vector<std::thread> m_storms; // the injector thread's; joined by Stop after it
};

} // namespace Soak
