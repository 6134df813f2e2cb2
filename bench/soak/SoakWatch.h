#pragma once
// What the soak watches from the GUI thread: the lateness of a 10 ms timer (how long the thread did
// not answer), each window's loss and its return after each fault, and the pictures each window
// should have shown against those it showed, split at the end by whether a fault was under way.

#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "SoakInjector.h"

namespace Soak {

// One window's loss in one fault, and its return.
struct Loss
{
    size_t fault = 0;
    int window = 0;
    int64_t lostMs = 0;
    bool sawReopen = false;     // the controller marked the window to be opened again
    int64_t framesAtReady = -1; // frames when it was reopened (a stall: when the stall ended)
    int64_t backMs = -1;        // the first new picture
    int64_t fromEndMs = -1;     // back, from the moment the fault let it come back
    // Devices that the login worker had to log in again at once while the window waited (a
    // disconnect or wrong password only): the worker takes them in turn, a device a pass.
    int devicesOut = 0;
    // The window's device met its next fault before the window was back: the loss ends there,
    // and how long it had waited by then (from the fault's end) is all that is known of it.
    int64_t overtakenMs = -1;
    bool Over() const { return backMs >= 0 || overtakenMs >= 0; }
};

// Pictures a window should have shown (due) and did show, counted in one of three buckets.
struct Pictures
{
    long due = 0, shown = 0;
    long droppedInFaults = 0, droppedInStorms = 0, droppedOutside = 0;
};

// How the watch reads the program: a window's shown pictures and whether its record waits to be reopened.
struct WindowProbe
{
    std::function<int64_t(int window)> frames;
    std::function<bool(int window)> reopenPending;
};

class Watch
{
public:
    Watch(Injector &injector, int windows, int channelsPerDevice, WindowProbe probe)
        : m_injector(injector), m_windows(windows), m_perDevice(channelsPerDevice), m_probe(std::move(probe))
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(TickMs);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { Tick(); });
    }

    enum { TickMs = 10 };

    void Start(Clock::time_point zero)
    {
        m_zero = zero;
        m_lastTickMs = MsSince(zero);
        m_tick.start();
    }
    void Stop() { m_tick.stop(); }

    // Room for the samples of a soak, taken before the memory is read at the start so that the
    // soak's own bookkeeping does not show as growth.
    void Reserve(size_t samples)
    {
        m_sampleMs.reserve(samples);
        m_behind.reserve(samples * size_t(m_windows));
    }

    // A paired sample of the simulator's due pictures and the windows' shown pictures, taken at
    // `atMs`. The first and the last are taken with the streams held still.
    void Account(int64_t atMs, const std::vector<long> &due, const std::vector<int64_t> &shown)
    {
        if (m_sampleMs.empty()) {
            m_firstDue = due;
            m_firstShown = shown;
        }
        m_lastDue = due;
        m_lastShown = shown;
        m_sampleMs.push_back(atMs);
        for (int w = 0; w < m_windows; ++w)
            m_behind.push_back(int32_t(due[size_t(w)] - long(shown[size_t(w)])));
    }

    // Each window's pictures, the drops counted into buckets by what was under way when they fell.
    // How far a window is behind at a sample is its drops so far plus the pictures still on their
    // way, which are shown after the sample. Drops only grow, so the drops up to a sample are at most
    // the least it is behind at that sample or any later one; that least is taken as the drops (the
    // streams held still at the last sample, nothing is on its way there). A picture on its way at a
    // sample is so never counted as dropped in one interval and as shown in another.
    std::vector<Pictures> PicturesOf()
    {
        m_log = m_injector.Log();
        std::vector<Pictures> all(static_cast<size_t>(m_windows));
        const size_t samples = m_sampleMs.size();
        if (samples == 0)
            return all;
        std::vector<long> dropped(samples);
        for (int w = 0; w < m_windows; ++w) {
            Pictures &p = all[size_t(w)];
            p.due = m_lastDue[size_t(w)] - m_firstDue[size_t(w)];
            p.shown = long(m_lastShown[size_t(w)] - m_firstShown[size_t(w)]);
            long least = Behind(samples - 1, w);
            for (size_t k = samples; k-- > 0;) {
                least = std::min(least, Behind(k, w));
                dropped[k] = least;
            }
            for (size_t k = 1; k < samples; ++k) {
                const int64_t from = m_sampleMs[k - 1], to = m_sampleMs[k];
                long Pictures::*bucket = InFault(w, from, to) ? &Pictures::droppedInFaults
                    : InStorm(from, to)                       ? &Pictures::droppedInStorms
                                                              : &Pictures::droppedOutside;
                p.*bucket += dropped[k] - dropped[k - 1];
            }
        }
        return all;
    }

    const std::vector<Loss> &Losses() const { return m_losses; }
    bool AllBack() const
    {
        return std::all_of(m_losses.begin(), m_losses.end(), [](const Loss &l) { return l.Over(); });
    }
    int64_t WorstLateMs() const { return m_worstLateMs; }
    int64_t WorstLateAtMs() const { return m_worstLateAtMs; }
    long TicksLateOver(int ms) const { return ms == 100 ? m_lateOver100 : m_lateOver50; }

private:
    long Behind(size_t sample, int window) const { return m_behind[sample * size_t(m_windows) + size_t(window)]; }
    int DeviceOf(int window) const { return window / m_perDevice; }
    int ChannelOf(int window) const { return window % m_perDevice; }

    // The window was lost, or coming back, at some time in [from, to] (with a second's margin at
    // the start for pictures already on their way and two at the end for the first key frame).
    bool InFault(int window, int64_t from, int64_t to) const
    {
        for (const Loss &l : m_losses)
            if (l.window == window && l.lostMs - 1000 <= to && (!l.Over() || l.backMs + 2000 >= from))
                return true;
        return false;
    }

    bool InStorm(int64_t from, int64_t to) const
    {
        for (const Done &d : m_log)
            if (d.fault.kind == FaultKind::AlarmStorm && d.beganMs >= 0 && d.beganMs - 1000 <= to
                && (d.endedMs < 0 || d.endedMs + 1000 >= from))
                return true;
        return false;
    }

    void Tick()
    {
        const int64_t now = MsSince(m_zero);
        const int64_t late = now - m_lastTickMs - TickMs;
        m_lastTickMs = now;
        if (late > m_worstLateMs) {
            m_worstLateMs = late;
            m_worstLateAtMs = now;
        }
        m_lateOver100 += late > 100;
        m_lateOver50 += late > 50;
        if (++m_ticks % 5 == 0)
            FollowWindows(now);
    }

    void FollowWindows(int64_t now)
    {
        m_log = m_injector.Log();
        for (size_t i = m_registered; i < m_log.size(); ++i) {
            // Faults begin in the log's order, so the ones not yet begun are at its end.
            const Done &d = m_log[i];
            if (d.beganMs < 0)
                break;
            m_registered = i + 1;
            if (d.fault.kind == FaultKind::AlarmStorm)
                continue;
            for (int w = 0; w < m_windows; ++w) {
                if (DeviceOf(w) != d.fault.device || (d.fault.channel >= 0 && ChannelOf(w) != d.fault.channel))
                    continue;
                for (Loss &earlier : m_losses)
                    if (earlier.window == w && !earlier.Over()) {
                        const Done &before = m_log[earlier.fault];
                        earlier.overtakenMs =
                            std::max<int64_t>(0, d.beganMs - std::max(before.endedMs, before.beganMs));
                    }
                Loss l;
                l.fault = i;
                l.window = w;
                l.lostMs = d.beganMs;
                m_losses.push_back(l);
            }
        }
        std::set<int> out; // devices with a disconnect or wrong password not yet over
        for (const Loss &l : m_losses)
            if (!l.Over() && m_log[l.fault].fault.kind != FaultKind::Stall)
                out.insert(DeviceOf(l.window));
        for (Loss &l : m_losses) {
            if (l.Over())
                continue;
            const Done &d = m_log[l.fault];
            if (d.fault.kind != FaultKind::Stall)
                l.devicesOut = std::max(l.devicesOut, int(out.size()));
            const int64_t frames = m_probe.frames(l.window);
            if (d.fault.kind == FaultKind::Stall) {
                if (d.endedMs < 0)
                    continue;
                if (l.framesAtReady < 0)
                    l.framesAtReady = frames;
            } else {
                const bool pending = m_probe.reopenPending(l.window);
                l.sawReopen = l.sawReopen || pending;
                if (!l.sawReopen || pending)
                    continue;
                if (l.framesAtReady < 0)
                    l.framesAtReady = frames;
            }
            if (frames > l.framesAtReady) {
                l.backMs = now;
                l.fromEndMs = now - std::max(d.endedMs, d.beganMs);
            }
        }
    }

    Injector &m_injector;
    const int m_windows, m_perDevice;
    WindowProbe m_probe;
    Clock::time_point m_zero;
    QTimer m_tick;
    int64_t m_lastTickMs = 0, m_worstLateMs = 0, m_worstLateAtMs = 0;
    long m_lateOver100 = 0, m_lateOver50 = 0, m_ticks = 0;
    std::vector<Done> m_log;
    size_t m_registered = 0;
    std::vector<Loss> m_losses;
    std::vector<int64_t> m_sampleMs;
    std::vector<int32_t> m_behind; // due less shown, a window after another, a sample after another
    std::vector<long> m_firstDue, m_lastDue;
    std::vector<int64_t> m_firstShown, m_lastShown;
};

} // namespace Soak
